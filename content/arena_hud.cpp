#include "content/arena_hud.h"

#include <string>

#include "content/scene_builder.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/throttle_pedal.h"
#include "gameplay/CollisionManager.h"
#include "gameplay/DriveInputHelper.h"
#include "gameplay/GamePlayController.h"
#include "gameplay/InnerMap.h"
#include "gameplay/MapArrow.h"
#include "gameplay/MapCanvasController.h"
#include "gameplay/MarkerGroup.h"

namespace content {

using eng::GameObject;
using eng::Vec2;
namespace ui = eng::ui;

namespace {

// The size of every panel button.
const Vec2 kPanelButton{220.f, 64.f};

// A bar of the HUD: a slider with its background and fill images.
ui::Slider* bar(GameObject* parent, const std::string& name, Vec2 size, Vec2 pos, ui::Color fill) {
  ui::Image* bg = ui::makeImage(parent, name, size, {}, ui::rgba255(20, 20, 20, 200), pos);
  auto* s = bg->gameObject()->addComponent<ui::Slider>();
  ui::Image* f = ui::makeImage(bg->gameObject(), "Fill", size, {}, fill);
  ui::stretch(f->gameObject()->getComponent<ui::RectElement>());
  f->type = ui::ImageType::Filled;
  f->raycastTarget = false;
  return s;
}

// A hidden panel with its title.
GameObject* panel(GameObject* parent, const std::string& name, const std::string& title, Vec2 size) {
  ui::Image* p = ui::makeImage(parent, name, size, {}, ui::rgba255(10, 10, 30, 220));
  if (!title.empty())
    ui::makeText(p->gameObject(), "Title", title, {size.x - 40.f, 60.f}, 40, {0.f, size.y * 0.5f - 50.f});
  p->gameObject()->setActive(false);
  return p->gameObject();
}

void buildHealthAndClock(GameObject* hud, gameplay::GamePlayController* gc, const ArenaTables& t) {
  ui::Slider* health = bar(hud, gameplay::CollisionManager::kHealthBarName, {360.f, 28.f}, {-430.f, 320.f},
                           ui::rgba255(220, 40, 40));
  health->setRange(0.f, t.playerHealthStart);
  health->setValue(t.playerHealthStart);
  gc->playerHealth = health;
  gc->gameTimeText = ui::makeText(hud, "gameTimeText", "00.0", {200.f, 50.f}, 36, {0.f, 320.f});
}

// Pause, nitro with its gauge, and the throttle, shown together while the player drives.
void buildPlayControls(SceneBuilder& b, GameObject* hud, gameplay::GamePlayController* gc) {
  GameObject* ctl = gc->gameObject();
  GameObject* ctrls = ui::stretch(ui::makeElement(hud, "gamePlayBtn"))->gameObject();
  gc->gamePlayBtn = ctrls;
  b.button(ctrls, "PauseButton", "II", {580.f, 310.f}, {80.f, 80.f}, ctl, "OnClickPause");
  ui::Button* nos = ui::makeButton(ctrls, "nosButton", {140.f, 140.f}, "NITRO", {}, {540.f, -230.f});
  auto* press = nos->gameObject()->addComponent<ui::PointerEvents>();
  press->onDown.add(eng::bindHandler(eng::Ref<GameObject>(ctl), "OnNosDown"));
  press->onUp.add(eng::bindHandler(eng::Ref<GameObject>(ctl), "OnNosUp"));
  gc->nosButton = nos;
  ui::Image* gauge = ui::makeImage(ctrls, "fillImage", {140.f, 18.f}, {}, ui::rgba255(40, 160, 255), {540.f, -130.f});
  gauge->type = ui::ImageType::Filled;
  gauge->fillMethod = ui::FillMethod::Horizontal;
  gc->fillImage = gauge;
  // The throttle button: its press and release reach the truck's pedal through the relay.
  ui::Button* gas = ui::makeButton(ctrls, "gasButton", {140.f, 140.f}, "GAS", {}, {380.f, -230.f});
  GameObject* gasObj = gas->gameObject();
  auto* relay = gasObj->addComponent<gameplay::DriveInputHelper>();
  relay->gasBtn = gasObj->addComponent<eng::ThrottlePedal>();
  relay->gas = gas;
  auto* gasPress = gasObj->addComponent<ui::PointerEvents>();
  gasPress->onDown.add(eng::bindHandler(eng::Ref<GameObject>(gasObj), "OnPress"));
  gasPress->onUp.add(eng::bindHandler(eng::Ref<GameObject>(gasObj), "onRelease"));
}

// The radar: its face with the group the blips hang from, and the heading arrow
// (see docs/radar.md). Built before its controller, which takes its parts when it wakes.
void buildRadar(GameObject* hud, gameplay::GamePlayController* gc) {
  ui::RectElement* radar = ui::makeElement(hud, "MiniMap", {200.f, 200.f}, {520.f, 170.f});
  ui::Image* face = ui::makeImage(radar->gameObject(), "Face", {200.f, 200.f}, {}, ui::rgba255(0, 40, 0, 160));
  face->gameObject()->addComponent<gameplay::InnerMap>();
  ui::makeElement(face->gameObject(), "Markers", {200.f, 200.f})->gameObject()->addComponent<gameplay::MarkerGroup>();
  ui::Image* arrow = ui::makeImage(radar->gameObject(), "Arrow", {18.f, 24.f}, {}, ui::rgba255(255, 255, 255));
  arrow->raycastTarget = false;
  arrow->gameObject()->addComponent<gameplay::MapArrow>();
  gc->MiniMap = radar->gameObject()->addComponent<gameplay::MapCanvasController>();
}

}  // namespace

GameObject* buildArenaHud(SceneBuilder& b, gameplay::GamePlayController* gc, const ArenaTables& t) {
  GameObject* hud = ui::makeCanvas(b.engine(), "HUD")->gameObject();
  buildHealthAndClock(hud, gc, t);
  buildPlayControls(b, hud, gc);
  buildRadar(hud, gc);
  return hud;
}

void buildArenaPanels(SceneBuilder& b, gameplay::GamePlayController* gc, GameObject* hud) {
  GameObject* ctl = gc->gameObject();

  // The briefing, closed by its own control with the panel as argument.
  // Narrow enough to leave the GAS and NITRO buttons in the corner uncovered.
  GameObject* obj = panel(hud, "objPanal", "OBJECTIVE", {600.f, 360.f});
  gc->objPanal = obj;
  gc->objectTxt = ui::makeText(obj, "objectTxt", "", {560.f, 140.f}, 30, {0.f, 15.f});
  b.button(obj, "Close", "PLAY", {0.f, -120.f}, kPanelButton, ctl, "SetActiveFalse", eng::Ref<GameObject>(obj));

  GameObject* pause = panel(hud, "pausePanal", "PAUSED", {560.f, 440.f});
  gc->pausePanal = pause;
  b.button(pause, "Resume", "RESUME", {0.f, 60.f}, kPanelButton, ctl, "OnClickResume");
  b.button(pause, "Restart", "RESTART", {0.f, -20.f}, kPanelButton, ctl, "OnClickRestart");
  b.button(pause, "MainMenu", "MAIN MENU", {0.f, -100.f}, kPanelButton, ctl, "OnClickMainMenu");

  GameObject* done = panel(hud, "completePanal", "MISSION COMPLETE", {560.f, 440.f});
  gc->completePanal = done;
  b.button(done, "Next", "NEXT", {0.f, 60.f}, kPanelButton, ctl, "OnClickNext");
  b.button(done, "Restart", "RESTART", {0.f, -20.f}, kPanelButton, ctl, "OnClickRestart");
  b.button(done, "MainMenu", "MAIN MENU", {0.f, -100.f}, kPanelButton, ctl, "OnClickMainMenu");

  GameObject* fail = panel(hud, "failPanal", "MISSION FAILED", {560.f, 440.f});
  gc->failPanal = fail;
  b.button(fail, "Restart", "RESTART", {0.f, 20.f}, kPanelButton, ctl, "OnClickRestart");
  b.button(fail, "MainMenu", "MAIN MENU", {0.f, -60.f}, kPanelButton, ctl, "OnClickMainMenu");

  // Covers everything until set-up hides it, and again before the next scene.
  ui::Image* load = ui::makeImage(hud, "loading", {1280.f, 720.f}, {}, ui::kBlack);
  ui::stretch(load->gameObject()->getComponent<ui::RectElement>());
  ui::makeText(load->gameObject(), "Text", "LOADING...", {400.f, 60.f}, 40);
  gc->loading = load->gameObject();
}

}  // namespace content

#include "content/arena_hud.h"

#include <algorithm>
#include <string>
#include <tuple>

#include <glm/geometric.hpp>

#include "content/scene_builder.h"
#include "content/skin.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/mobile_controls.h"
#include "engine/vehicle/steering_wheel.h"
#include "engine/vehicle/throttle_pedal.h"
#include "engine/vehicle/truck_controller.h"
#include "gameplay/CollisionManager.h"
#include "gameplay/DriveInputHelper.h"
#include "gameplay/GamePlayController.h"
#include "gameplay/InnerMap.h"
#include "gameplay/IntroSkip.h"
#include "gameplay/MapArrow.h"
#include "gameplay/MapCanvasController.h"
#include "gameplay/MarkerGroup.h"
#include "gameplay/MissionReport.h"
#include "gameplay/RadarArena.h"

namespace content {

using eng::GameObject;
using eng::Vec2;
namespace ui = eng::ui;

namespace {

// The size of every panel button.
const Vec2 kPanelButton{220.f, 64.f};

// Keeps an element at its distance from the nearer side of the screen and from
// the top or the bottom (`ByHalf`: by which half it is in; `Bottom`: for
// one that sits above its bottom-row neighbour): the HUD canvas widens to a
// wide phone's shape and heightens to a tablet's, and the controls follow its
// edges. The parent must span the canvas (the HUD and the stretched groups do).
enum class Rows { ByHalf, Bottom };
GameObject* toEdge(GameObject* o, Rows rows = Rows::ByHalf) {
  auto* r = o->getComponent<ui::RectElement>();
  const Vec2 p = r->anchoredPosition();
  const Vec2 size = r->parentSize();
  const float side = p.x < 0.f ? 0.f : 1.f;
  const float row = rows == Rows::Bottom || p.y < 0.f ? 0.f : 1.f;
  r->setAnchors({side, row}, {side, row});
  r->setAnchoredPosition({p.x - (side - 0.5f) * size.x, p.y - (row - 0.5f) * size.y});
  return o;
}
template <class C>
C* toEdge(C* c, Rows rows = Rows::ByHalf) {
  toEdge(c->gameObject(), rows);
  return c;
}

const ui::Color kHealthEmpty{0.9f, 0.15f, 0.1f, 1.f};
const ui::Color kHealthFull{0.2f, 0.85f, 0.25f, 1.f};

// A bar of the HUD: a slider with its background and the fill it drives.
ui::Slider* bar(GameObject* parent, const std::string& name, Vec2 size, Vec2 pos, ui::Color fill) {
  ui::Image* bg = ui::makeImage(parent, name, size, {}, ui::rgba255(20, 20, 20, 200), pos);
  auto* s = bg->gameObject()->addComponent<ui::Slider>();
  ui::Image* f = ui::makeImage(bg->gameObject(), "Fill", size, {}, fill);
  ui::stretch(f->gameObject()->getComponent<ui::RectElement>());
  f->type = ui::ImageType::Filled;
  f->raycastTarget = false;
  s->setFillRect(f);
  return s;
}

// A hidden panel with its title. The panel's object is a shade over the whole
// screen, so a tap beside the panel's frame reaches neither the pause button nor
// the driving controls under it; the frame and everything on it sit in the middle.
GameObject* panel(GameObject* parent, const std::string& name, const std::string& title, Vec2 size,
                  Vec2 centre = Vec2(0.f)) {
  ui::Image* shade = ui::makeImage(parent, name, {0.f, 0.f}, {}, ui::rgba255(0, 0, 0, 110));
  ui::stretch(shade->gameObject()->getComponent<ui::RectElement>());
  ui::makeImage(shade->gameObject(), "Frame", size, skin::kPanel, ui::rgba255(34, 40, 58, 235), centre);
  if (!title.empty())
    ui::makeText(shade->gameObject(), "Title", title, {size.x - 40.f, 70.f}, 54, centre + Vec2(0.f, size.y * 0.5f - 50.f))->font =
        skin::kDisplayFont;
  shade->gameObject()->setActive(false);
  return shade->gameObject();
}

void buildHealthAndClock(GameObject* hud, gameplay::GamePlayController* gc, const ArenaTables& t) {
  ui::Slider* health = toEdge(bar(hud, gameplay::CollisionManager::kHealthBarName, {360.f, 28.f}, {-430.f, 320.f},
                           kHealthFull));
  // Green when whole, red as it empties, like the bars over the rivals.
  health->setFillShading(kHealthEmpty, kHealthFull);
  health->setRange(0.f, t.playerHealthStart);
  health->setValue(t.playerHealthStart);
  gc->playerHealth = health;
  // White on the sky alone does not read: the clock sits on a dark pill.
  SceneBuilder::pin(
      ui::makeImage(hud, "ClockBacking", {160.f, 52.f}, skin::kPanel, ui::rgba255(10, 12, 18, 190), {0.f, 320.f}),
      SceneBuilder::kUp)
      ->raycastTarget = false;
  gc->gameTimeText =
      SceneBuilder::pin(ui::makeText(hud, "gameTimeText", "00.0", {200.f, 50.f}, 36, {0.f, 320.f}), SceneBuilder::kUp);
}

// A press-and-hold control of the HUD: a large translucent pad with a label,
// whose pedal value rises while a finger holds it.
eng::ThrottlePedal* holdPad(GameObject* parent, const std::string& name, const std::string& label,
                            const std::string& sprite, Vec2 size, Vec2 pos, ui::Color colour, float sensitivity,
                            int fontSize = 24) {
  GameObject* o = toEdge(ui::makeImage(parent, name, size, sprite, colour, pos)->gameObject());
  ui::Text* t = ui::makeText(o, "Text", label, size, fontSize);
  t->setColor(ui::kBlack);
  t->raycastTarget = false;
  auto* pedal = o->addComponent<eng::ThrottlePedal>();
  pedal->sensitivity = sensitivity;
  auto* area = o->addComponent<ui::PointerEvents>();
  area->onDown.add(eng::bindHandler(eng::Ref<GameObject>(o), "Press"));
  area->onUp.add(eng::bindHandler(eng::Ref<GameObject>(o), "Release"));
  return pedal;
}

// Colours of the driving controls: see-through, so the arena shows behind them.
const ui::Color kPadGrey = ui::rgba255(235, 235, 235, 120);
const ui::Color kPadGas = ui::rgba255(70, 200, 100, 170);
const ui::Color kPadBrake = ui::rgba255(225, 75, 60, 170);
const ui::Color kPadNitro = ui::rgba255(40, 150, 255, 180);

// The steering of each touch-control mode, at the left edge; only the chosen
// mode's set is shown (MobileControls switches them).
void buildSteering(GameObject* ctrls, eng::MobileControls* mc) {
  GameObject* buttons = ui::stretch(ui::makeElement(ctrls, "ButtonsControls"))->gameObject();
  mc->buttonsSet = buttons;
  mc->steerLeft = holdPad(buttons, "leftButton", "<", "hud_left", {150.f, 190.f}, {-545.f, -245.f}, kPadGrey, 6.f, 44);
  mc->steerRight = holdPad(buttons, "rightButton", ">", "hud_right", {150.f, 190.f}, {-375.f, -245.f}, kPadGrey, 6.f, 44);

  GameObject* wheelSet = ui::stretch(ui::makeElement(ctrls, "WheelControls"))->gameObject();
  mc->wheelSet = wheelSet;
  // A round wheel: the skin draws its rim, three spokes, hub and the mark at its
  // top, all turning with the element; round, it stays inside the screen turned.
  GameObject* wheel = toEdge(ui::makeImage(wheelSet, "steeringWheel", {290.f, 290.f}, "hud_wheel",
                                           ui::rgba255(235, 235, 235, 190), {-465.f, -200.f})->gameObject());
  mc->wheel = wheel->addComponent<eng::SteeringWheel>();

  // Tilt has nothing to hold: a gauge shows how far the phone leans.
  GameObject* tiltSet = ui::stretch(ui::makeElement(ctrls, "TiltControls"))->gameObject();
  mc->tiltSet = tiltSet;
  ui::Image* gauge = toEdge(ui::makeImage(tiltSet, "tiltGauge", {300.f, 26.f}, "hud_tilt",
                                          ui::rgba255(30, 30, 30, 140), {-465.f, -300.f}));
  gauge->raycastTarget = false;
  ui::makeImage(gauge->gameObject(), "Centre", {4.f, 26.f}, {}, ui::rgba255(235, 235, 235, 200))->raycastTarget = false;
  ui::Image* needle = ui::makeImage(gauge->gameObject(), "Needle", {18.f, 40.f}, {}, ui::rgba255(255, 200, 40, 230));
  needle->raycastTarget = false;
  mc->tiltNeedle = needle->gameObject();
  mc->tiltNeedleTravel = 141.f;
  toEdge(ui::makeText(tiltSet, "Hint", "TILT TO STEER", {300.f, 40.f}, 26, {-465.f, -260.f}))->raycastTarget = false;
}

// Pause, the pedals and nitro with its gauge at the right edge, and each mode's
// steering at the left, shown together while the player drives. Nothing covers
// the middle of the view.
void buildPlayControls(SceneBuilder& b, GameObject* hud, gameplay::GamePlayController* gc) {
  GameObject* ctl = gc->gameObject();
  bindArenaKeys(eng::Input::of(ctl->engine()));
  GameObject* ctrls = ui::stretch(ui::makeElement(hud, "gamePlayBtn"))->gameObject();
  gc->gamePlayBtn = ctrls;
  auto* mc = ctrls->addComponent<eng::MobileControls>();
  toEdge(b.button(ctrls, "PauseButton", "II", {580.f, 310.f}, {80.f, 80.f}, ctl, "OnClickPause"));

  // Nitro is a button that is also held: the press area drives the boost.
  ui::Button* nos = toEdge(ui::makeButton(ctrls, "nosButton", {150.f, 150.f}, "NITRO", "hud_nitro", {545.f, -50.f}));
  nos->gameObject()->getComponent<ui::Image>()->setColor(kPadNitro);
  auto* press = nos->gameObject()->addComponent<ui::PointerEvents>();
  press->onDown.add(eng::bindHandler(eng::Ref<GameObject>(ctl), "OnNosDown"));
  press->onUp.add(eng::bindHandler(eng::Ref<GameObject>(ctl), "OnNosUp"));
  gc->nosButton = nos;
  ui::Image* gauge = toEdge(ui::makeImage(ctrls, "fillImage", {150.f, 16.f}, {}, ui::rgba255(40, 160, 255), {545.f, 45.f}), Rows::Bottom);
  gauge->type = ui::ImageType::Filled;
  gauge->fillMethod = ui::FillMethod::Horizontal;
  gauge->raycastTarget = false;
  gc->fillImage = gauge;

  // The throttle button: its press and release reach the truck's pedal through the relay.
  ui::Button* gas = toEdge(ui::makeButton(ctrls, "gasButton", {150.f, 200.f}, "GAS", "hud_gas", {545.f, -245.f}));
  gas->gameObject()->getComponent<ui::Image>()->setColor(kPadGas);
  GameObject* gasObj = gas->gameObject();
  auto* relay = gasObj->addComponent<gameplay::DriveInputHelper>();
  relay->gasBtn = gasObj->addComponent<eng::ThrottlePedal>();
  relay->gas = gas;
  auto* gasPress = gasObj->addComponent<ui::PointerEvents>();
  gasPress->onDown.add(eng::bindHandler(eng::Ref<GameObject>(gasObj), "OnPress"));
  gasPress->onUp.add(eng::bindHandler(eng::Ref<GameObject>(gasObj), "onRelease"));
  mc->gas = relay->gasBtn.get();
  // Brakes while rolling forwards, reverses once the truck stands.
  mc->brake = holdPad(ctrls, "brakeButton", "BRAKE", "hud_brake", {150.f, 150.f}, {375.f, -265.f}, kPadBrake, 3.f);

  buildSteering(ctrls, mc);
}

// The radar: its face with the group the blips hang from, and the heading arrow
// (see docs/radar.md). Built before its controller, which takes its parts when it wakes.
// Its range fits the arena: a rival within half the arena's length shows where it
// is, one farther off (as far as the arena's diagonal) sits faded on the rim.
void buildRadar(GameObject* hud, gameplay::GamePlayController* gc, const ArenaTables& t) {
  ui::RectElement* radar = toEdge(ui::makeElement(hud, "MiniMap", {200.f, 200.f}, {520.f, 170.f}));
  // A round face (the skin draws its rim and range ring), the arena's walls on it,
  // the rivals' blips in their own paint and the player's heading as an arrow.
  ui::Image* face =
      ui::makeImage(radar->gameObject(), "Face", {200.f, 200.f}, "radar_face", ui::rgba255(12, 28, 20, 200));
  face->gameObject()->addComponent<gameplay::InnerMap>();
  // The walls sit under the blips, beside the marker group (which holds only blips).
  ui::Image* walls = ui::makeImage(face->gameObject(), "ArenaOutline", {200.f, 200.f}, "radar_outline",
                                   ui::rgba255(250, 210, 60, 200));
  GameObject* markers = ui::makeElement(face->gameObject(), "Markers", {200.f, 200.f})->gameObject();
  markers->addComponent<gameplay::MarkerGroup>();
  walls->raycastTarget = false;
  auto* arena = walls->gameObject()->addComponent<gameplay::RadarArena>();
  arena->floorSize = t.floorSize;
  ui::Image* arrow = ui::makeImage(radar->gameObject(), "Arrow", {20.f, 26.f}, "radar_arrow", ui::rgba255(255, 255, 255));
  arrow->raycastTarget = false;
  arrow->gameObject()->addComponent<gameplay::MapArrow>();
  auto* map = radar->gameObject()->addComponent<gameplay::MapCanvasController>();
  map->radarDistance = std::max(10.f, 0.5f * std::max(t.floorSize.x, t.floorSize.y));
  map->maxRadarDistance = std::max(map->radarDistance, glm::length(t.floorSize));
  map->hideOutOfRadius = false;
  map->useOpacity = true;
  gc->MiniMap = map;
  arena->map = map;
}

}  // namespace

// The tour's skip area: made first, so that every control drawn over it keeps
// its own taps; a tap anywhere else (or a key) cuts the tour short.
// The hint says so at the foot of the screen, on a dark pill that reads over sky
// and stands alike.
void buildIntroSkip(GameObject* hud, gameplay::GamePlayController* gc) {
  ui::Image* area = ui::makeImage(hud, "IntroSkip", {1280.f, 720.f}, {}, ui::kClear);
  ui::stretch(area->gameObject()->getComponent<ui::RectElement>());
  auto* press = area->gameObject()->addComponent<ui::PointerEvents>();
  press->onDown.add(eng::bindHandler(eng::Ref<GameObject>(gc->gameObject()), "SkipIntro"));
  ui::Image* pill =
      SceneBuilder::pin(ui::makeImage(area->gameObject(), "SkipHint", {300.f, 64.f}, skin::kPanel,
                                      ui::rgba255(10, 12, 18, 190), {0.f, -300.f}),
                        SceneBuilder::kUp);
  pill->raycastTarget = false;
  ui::Text* hint = ui::makeText(pill->gameObject(), "Text", "TAP TO SKIP", {280.f, 56.f}, 40);
  hint->font = skin::kDisplayFont;
  hint->setColor(skin::kGold);
  hint->raycastTarget = false;
  area->gameObject()->addComponent<gameplay::IntroSkip>()->controller = gc;
  gc->introSkip = area->gameObject();
}

// The controls that drive, hidden with the tour (pause stays: a tour can be paused).
void hideDrivingControlsDuringTour(GameObject* hud) {
  auto* skip = hud->getComponentInChildren<gameplay::IntroSkip>(true);
  for (const char* path : {"gamePlayBtn/nosButton", "gamePlayBtn/fillImage", "gamePlayBtn/gasButton",
                           "gamePlayBtn/brakeButton", "gamePlayBtn/ButtonsControls", "gamePlayBtn/WheelControls",
                           "gamePlayBtn/TiltControls"}) {
    GameObject* o = hud->findDescendant(path);
    auto* g = o->getComponent<ui::Group>();
    if (!g) g = o->addComponent<ui::Group>();
    skip->drivingControls.push_back(g);
  }
  skip->onEnable();  // already enabled when made: hide them now
}

GameObject* buildArenaHud(SceneBuilder& b, gameplay::GamePlayController* gc, const ArenaTables& t) {
  ui::Canvas* canvas = ui::makeCanvas(b.engine(), "HUD");
  canvas->expandToScreen = true;  // the controls at the edges of any phone's screen
  GameObject* hud = canvas->gameObject();
  buildIntroSkip(hud, gc);
  buildHealthAndClock(hud, gc, t);
  buildPlayControls(b, hud, gc);
  buildRadar(hud, gc, t);
  hideDrivingControlsDuringTour(hud);
  return hud;
}

void buildArenaPanels(SceneBuilder& b, gameplay::GamePlayController* gc, GameObject* hud) {
  GameObject* ctl = gc->gameObject();

  // The briefing, closed by its own control with the panel as argument.
  GameObject* obj = panel(hud, "objPanal", "OBJECTIVE", {600.f, 360.f});
  gc->objPanal = obj;
  gc->objectTxt = ui::makeText(obj, "objectTxt", "", {560.f, 140.f}, 30, {0.f, 15.f});
  b.button(obj, "Close", "PLAY", {0.f, -120.f}, kPanelButton, ctl, "SetActiveFalse", eng::Ref<GameObject>(obj))
      ->gameObject()->getComponent<ui::Image>()->setColor(skin::kGo);

  GameObject* pause = panel(hud, "pausePanal", "PAUSED", {560.f, 440.f});
  gc->pausePanal = pause;
  b.button(pause, "Resume", "RESUME", {0.f, 60.f}, kPanelButton, ctl, "OnClickResume");
  b.button(pause, "Restart", "RESTART", {0.f, -20.f}, kPanelButton, ctl, "OnClickRestart");
  b.button(pause, "MainMenu", "MAIN MENU", {0.f, -100.f}, kPanelButton, ctl, "OnClickMainMenu");

  // Clear of the host's patch advert, which shows with this panel in the screen's bottom band.
  GameObject* done = panel(hud, "completePanal", "MISSION COMPLETE", {560.f, 520.f}, {0.f, 30.f});
  gc->completePanal = done;
  // What the win paid, coin and number centred together as one row.
  ui::Text* paid = ui::makeText(done, "Reward", "+" + std::to_string(gameplay::GamePlayController::kWinCoins),
                                {150.f, 64.f}, 52, {38.f, 172.f});
  paid->font = skin::kDisplayFont;
  paid->setColor(skin::kGold);
  paid->alignment = ui::TextAlign::Left;
  ui::makeImage(paid->gameObject(), "Coin", {54.f, 54.f}, skin::kCoin, ui::kWhite, {-110.f, 0.f})->raycastTarget = false;
  // The mission's figures between the reward and the buttons.
  auto* report = hud->addComponent<gameplay::MissionReport>();  // counts from the start, panel shown or not
  report->controller = gc;
  report->panel = done;
  report->reward = paid;
  report->ticks = done->addComponent<eng::AudioSource>();
  GameObject* figures = ui::makeImage(done, "Figures", {460.f, 150.f}, skin::kPanel, ui::rgba255(20, 24, 36, 200),
                                      {0.f, 58.f})->gameObject();
  struct Figure {
    const char* name;
    const char* label;
    eng::Ref<ui::Text> gameplay::MissionReport::*value;
  } rows[] = {{"Time", "Time", &gameplay::MissionReport::timeValue},
              {"Rams", "Rams", &gameplay::MissionReport::ramsValue},
              {"Dealt", "Damage dealt", &gameplay::MissionReport::dealtValue},
              {"Taken", "Damage taken", &gameplay::MissionReport::takenValue}};
  float y = 51.f;
  for (auto& r : rows) {
    ui::Text* label = ui::makeText(figures, std::string(r.name) + "Label", r.label, {260.f, 34.f}, 24, {-85.f, y});
    label->alignment = ui::TextAlign::Left;
    label->setColor(ui::rgba255(200, 206, 220));
    label->raycastTarget = false;
    ui::Text* value = ui::makeText(figures, r.name, "0", {160.f, 34.f}, 26, {125.f, y});
    value->alignment = ui::TextAlign::Right;
    value->raycastTarget = false;
    report->*(r.value) = value;
    y -= 34.f;
  }
  ui::Image* next = b.button(done, "Next", "NEXT", {0.f, -70.f}, kPanelButton, ctl, "OnClickNext")
                        ->gameObject()->getComponent<ui::Image>();
  next->setColor(skin::kGo);
  b.button(done, "Restart", "RESTART", {-120.f, -150.f}, kPanelButton, ctl, "OnClickRestart");
  b.button(done, "MainMenu", "MAIN MENU", {120.f, -150.f}, kPanelButton, ctl, "OnClickMainMenu");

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

// The keyboard and the pad beside the on-screen controls: arrows and WASD, the
// left stick and the triggers drive; space and the pad's A boost (the axis
// "Thruster": +1 held, -1 let go).
void bindArenaKeys(eng::Input& in) {
  eng::bindDriveKeys(in);
  in.bindKey({"space", "Thruster", 1.f, -1.f});
  in.bindPad({"a", "Thruster", 1.f, -1.f});
}

}  // namespace content

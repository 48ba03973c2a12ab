#include "content/arena_scene.h"

#include <cmath>
#include <string>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/ai_driver.h"
#include "engine/vehicle/throttle_pedal.h"
#include "engine/vehicle/thruster.h"
#include "engine/vehicle/truck_builder.h"
#include "engine/vehicle/truck_controller.h"
#include "gameplay/Autoplay.h"
#include "gameplay/CollisionManager.h"
#include "gameplay/DriveInputHelper.h"
#include "gameplay/EnemyThrusterHelper.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/GamePlayController.h"
#include "gameplay/InnerMap.h"
#include "gameplay/MapArrow.h"
#include "gameplay/MapCanvasController.h"
#include "gameplay/MapMarker.h"
#include "gameplay/MarkerGroup.h"
#include "gameplay/MonsterTruckhelper.h"
#include "gameplay/destroyaftersec.h"
#include "gameplay/lookattarget.h"
#include "gameplay/mission_lineups.h"

namespace content {

using eng::GameObject;
using eng::Quat;
using eng::Vec2;
using eng::Vec3;
namespace ui = eng::ui;

namespace {

// Each of a truck's two thrusters; together a boost adds about 6.5 m/s^2 to a 1500 kg truck.
constexpr float kThrusterForce = 5000.f;
// A wreck clears away this long (game time) after the truck died.
constexpr float kWreckSeconds = 20.f;

Quat lookRotation(const Viewpoint& v) {
  Vec3 d = v.lookAt - v.position;
  float flat = std::sqrt(d.x * d.x + d.z * d.z);
  float pitch = glm::degrees(std::atan2(-d.y, flat));  // positive looks down
  float heading = flat > 1e-6f ? eng::headingOf(d) : 0.f;
  return eng::eulerToQuat({pitch, heading, 0.f});
}

GameObject* marker(eng::Engine& e, const std::string& name, GameObject* parent, const Vec3& pos, const Quat& rot) {
  GameObject* o = e.createObject(name, parent);
  o->setPositionAndRotation(pos, rot);
  return o;
}

GameObject* box(eng::Engine& e, const std::string& name, GameObject* parent, const Vec3& centre, const Vec3& size,
                float heading = 0.f) {
  GameObject* o = e.createObject(name, parent);
  o->setLocalPosition(centre);
  o->setLocalRotation(eng::headingToQuat(heading));
  o->addComponent<eng::BoxCollider>(size);
  return o;
}

// A drivable truck from its table row: body, the four side colliders ("Front",
// "Back", "Left", "Right") and the wheels laid out for the body's size.
GameObject* truck(eng::Engine& e, const std::string& name, const std::string& tag, const TruckBuild& b) {
  eng::TruckLayout layout;
  layout.mass = b.mass;
  layout.bodySize = b.bodySize;
  GameObject* top = eng::buildTruck(e, name, layout);
  top->setTag(tag);
  auto* tc = top->getComponent<eng::TruckController>();
  tc->control = false;  // the intro hands control over
  tc->maxEngineForce = b.engineForce;
  tc->maxBrakeForce = b.brakeForce;
  tc->maxSteerAngle = b.maxSteer;
  tc->topSpeed = b.topSpeed;
  tc->wheelRadius = b.wheelRadius;
  tc->halfTrack = b.bodySize.x * 0.5f + 0.15f;
  tc->frontAxle = b.bodySize.z * 0.5f - 0.5f;
  tc->rearAxle = -tc->frontAxle;
  return top;
}

// Two boost thrusters at the tail of a truck, pushing along its forward.
eng::SceneArray<eng::Ref<eng::Thruster>> tailThrusters(eng::Engine& e, GameObject* top, const TruckBuild& b) {
  eng::SceneArray<eng::Ref<eng::Thruster>> out;
  for (float x : {-0.5f, 0.5f}) {
    GameObject* o = e.createObject(x < 0.f ? "ThrusterLeft" : "ThrusterRight", top);
    o->setLocalPosition({x * b.bodySize.x * 0.6f, 0.4f, -b.bodySize.z * 0.5f - 0.1f});
    auto* t = o->addComponent<eng::Thruster>();
    t->force = kThrusterForce;
    out.push_back(t);
  }
  return out;
}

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

GameObject* panel(GameObject* parent, const std::string& name, const std::string& title, Vec2 size) {
  ui::Image* p = ui::makeImage(parent, name, size, {}, ui::rgba255(10, 10, 30, 220));
  if (!title.empty()) ui::makeText(p->gameObject(), "Title", title, {size.x - 40.f, 60.f}, 40, {0.f, size.y * 0.5f - 50.f});
  p->gameObject()->setActive(false);
  return p->gameObject();
}

ui::Button* button(GameObject* parent, const std::string& name, const std::string& label, Vec2 pos,
                   const eng::Ref<GameObject>& controller, const std::string& handler, eng::HandlerArg arg = {}) {
  ui::Button* b = ui::makeButton(parent, name, {220.f, 64.f}, label, {}, pos);
  b->onClick.add(eng::bindHandler(controller, handler, std::move(arg)));
  return b;
}

// Stands in for an arena that could not be built: loads the menu in its first frame.
class ReturnToMenu : public eng::Behaviour {
 public:
  void start() override { engine().loadScene(gameplay::GamePlayController::kMenuScene); }
};

}  // namespace

eng::GameObject* buildArenaGround(eng::Engine& e, const ArenaTables& t) {
  GameObject* arena = e.createObject("Arena");
  const float w = t.floorSize.x, l = t.floorSize.y, th = t.wallThickness, h = t.wallHeight;
  box(e, "Floor", arena, {0.f, -0.5f, 0.f}, {w + 2.f * th, 1.f, l + 2.f * th});
  box(e, "WallNorth", arena, {0.f, h * 0.5f, (l + th) * 0.5f}, {w + 2.f * th, h, th});
  box(e, "WallSouth", arena, {0.f, h * 0.5f, -(l + th) * 0.5f}, {w + 2.f * th, h, th});
  box(e, "WallEast", arena, {(w + th) * 0.5f, h * 0.5f, 0.f}, {th, h, l});
  box(e, "WallWest", arena, {-(w + th) * 0.5f, h * 0.5f, 0.f}, {th, h, l});
  for (size_t i = 0; i < t.obstacles.size(); ++i) {
    auto& o = t.obstacles[i];
    box(e, "Obstacle" + std::to_string(i), arena, o.position, o.size, o.heading);
  }
  return arena;
}

eng::Template playerTruckTemplate(const PlayerTruckRow& row) {
  return eng::Template("PlayerTruck", [row](eng::Engine& e) {
    GameObject* top = truck(e, "PlayerTruck", "Player", row.build);
    auto* cm = top->addComponent<gameplay::CollisionManager>();
    cm->collisionRate = row.collisionRate;
    cm->CarLvl = row.CarLvl;
    cm->Health = row.Health;
    top->getComponent<eng::TruckController>()->usesMobileControls = true;  // the on-screen pedal
    top->addComponent<gameplay::MonsterTruckhelper>()->thrusters = tailThrusters(e, top, row.build);
    if (gameplay::autoplay()) gameplay::attachAutoplay(top);
    return top;
  });
}

eng::Template wreckTemplate(const OpponentTruckRow& row, int index) {
  std::string name = "Enemy" + std::to_string(index) + " Wreck";
  return eng::Template(name, [row, name](eng::Engine& e) {
    // A burnt-out shell: static, so it stays where the truck died and the
    // trucks drive round (or into) it.
    GameObject* wreck = e.createObject(name);
    // The shell sits low, where the wheels were.
    const Vec3 s = row.build.bodySize;
    box(e, "Shell", wreck, {0.f, -0.2f, 0.f}, {s.x, s.y + 0.8f, s.z});
    wreck->addComponent<gameplay::destroyaftersec>()->time = kWreckSeconds;
    return wreck;
  });
}

eng::Template opponentTruckTemplate(const OpponentTruckRow& row, int index) {
  std::string name = "Enemy" + std::to_string(index);
  eng::Template wreck = wreckTemplate(row, index);
  return eng::Template(name, [row, name, wreck](eng::Engine& e) {
    GameObject* top = truck(e, name, "Enemy", row.build);
    auto* driver = top->addComponent<eng::AIDriver>();
    driver->targetTag = "Player";  // hunts the player's truck
    driver->huntThrottle = row.driver.huntThrottle;
    driver->regroupTime = row.driver.regroupTime;
    driver->regroupThrottle = row.driver.regroupThrottle;
    driver->waitTurnDistance = row.driver.waitTurnDistance;
    driver->waitThrottle = row.driver.waitThrottle;
    auto* ec = top->addComponent<gameplay::EnemyCollision>();
    ec->destroyprefabs = wreck;
    ec->CarLvl = row.CarLvl;
    ec->Health = row.Health;
    // Its own bar, above the cab.
    GameObject* hb = e.createObject("HealthBar", top);
    hb->setLocalPosition({0.f, row.build.bodySize.y + 1.2f, 0.f});
    hb->addComponent<ui::RectElement>()->setSizeDelta({2.f, 0.25f});
    ec->healthbar = hb->addComponent<ui::Slider>();
    // The bar turns to the play camera.
    hb->addComponent<gameplay::lookattarget>()->target = e.findAny("smoothFollowCam");
    top->addComponent<gameplay::EnemyThrusterHelper>()->thrusters = tailThrusters(e, top, row.build);
    auto* blip = top->addComponent<gameplay::MapMarker>();
    blip->markerSprite = "radar_enemy";
    blip->markerSize = 12.f;
    return top;
  });
}

void buildArenaScene(eng::Engine& e) {
  ArenaContent content;
  try {
    content = loadArenaContent();
  } catch (const ContentError& err) {
    // Nothing is built from half a table; the player goes back to the menu
    // rather than into an empty scene.
    eng::log::error(std::string(err.what()) + "; the arena is not built, back to the menu");
    e.createObject("ReturnToMenu")->addComponent<ReturnToMenu>();
    return;
  }
  buildArenaSceneFrom(e, content);
}

void buildArenaSceneFrom(eng::Engine& e, const ArenaContent& c) {
  const ArenaTables& t = c.arena;
  buildArenaGround(e, t);

  GameObject* ctlObj = e.createObject("GamePlayController");
  auto* gc = ctlObj->addComponent<gameplay::GamePlayController>();
  eng::Ref<GameObject> ctl(ctlObj);

  // ---- start points and viewpoints
  gc->PlayerStartingRef =
      marker(e, "PlayerStartingRef", nullptr, t.playerStart.position, eng::headingToQuat(t.playerStart.heading));
  for (int j = 0; j < gameplay::kMaxOpponents; ++j) {
    auto& s = t.opponentStarts[j];
    gc->AiStartingRef.push_back(
        marker(e, "AiStartingRef" + std::to_string(j), nullptr, s.position, eng::headingToQuat(s.heading)));
    auto& v = t.opponentViewpoints[j];
    gc->carsAiCameraRef.push_back(
        marker(e, "carsAiCameraRef" + std::to_string(j), nullptr, v.position, lookRotation(v)));
    gc->AiCars.push_back(nullptr);
  }
  gc->PlayerCameraRef =
      marker(e, "PlayerCameraRef", nullptr, t.playerViewpoint.position, lookRotation(t.playerViewpoint));

  // ---- cameras: the intro camera is live at start, the play camera switched off
  GameObject* intro = marker(e, "cameraIntro", nullptr, t.introCamera.position, lookRotation(t.introCamera));
  intro->addComponent<eng::Camera>();
  gc->cameraIntro = intro;
  // The play camera waits behind the player's start point, so that it takes over
  // from there rather than sweeping in from the middle of the arena.
  Vec3 behind = t.playerStart.position - eng::headingToQuat(t.playerStart.heading) * eng::kForward * t.trailDistance +
                Vec3(0.f, t.trailHeight, 0.f);
  GameObject* follow = marker(e, "smoothFollowCam", nullptr, behind,
                              lookRotation(Viewpoint{behind, t.playerStart.position}));
  follow->addComponent<eng::Camera>();
  auto* trail = follow->addComponent<eng::TrailingCamera>();
  trail->distance = t.trailDistance;
  trail->height = t.trailHeight;
  follow->setActive(false);
  gc->smoothFollowCam = trail;
  GameObject* mapCam = e.createObject("MapCamera");
  mapCam->setRotation(eng::eulerToQuat({90.f, 0.f, 0.f}));  // straight down, north up
  mapCam->addComponent<eng::Camera>();
  auto* pf = mapCam->addComponent<eng::PositionFollow>();
  pf->offset = t.mapCameraOffset;
  gc->MapCamera = pf;

  // ---- the trucks
  for (auto& row : c.trucks.player) gc->carsObj.push_back(playerTruckTemplate(row));
  for (size_t k = 0; k < c.trucks.opponents.size(); ++k)
    gc->carsAiObj.push_back(opponentTruckTemplate(c.trucks.opponents[k], static_cast<int>(k)));

  // ---- per-mission tables
  for (auto& m : t.missions) {
    gc->missionTime.push_back(m.time);
    gc->missionObjectives.push_back(m.objective);
    gc->missionTotalEnemies.push_back(m.killTarget);
  }

  // ---- the HUD
  ui::Canvas* canvas = ui::makeCanvas(e, "HUD");
  GameObject* hud = canvas->gameObject();

  ui::Slider* health = bar(hud, gameplay::CollisionManager::kHealthBarName, {360.f, 28.f}, {-430.f, 320.f},
                           ui::rgba255(220, 40, 40));
  health->setRange(0.f, t.playerHealthStart);
  health->setValue(t.playerHealthStart);
  gc->playerHealth = health;
  ui::Text* clock = ui::makeText(hud, "gameTimeText", "00.0", {200.f, 50.f}, 36, {0.f, 320.f});
  gc->gameTimeText = clock;

  // In-play controls.
  ui::RectElement* controls = ui::stretch(ui::makeElement(hud, "gamePlayBtn"));
  GameObject* ctrls = controls->gameObject();
  gc->gamePlayBtn = ctrls;
  button(ctrls, "PauseButton", "II", {580.f, 310.f}, ctl, "OnClickPause")
      ->gameObject()
      ->getComponent<ui::RectElement>()
      ->setSizeDelta({80.f, 80.f});
  ui::Button* nos = ui::makeButton(ctrls, "nosButton", {140.f, 140.f}, "NITRO", {}, {540.f, -230.f});
  auto* press = nos->gameObject()->addComponent<ui::PointerEvents>();
  press->onDown.add(eng::bindHandler(ctl, "OnNosDown"));
  press->onUp.add(eng::bindHandler(ctl, "OnNosUp"));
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

  // The radar: its face with the group the blips hang from, and the heading
  // arrow (see docs/radar.md). Built before its controller, which takes its
  // parts when it wakes.
  ui::RectElement* radar = ui::makeElement(hud, "MiniMap", {200.f, 200.f}, {520.f, 170.f});
  ui::Image* face = ui::makeImage(radar->gameObject(), "Face", {200.f, 200.f}, {}, ui::rgba255(0, 40, 0, 160));
  face->gameObject()->addComponent<gameplay::InnerMap>();
  ui::makeElement(face->gameObject(), "Markers", {200.f, 200.f})->gameObject()->addComponent<gameplay::MarkerGroup>();
  ui::Image* arrow = ui::makeImage(radar->gameObject(), "Arrow", {18.f, 24.f}, {}, ui::rgba255(255, 255, 255));
  arrow->raycastTarget = false;
  arrow->gameObject()->addComponent<gameplay::MapArrow>();
  gc->MiniMap = radar->gameObject()->addComponent<gameplay::MapCanvasController>();

  // The briefing, closed by its own control with the panel as argument.
  // Narrow enough to leave the GAS and NITRO buttons in the corner uncovered.
  GameObject* obj = panel(hud, "objPanal", "OBJECTIVE", {600.f, 360.f});
  gc->objPanal = obj;
  gc->objectTxt = ui::makeText(obj, "objectTxt", "", {560.f, 140.f}, 30, {0.f, 15.f});
  button(obj, "Close", "PLAY", {0.f, -120.f}, ctl, "SetActiveFalse", eng::Ref<GameObject>(obj));

  GameObject* pause = panel(hud, "pausePanal", "PAUSED", {560.f, 440.f});
  gc->pausePanal = pause;
  button(pause, "Resume", "RESUME", {0.f, 60.f}, ctl, "OnClickResume");
  button(pause, "Restart", "RESTART", {0.f, -20.f}, ctl, "OnClickRestart");
  button(pause, "MainMenu", "MAIN MENU", {0.f, -100.f}, ctl, "OnClickMainMenu");

  GameObject* done = panel(hud, "completePanal", "MISSION COMPLETE", {560.f, 440.f});
  gc->completePanal = done;
  button(done, "Next", "NEXT", {0.f, 60.f}, ctl, "OnClickNext");
  button(done, "Restart", "RESTART", {0.f, -20.f}, ctl, "OnClickRestart");
  button(done, "MainMenu", "MAIN MENU", {0.f, -100.f}, ctl, "OnClickMainMenu");

  GameObject* fail = panel(hud, "failPanal", "MISSION FAILED", {560.f, 440.f});
  gc->failPanal = fail;
  button(fail, "Restart", "RESTART", {0.f, 20.f}, ctl, "OnClickRestart");
  button(fail, "MainMenu", "MAIN MENU", {0.f, -60.f}, ctl, "OnClickMainMenu");

  // Covers everything until set-up hides it, and again before the next scene.
  ui::Image* load = ui::makeImage(hud, "loading", {1280.f, 720.f}, {}, ui::kBlack);
  ui::stretch(load->gameObject()->getComponent<ui::RectElement>());
  ui::makeText(load->gameObject(), "Text", "LOADING...", {400.f, 60.f}, 40);
  gc->loading = load->gameObject();
}

}  // namespace content

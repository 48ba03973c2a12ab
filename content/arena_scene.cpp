#include "content/arena_scene.h"

#include <cmath>
#include <string>

#include "content/arena_dressing.h"
#include "content/arena_hud.h"
#include "content/feedback_builder.h"
#include "content/scene_builder.h"
#include "content/truck_model.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "engine/vehicle/ai_driver.h"
#include "engine/vehicle/thruster.h"
#include "engine/vehicle/truck_builder.h"
#include "engine/vehicle/truck_controller.h"
#include "gameplay/Autoplay.h"
#include "gameplay/CollisionManager.h"
#include "gameplay/EnemyThrusterHelper.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/GamePlayController.h"
#include "gameplay/MapMarker.h"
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
// How charred a wreck is drawn (0 as new, 1 black).
constexpr float kWreckBurnt = 0.7f;
// How far below the wreck's origin its wheels sit (content/feedback_builder.cpp builds the shell).
constexpr float kWreckWheelDrop = 0.9f;

Quat lookRotation(const Viewpoint& v) {
  Vec3 d = v.lookAt - v.position;
  float flat = std::sqrt(d.x * d.x + d.z * d.z);
  float pitch = glm::degrees(std::atan2(-d.y, flat));  // positive looks down
  float heading = flat > 1e-6f ? eng::headingOf(d) : 0.f;
  return eng::eulerToQuat({pitch, heading, 0.f});
}

// A drivable truck from its table row: body, the four side colliders ("Front",
// "Back", "Left", "Right") and the wheels laid out for the body's size.
GameObject* truck(eng::Engine& e, const std::string& name, const std::string& tag, const TruckArt& art) {
  const TruckBuild& b = art.build;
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
  dressTruck(e, top, art);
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

// Stands in for an arena that could not be built: loads the menu in its first frame.
class ReturnToMenu : public eng::Behaviour {
 public:
  void start() override { engine().loadScene(gameplay::GamePlayController::kMenuScene); }
};

}  // namespace

eng::GameObject* buildArenaGround(eng::Engine& e, const ArenaTables& t) {
  SceneBuilder b(e);
  GameObject* arena = e.createObject("Arena");
  const float w = t.floorSize.x, l = t.floorSize.y, th = t.wallThickness, h = t.wallHeight;
  b.box("Floor", arena, {0.f, -0.5f, 0.f}, {w + 2.f * th, 1.f, l + 2.f * th});
  b.box("WallNorth", arena, {0.f, h * 0.5f, (l + th) * 0.5f}, {w + 2.f * th, h, th});
  b.box("WallSouth", arena, {0.f, h * 0.5f, -(l + th) * 0.5f}, {w + 2.f * th, h, th});
  b.box("WallEast", arena, {(w + th) * 0.5f, h * 0.5f, 0.f}, {th, h, l});
  b.box("WallWest", arena, {-(w + th) * 0.5f, h * 0.5f, 0.f}, {th, h, l});
  for (size_t i = 0; i < t.obstacles.size(); ++i) {
    auto& o = t.obstacles[i];
    b.box("Obstacle" + std::to_string(i), arena, o.position, o.size, o.heading);
  }
  return arena;
}

eng::Template playerTruckTemplate(const PlayerTruckRow& row) {
  TruckArt art = truckArt(row.look, row.build, row.name);
  return eng::Template("PlayerTruck", [row, art](eng::Engine& e) {
    GameObject* top = truck(e, "PlayerTruck", "Player", art);
    auto* cm = top->addComponent<gameplay::CollisionManager>();
    cm->collisionRate = row.collisionRate;
    cm->CarLvl = row.CarLvl;
    cm->Health = row.Health;
    top->getComponent<eng::TruckController>()->playerInput = true;  // driven by the input's drive axes
    auto thrusters = tailThrusters(e, top, row.build);
    top->addComponent<gameplay::MonsterTruckhelper>()->thrusters = thrusters;
    fitTruckFeedback(e, top, row.build, thrusters, true);
    if (gameplay::autoplay()) gameplay::attachAutoplay(top);
    return top;
  });
}

namespace {

// The wreck of a truck drawn with that truck's own art.
eng::Template wreckOf(const OpponentTruckRow& row, int index, const TruckArt& art) {
  std::string name = "Enemy" + std::to_string(index) + " Wreck";
  return eng::Template(name, [row, name, art](eng::Engine& e) {
    GameObject* wreck = buildWreck(e, name, row.build, kWreckSeconds);
    // The truck it was, scorched: its own model on the shell, wheels where the shell's are.
    truckModel(e, wreck, art, kWreckBurnt)->setLocalPosition({0.f, -kWreckWheelDrop - restWheelPosition(row.build, 0).y, 0.f});
    return wreck;
  });
}

}  // namespace

eng::Template wreckTemplate(const OpponentTruckRow& row, int index) {
  return wreckOf(row, index, truckArt(row.look, row.build, row.name));
}

eng::Template opponentTruckTemplate(const OpponentTruckRow& row, int index) {
  std::string name = "Enemy" + std::to_string(index);
  TruckArt art = truckArt(row.look, row.build, row.name);
  eng::Template wreck = wreckOf(row, index, art);
  return eng::Template(name, [row, name, wreck, art](eng::Engine& e) {
    GameObject* top = truck(e, name, "Enemy", art);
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
    auto thrusters = tailThrusters(e, top, row.build);
    top->addComponent<gameplay::EnemyThrusterHelper>()->thrusters = thrusters;
    fitTruckFeedback(e, top, row.build, thrusters, false);
    auto* blip = top->addComponent<gameplay::MapMarker>();
    blip->markerSprite = "radar_enemy";
    blip->markerSize = 14.f;
    blip->markerColour = row.look.colour;  // each rival in its own paint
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

namespace {

// Start points and the viewpoints the intro flies to, one per opponent slot.
void buildMarkers(SceneBuilder& b, gameplay::GamePlayController* gc, const ArenaTables& t) {
  gc->PlayerStartingRef =
      b.marker("PlayerStartingRef", nullptr, t.playerStart.position, eng::headingToQuat(t.playerStart.heading));
  for (int j = 0; j < gameplay::kMaxOpponents; ++j) {
    auto& s = t.opponentStarts[j];
    gc->AiStartingRef.push_back(
        b.marker("AiStartingRef" + std::to_string(j), nullptr, s.position, eng::headingToQuat(s.heading)));
    auto& v = t.opponentViewpoints[j];
    gc->carsAiCameraRef.push_back(
        b.marker("carsAiCameraRef" + std::to_string(j), nullptr, v.position, lookRotation(v)));
    gc->AiCars.push_back(nullptr);
  }
  gc->PlayerCameraRef =
      b.marker("PlayerCameraRef", nullptr, t.playerViewpoint.position, lookRotation(t.playerViewpoint));
}

// The intro camera is live at start, the play camera switched off; the map camera looks straight down.
void buildCameras(SceneBuilder& b, gameplay::GamePlayController* gc, const ArenaTables& t) {
  GameObject* intro = b.marker("cameraIntro", nullptr, t.introCamera.position, lookRotation(t.introCamera));
  intro->addComponent<eng::Camera>();
  gc->cameraIntro = intro;
  // The play camera waits behind the player's start point, so that it takes over
  // from there rather than sweeping in from the middle of the arena.
  Vec3 behind = t.playerStart.position - eng::headingToQuat(t.playerStart.heading) * eng::kForward * t.trailDistance +
                Vec3(0.f, t.trailHeight, 0.f);
  GameObject* follow =
      b.marker("smoothFollowCam", nullptr, behind, lookRotation(Viewpoint{behind, t.playerStart.position}));
  follow->addComponent<eng::Camera>();
  auto* trail = follow->addComponent<eng::TrailingCamera>();
  trail->distance = t.trailDistance;
  trail->height = t.trailHeight;
  follow->setActive(false);
  gc->smoothFollowCam = trail;
  GameObject* mapCam = b.engine().createObject("MapCamera");
  mapCam->setRotation(eng::eulerToQuat({90.f, 0.f, 0.f}));  // straight down, north up
  mapCam->addComponent<eng::Camera>();
  auto* pf = mapCam->addComponent<eng::PositionFollow>();
  pf->offset = t.mapCameraOffset;
  gc->MapCamera = pf;
}

// The truck templates and the per-mission tables the controller builds each mission from.
void buildTrucksAndMissions(gameplay::GamePlayController* gc, const ArenaContent& c) {
  for (auto& row : c.trucks.player) gc->carsObj.push_back(playerTruckTemplate(row));
  for (size_t k = 0; k < c.trucks.opponents.size(); ++k)
    gc->carsAiObj.push_back(opponentTruckTemplate(c.trucks.opponents[k], static_cast<int>(k)));
  for (auto& m : c.arena.missions) {
    gc->missionTime.push_back(m.time);
    gc->missionObjectives.push_back(m.objective);
    gc->missionTotalEnemies.push_back(m.killTarget);
    if (m.lineup) gc->laterLineups.push_back(*m.lineup);
    gc->missionLevels.push_back(m.levels);
  }
}

}  // namespace

void buildArenaSceneFrom(eng::Engine& e, const ArenaContent& c) {
  const ArenaTables& t = c.arena;
  dressArena(e, buildArenaGround(e, t), t);

  GameObject* ctlObj = e.createObject("GamePlayController");
  auto* gc = ctlObj->addComponent<gameplay::GamePlayController>();

  SceneBuilder b(e);
  buildMarkers(b, gc, t);
  buildCameras(b, gc, t);
  buildTrucksAndMissions(gc, c);
  GameObject* hud = buildArenaHud(b, gc, t);
  buildArenaFeedback(b, gc, hud);
  buildArenaPanels(b, gc, hud);
}

}  // namespace content

// A wreck never holds a truck in place: stranded on it, leaning on it or
// wedged against it by a rival, the player drives free within a few seconds,
// on the real arena with real physics.
#include <glm/geometric.hpp>

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/vehicle/ai_driver.h"
#include "engine/vehicle/truck_controller.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/WreckCrush.h"
#include "tests/gameplay/arena_fixture.h"

namespace arena_test {
namespace {

struct WreckTrapTest : ArenaFixture {
  // A mission with two rivals (one wreck does not end it) handed over, the
  // first rival wrecked side-on in the open (heading 90: its length along x),
  // every truck standing still.
  eng::GameObject* wreckFirstRival() {
    startArena(1);
    playFromBriefing();
    for (int k = 0; k < gc().numberofcars; ++k) {
      eng::GameObject* rival = gc().AiCars[k].get();
      rival->getComponent<eng::TruckController>()->control = false;
      rival->getComponent<eng::RigidBody>()->teleport({30.f, 1.75f, 30.f + 8.f * float(k)}, eng::headingToQuat(0.f));
    }
    eng::GameObject* first = gc().AiCars[0].get();
    first->getComponent<eng::RigidBody>()->teleport({0.f, 1.75f, 0.f}, eng::headingToQuat(90.f));
    player()->teleport({0.f, 1.75f, -25.f}, eng::headingToQuat(0.f));
    frames(20);
    rideHeight = gc().playerCarObj->position().y;
    first->getComponent<gameplay::EnemyCollision>()->Health = -1.f;
    frames(2);
    eng::GameObject* wreck = e().find("Enemy0 Wreck");
    if (!wreck) throw std::runtime_error("no wreck");
    return wreck;
  }
  eng::RigidBody* player() { return gc().playerCarObj->getComponent<eng::RigidBody>(); }

  // Holds the keys (as the player does) until the truck is clear of the
  // wreck and back on the floor; the seconds that took, or -1 if it never got free.
  float secondsToGetFree(eng::GameObject* wreck, std::initializer_list<const char*> keys, float limit = 6.f) {
    eng::Input& in = eng::Input::of(e());
    for (const char* k : keys) in.keyDown(k);
    const eng::Vec3 w = wreck->position();
    float freeAt = -1.f;
    for (int f = 0; f < int(limit * 60.f) && freeAt < 0.f; ++f) {
      frames(1);
      const eng::Vec3 p = gc().playerCarObj->position();
      if (glm::length(eng::Vec2(p.x - w.x, p.z - w.z)) > 5.5f && p.y < rideHeight + 0.3f) freeAt = float(f) / 60.f;
    }
    for (const char* k : keys) in.keyUp(k);
    return freeAt;
  }

  float rideHeight = 0.f;
};

struct Stranding {
  const char* name;
  eng::Vec3 offset;  // from the wreck's origin
  float heading;
  std::initializer_list<const char*> keys;
};

// Dropped onto it along or across, or with one corner up on it, driving
// forwards or backwards: free in a few seconds.
TEST_F(WreckTrapTest, ATruckStrandedOnAWreckDrivesOffIt) {
  const Stranding cases[] = {
      {"on top, along it, forwards", {0.f, 1.8f, 0.f}, 90.f, {"up"}},
      {"on top, along it, backwards", {0.f, 1.8f, 0.f}, 90.f, {"down"}},
      {"on top, across it, forwards", {0.f, 1.8f, 0.f}, 0.f, {"up"}},
      {"on top, across it, turning", {0.f, 1.8f, 0.f}, 0.f, {"up", "right"}},
      {"one corner on it", {1.5f, 1.6f, -2.5f}, 45.f, {"up"}},
  };
  for (const Stranding& c : cases) {
    SCOPED_TRACE(c.name);
    eng::GameObject* wreck = wreckFirstRival();
    player()->teleport(wreck->position() + c.offset, eng::headingToQuat(c.heading));
    player()->setLinearVelocity({0.f, 0.f, 0.f});
    frames(30);
    const float t = secondsToGetFree(wreck, c.keys);
    EXPECT_GE(t, 0.f) << "still on the wreck after 6 s";
    EXPECT_LT(t, 3.5f);
  }
}

// Nose against its flank with a rival shoving from behind: pressing on, the
// player crushes it and drives out over it; a truck that only stands beside
// it, or pushes past it, leaves it whole.
TEST_F(WreckTrapTest, AWreckGivesWayToATruckWedgedAgainstItAndOnlyThen) {
  eng::GameObject* wreck = wreckFirstRival();
  auto* crush = wreck->getComponent<gameplay::WreckCrush>();
  ASSERT_NE(crush, nullptr);
  const eng::Vec3 w = wreck->position();
  // Parked against its flank, nothing held.
  player()->teleport({w.x, rideHeight, w.z - 3.3f}, eng::headingToQuat(0.f));
  frames(10);
  seconds(3.f);
  EXPECT_FALSE(crush->crushed()) << "a truck standing beside it leaves it be";

  // The second rival drives into the player's tail.
  eng::GameObject* pusher = gc().AiCars[1].get();
  if (auto* ai = pusher->getComponent<eng::AIDriver>()) ai->setEnabled(false);
  auto* pushDrive = pusher->getComponent<eng::TruckController>();
  pusher->getComponent<eng::RigidBody>()->teleport({w.x, rideHeight, w.z - 10.f}, eng::headingToQuat(0.f));
  pushDrive->control = true;
  for (int f = 0; f < 90; ++f) {
    pushDrive->setInputs(1.f, 0.f);
    frames(1);
  }
  EXPECT_FALSE(crush->crushed()) << "shoved against it without driving, the player has not asked to get past";

  float freeAt = -1.f;
  eng::Input::of(e()).keyDown("up");
  for (int f = 0; f < 240 && freeAt < 0.f; ++f) {
    pushDrive->setInputs(1.f, 0.f);
    frames(1);
    if (gc().playerCarObj->position().z > w.z + 4.f) freeAt = float(f) / 60.f;
  }
  EXPECT_TRUE(crush->crushed());
  EXPECT_GE(freeAt, 0.f) << "the player drove out over it";
  EXPECT_LT(freeAt, 3.f);

  // What is left is a low slab, its other boxes gone, its body folded down.
  const float floor = w.y - crush->restHeight;
  for (auto* box : wreck->getComponentsInChildren<eng::BoxCollider>()) {
    const float top = box->gameObject()->position().y + box->size().y * 0.5f;
    EXPECT_LT(top - floor, crush->crushedHeight + 0.05f) << box->gameObject()->name();
  }
  bool flattened = false;
  for (auto* mr : wreck->getComponentsInChildren<eng::render::MeshRenderer>())
    flattened = flattened || mr->gameObject()->lossyScale().y < 0.3f;
  EXPECT_TRUE(flattened);
}

}  // namespace
}  // namespace arena_test

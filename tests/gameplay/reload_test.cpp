// Restarting the arena frees every collider and builds new ones in the same
// frame. The physics world must forget the old static boxes at once: a new
// collider made at a freed address must never inherit an old box.
#include <gtest/gtest.h>

#include <map>

#include "engine/physics/physics.h"
#include "tests/gameplay/arena_fixture.h"

namespace arena_test {
namespace {

using eng::BoxCollider;
using eng::GameObject;

bool underABody(GameObject* o) {
  for (; o; o = o->parent())
    if (o->getComponent<eng::RigidBody>()) return true;
  return false;
}

struct ArenaReload : ArenaFixture {
  // Every box the physics world holds belongs to a live static collider and has
  // its size; with `complete`, every static collider of the scene has its box.
  void expectStaticShapesMatchTheScene(bool complete, const std::string& when) {
    std::map<GameObject*, BoxCollider*> colliders;
    for (auto* c : e().findObjectsOfType<BoxCollider>())
      if (!underABody(c->gameObject())) colliders[c->gameObject()] = c;
    auto shapes = eng::PhysicsWorld::of(e()).staticShapes();
    for (const auto& s : shapes) {
      ASSERT_TRUE(s.collider.alive()) << when << ": a static box outlives its collider";
      auto it = colliders.find(s.collider.get());
      ASSERT_NE(it, colliders.end()) << when << ": a static box for " << s.collider->name() << ", not a collider";
      eng::Vec3 want = glm::max(it->second->size() * glm::abs(s.collider->lossyScale()) * 0.5f, eng::Vec3(0.05f));
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(s.halfExtents[k], want[k], 1e-3f) << when << ": box of " << s.collider->name() << " axis " << k;
      eng::Vec3 at = s.collider->transformPoint(it->second->centre());
      EXPECT_LT(glm::length(s.centre - at), 1e-3f) << when << ": box of " << s.collider->name() << " misplaced";
    }
    if (complete) {
      EXPECT_EQ(shapes.size(), colliders.size()) << when;
    }
  }
};

TEST_F(ArenaReload, RestartLeavesEveryStaticBoxWithItsOwnColliderAndTheTruckOnTheFloor) {
  startArena(3);
  expectStaticShapesMatchTheScene(true, "first build");
  for (int round = 0; round < 12; ++round) {
    const std::string when = "restart " + std::to_string(round + 1);
    playFromBriefing();
    frames(3);
    gc().OnClickRestart();
    frames(1);  // the reload happens at the end of this frame
    ASSERT_EQ(e().currentScene(), 1);
    // Between frames, before any flush has rebuilt the world.
    expectStaticShapesMatchTheScene(false, when + ", before the next step");
    frames(1);
    expectStaticShapesMatchTheScene(true, when);
    setupTime = e().time().time;
    // The truck settles on the floor instead of falling through it.
    runUntil(3.0);
    EXPECT_GT(gc().playerCarObj->position().y, -0.5f) << when;
  }
}

}  // namespace
}  // namespace arena_test

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/vehicle/vehicle.h"
#include "tests/support/fixtures.h"

using namespace eng;
using testing_support::EngineFixture;

namespace {

struct AiArena : EngineFixture {
  AiArena() {
    auto* f = e().createObject("Floor");
    f->setPosition({0, -0.5f, 0});
    f->addComponent<BoxCollider>(Vec3(400, 1, 400));
  }
  GameObject* wall(const Vec3& centre, const Vec3& size) {
    auto* w = e().createObject("Wall");
    w->setPosition(centre);
    w->addComponent<BoxCollider>(size);
    return w;
  }
  // A marker with no body: something to drive at.
  GameObject* marker(const std::string& tag, const Vec3& pos) {
    auto* m = e().createObject("Marker");
    m->setTag(tag);
    m->setPosition(pos);
    return m;
  }
  GameObject* aiTruck(const std::string& name, const Vec3& pos, float heading = 0.f) {
    GameObject* t = buildTruck(e(), name);
    t->setPositionAndRotation(pos, headingToQuat(heading));
    t->addComponent<AIDriver>();
    return t;
  }
  static AIDriver* ai(GameObject* t) { return t->getComponent<AIDriver>(); }
  static float flatDistance(GameObject* a, GameObject* b) {
    Vec3 d = a->position() - b->position();
    return std::sqrt(d.x * d.x + d.z * d.z);
  }
};

struct AiDriverTest : ::testing::Test, AiArena {};

TEST_F(AiDriverTest, HuntsTheTaggedTargetEvenBehindIt) {
  auto* target = marker("Player", {25, 0, -30});
  marker("Untagged", {0, 0, 20});  // straight ahead, but not what it hunts
  auto* t = aiTruck("Enemy", {0, 1.8f, 0});
  float closest = 1e9f;
  for (int i = 0; i < 60 * 10; ++i) {
    frames(1);
    closest = std::min(closest, flatDistance(t, target));
  }
  EXPECT_EQ(ai(t)->target.get(), target);
  EXPECT_LT(closest, 4.f);
  EXPECT_GT(t->up().y, 0.8f);
}

TEST_F(AiDriverTest, DoesNothingWithoutControl) {
  marker("Player", {0, 0, 30});
  auto* t = aiTruck("Enemy", {0, 1.8f, 0});
  t->getComponent<TruckController>()->control = false;
  seconds(3.f);
  EXPECT_LT(std::fabs(t->position().z), 0.05f);
  EXPECT_EQ(ai(t)->mode(), AIDriver::Mode::Idle);
  t->getComponent<TruckController>()->control = true;
  seconds(3.f);
  EXPECT_GT(t->position().z, 5.f);
}

TEST_F(AiDriverTest, BacksOffWhenStuckAgainstAWallAndGetsRoundIt) {
  // The target is beyond a wall, the straight way to it runs into the wall near its end.
  auto* target = marker("Player", {30, 0, 40});
  wall({-5, 2, 10}, {30, 4, 1});
  auto* t = aiTruck("Enemy", {0, 1.8f, 0});
  bool backedAway = false;
  float closest = 1e9f;
  for (int i = 0; i < 60 * 30; ++i) {
    frames(1);
    if (ai(t)->mode() == AIDriver::Mode::Reverse && t->getComponent<TruckController>()->forwardSpeed() < -1.f)
      backedAway = true;
    closest = std::min(closest, flatDistance(t, target));
  }
  EXPECT_TRUE(backedAway);
  EXPECT_GE(ai(t)->recoveries(), 1);
  EXPECT_LT(closest, 5.f);
}

TEST_F(AiDriverTest, PluggableTargetingFollowsTheNextWhenOneGoes) {
  // The autoplay way: the nearest live opponent, chosen again every half second.
  auto* near = marker("Enemy", {0, 0, 15});
  auto* far = marker("Enemy", {-40, 0, 0});
  auto* t = aiTruck("Player", {0, 1.8f, 0});
  auto* d = ai(t);
  d->retargetInterval = 0.5f;
  d->chooseTarget = [](AIDriver& self) {
    return AIDriver::nearestTagged(self.engine(), self.object().position(), "Enemy", &self.object());
  };
  frames(2);
  EXPECT_EQ(d->target.get(), near);
  e().destroy(near);
  seconds(1.f);
  EXPECT_EQ(d->target.get(), far);
}

// Two trucks hunting each other: a crash, recoveries, more crashes.
std::vector<float> duel() {
  AiArena a;
  auto* x = a.aiTruck("X", {-12, 1.8f, 0}, 90.f);
  auto* y = a.aiTruck("Y", {12, 1.8f, 3}, 270.f);
  AiArena::ai(x)->target = Ref<GameObject>(y);
  AiArena::ai(y)->target = Ref<GameObject>(x);
  a.seconds(12.f);
  std::vector<float> out;
  for (auto* t : {x, y}) {
    Vec3 p = t->position();
    Quat q = t->rotation();
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  out.push_back(float(AiArena::ai(x)->recoveries() + AiArena::ai(y)->recoveries()));
  return out;
}

// After touching its target the driver backs away for regroupTime, then charges again.
TEST_F(AiDriverTest, RegroupsAfterTouchingItsTarget) {
  GameObject* parked = buildTruck(e(), "Parked");
  parked->setTag("Player");
  parked->setPosition({0, 1.8f, 25});
  parked->getComponent<TruckController>()->control = false;
  auto* t = aiTruck("Enemy", {0, 1.8f, 0});
  ai(t)->regroupTime = 2.f;
  ai(t)->regroupThrottle = -0.6f;
  int step = 0;
  while (ai(t)->mode() != AIDriver::Mode::Regroup && step++ < 60 * 10) frames(1);
  ASSERT_EQ(ai(t)->mode(), AIDriver::Mode::Regroup) << "never touched the parked truck";
  seconds(1.f);
  const float early = flatDistance(t, parked);
  seconds(0.9f);
  EXPECT_EQ(ai(t)->mode(), AIDriver::Mode::Regroup);
  EXPECT_EQ(t->getComponent<TruckController>()->throttle(), -0.6f);
  EXPECT_GT(flatDistance(t, parked), early + 0.5f);  // backing away instead of pushing on
  seconds(0.2f);
  EXPECT_EQ(ai(t)->mode(), AIDriver::Mode::Hunt);
  EXPECT_EQ(t->getComponent<TruckController>()->throttle(), 1.f);
}

// Two team-mates on one target: the one further back holds back while the other
// is nearer and it is within waitTurnDistance; the leader never holds back.
TEST_F(AiDriverTest, TakesTurnsWithANearerTeamMate) {
  marker("Player", {0, 0, 60});
  auto* lead = aiTruck("Lead", {0, 1.8f, 20});
  auto* back = aiTruck("Back", {8, 1.8f, 0});
  lead->setTag("Enemy");
  back->setTag("Enemy");
  for (auto* t : {lead, back}) {
    ai(t)->waitTurnDistance = 50.f;
    ai(t)->waitThrottle = 0.2f;
  }
  frames(2);
  // 60 m off: too far to wait.
  EXPECT_EQ(back->getComponent<TruckController>()->throttle(), 1.f);
  float backMin = 1.f, leadMin = 1.f;
  for (int i = 0; i < 60 * 4; ++i) {
    frames(1);
    backMin = std::min(backMin, back->getComponent<TruckController>()->throttle());
    leadMin = std::min(leadMin, lead->getComponent<TruckController>()->throttle());
  }
  EXPECT_EQ(backMin, 0.2f);
  EXPECT_EQ(leadMin, 1.f);
  // Once the leader is gone the other one charges.
  lead->setActive(false);
  frames(2);
  EXPECT_EQ(back->getComponent<TruckController>()->throttle(), 1.f);
}

TEST(AiDriverDeterminism, TwoIdenticalRunsGiveIdenticalPoses) {
  auto first = duel();
  auto second = duel();
  EXPECT_EQ(first, second);
  EXPECT_GE(first.back(), 1.f);  // they did crash into each other and back off
}

}  // namespace

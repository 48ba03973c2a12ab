/*
 * Drives simulated trucks over a flat floor and judges them by pose, speed and wheel contacts
 * after set spans of simulated time. The usual order is to place a truck a little above the floor,
 * let it settle, give input through its controller and then advance the engine. The thruster tests
 * make their own engines, so that runs with different settings start alike. Where physics decides
 * the outcome the limits are loose; where a clamp or a counter decides it they are exact.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.h"
#include "engine/vehicle/vehicle.h"
#include "tests/support/fixtures.h"

using namespace eng;
using testing_support::EngineFixture;

namespace {

struct Arena : EngineFixture {
  Arena() {
    auto* f = e().createObject("Floor");
    // A box 1 high centred on -0.5 has its top at y = 0, so heights in these tests read directly
    // as heights above the floor.
    f->setPosition({0, -0.5f, 0});
    f->addComponent<BoxCollider>(Vec3(1000, 1, 1000));
  }
  GameObject* truck(const std::string& name, const Vec3& pos, float heading = 0.f) {
    GameObject* t = buildTruck(e(), name);
    t->setPositionAndRotation(pos, headingToQuat(heading));
    return t;
  }
  static TruckController* ctl(GameObject* t) { return t->getComponent<TruckController>(); }
  static RigidBody* body(GameObject* t) { return t->getComponent<RigidBody>(); }
};

// Arena is kept apart from the gtest base so that speedAfterASecond can make plain Arena objects
// of its own, outside any test fixture.
struct TruckTest : ::testing::Test, Arena {};

TEST_F(TruckTest, SettlesLevelOnFourWheels) {
  auto* t = truck("Truck", {0, 2.2f, 0});
  seconds(3.f);
  auto* c = ctl(t);
  ASSERT_EQ(c->wheelCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(c->wheelOnGround(i)) << i;
  EXPECT_GT(t->up().y, 0.999f);
  EXPECT_LT(body(t)->speed(), 0.05f);
  // Standing on its wheels: the body box stays well clear of the floor.
  float bodyBottom = t->position().y + 0.3f - 0.6f;
  // The box's underside lies 0.3 below the truck's origin (0.3 up to its centre, 0.6 down again),
  // so this asks for an origin higher than 1.1.
  EXPECT_GT(bodyBottom, 0.8f);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(c->wheelPosition(i).y, 0.8f, 0.1f) << i;
}

TEST_F(TruckTest, ThrottleDrivesForwardPastDamageSpeedAndStaysBelowTop) {
  auto* t = truck("Truck", {0, 1.8f, 0});
  seconds(1.f);
  ctl(t)->setThrottle(1.f);
  seconds(2.f);
  EXPECT_GT(ctl(t)->forwardSpeed(), 6.f);
  EXPECT_GT(t->position().z, 5.f);
  EXPECT_NEAR(t->position().x, 0.f, 0.2f);
  seconds(10.f);
  EXPECT_GT(ctl(t)->forwardSpeed(), 0.8f * ctl(t)->topSpeed);
  EXPECT_LT(ctl(t)->speed(), ctl(t)->topSpeed + 0.5f);
  EXPECT_GT(t->up().y, 0.99f);
}

TEST_F(TruckTest, PositiveSteerTurnsRightAndTheTruckStaysUpright) {
  auto* t = truck("Truck", {0, 1.8f, 0});
  seconds(1.f);
  ctl(t)->setInputs(1.f, 1.f);
  seconds(2.f);
  float h = t->heading();
  EXPECT_GT(h, 20.f);
  EXPECT_LT(h, 180.f);
  EXPECT_GT(t->position().x, 0.5f);
  // Full lock at full throttle for a long while: circles, never rolls over.
  float lowestUp = 1.f;
  for (int i = 0; i < 600; ++i) {
    frames(1);
    // Keeps the worst tilt of the whole run; a look at the last frame alone would miss a truck
    // that tipped and came back.
    lowestUp = std::min(lowestUp, t->up().y);
  }
  EXPECT_GT(lowestUp, 0.8f);
}

TEST_F(TruckTest, ARamInTheSideDoesNotRollEitherTruckOver) {
  auto* rammer = truck("Rammer", {0, 1.8f, -60});
  // A heading of 90 turns this truck to face +x, so its side is towards the rammer, which comes up
  // along +z from 60 away.
  auto* struck = truck("Struck", {0, 1.8f, 0}, 90.f);
  seconds(1.f);
  ctl(rammer)->setThrottle(1.f);
  float lowest = 1.f;
  for (int i = 0; i < 60 * 8; ++i) {
    frames(1);
    lowest = std::min({lowest, rammer->up().y, struck->up().y});
  }
  EXPECT_GT(struck->position().z, 1.5f);  // it was hit and shoved
  EXPECT_GT(lowest, 0.35f);  // tilted, at worst, and back on its wheels by itself
  EXPECT_GT(struck->up().y, 0.95f);
  EXPECT_GT(rammer->up().y, 0.95f);
  // With no automatic righting counted, the upright poses above must come from the trucks' own
  // motion and not from being put back.
  EXPECT_EQ(ctl(struck)->autoRights() + ctl(rammer)->autoRights(), 0);
}

TEST_F(TruckTest, ATruckLeftOnItsRoofIsPutBackOnItsWheels) {
  auto* t = truck("Truck", {5, 1.5f, 5});
  // The right-hand rotation applies first: half a turn about the forward axis, then the heading.
  // Rolling about forward leaves forward where it was, so the heading is still 30 when the truck
  // has been righted.
  t->setRotation(headingToQuat(30) * glm::angleAxis(glm::radians(180.f), kForward));
  seconds(2.f);
  ASSERT_LT(t->up().y, -0.5f);  // lying on its roof
  // Two seconds in, the truck must still be lying there; by five seconds it must have been righted
  // exactly once. The wait before righting therefore has to end between those two checks.
  EXPECT_EQ(ctl(t)->autoRights(), 0);
  seconds(3.f);
  EXPECT_EQ(ctl(t)->autoRights(), 1);
  EXPECT_GT(t->up().y, 0.99f);
  EXPECT_NEAR(t->heading(), 30.f, 1.f);
  EXPECT_NEAR(t->position().x, 5.f, 1.f);
  EXPECT_NEAR(t->position().z, 5.f, 1.f);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ctl(t)->wheelOnGround(i)) << i;
}

TEST_F(TruckTest, ReverseThrottleBacksUp) {
  auto* t = truck("Truck", {0, 1.8f, 0});
  seconds(1.f);
  ctl(t)->setThrottle(-1.f);
  seconds(2.f);
  EXPECT_LT(ctl(t)->forwardSpeed(), -3.f);
  EXPECT_LT(t->position().z, -2.f);
  EXPECT_GT(ctl(t)->forwardSpeed(), -ctl(t)->reverseTopSpeed - 0.5f);
}

TEST_F(TruckTest, ControlOffGivesNoDriveAndBrakesAMovingTruck) {
  auto* t = truck("Truck", {0, 1.8f, 0});
  ctl(t)->control = false;
  seconds(1.f);
  Vec3 start = t->position();
  ctl(t)->setInputs(1.f, 1.f);
  seconds(3.f);
  EXPECT_LT(glm::length(t->position() - start), 0.05f);
  EXPECT_GT(t->forward().z, 0.9999f);
  EXPECT_EQ(ctl(t)->throttleApplied(), 0.f);

  ctl(t)->control = true;
  // The inputs set while control was off are still held, so steering is zeroed and the throttle of
  // 1 is left to drive the truck straight ahead.
  ctl(t)->setSteer(0.f);
  seconds(3.f);
  ASSERT_GT(ctl(t)->speed(), 10.f);
  ctl(t)->control = false;  // throttle still held
  seconds(3.f);
  EXPECT_LT(ctl(t)->speed(), 0.3f);
}

TEST_F(TruckTest, ThrottlePedalRisesAndFallsAtItsSensitivityAndDrivesTheTruck) {
  auto* ui = e().createObject("Gas");
  auto* pedal = ui->addComponent<ThrottlePedal>();
  pedal->sensitivity = 2.f;
  pedal->axis = std::string(kThrottleAxis);
  auto* t = truck("Truck", {0, 1.8f, 0});
  // Nothing here calls setThrottle: the throttle can reach the truck only from the pedal, through
  // the named axis that playerInput makes the controller read.
  ctl(t)->playerInput = true;
  seconds(1.f);
  pedal->setPressed(true);
  seconds(0.25f);
  // A sensitivity of 2 per second over 0.25 s gives 0.5.
  EXPECT_NEAR(pedal->value(), 0.5f, 0.02f);
  seconds(0.5f);
  // Another 0.5 s would bring the value to 1.5, so this checks that it is held at 1. On release
  // the same sum runs down: 0.5 after a quarter second, then held at 0 instead of going to -0.5.
  EXPECT_FLOAT_EQ(pedal->value(), 1.f);
  seconds(1.5f);
  EXPECT_GT(ctl(t)->forwardSpeed(), 5.f);
  EXPECT_FLOAT_EQ(ctl(t)->throttleApplied(), 1.f);
  pedal->setPressed(false);
  seconds(0.25f);
  EXPECT_NEAR(pedal->value(), 0.5f, 0.02f);
  seconds(0.5f);
  EXPECT_EQ(pedal->value(), 0.f);
  EXPECT_EQ(ctl(t)->throttleApplied(), 0.f);
}

TEST_F(TruckTest, TouchModeIsOneForTheWholeRun) {
  EXPECT_EQ(TruckController::touchMode(), TruckController::kDefaultTouchMode);
  TruckController::setTouchMode(TouchMode::Tilt);
  EngineFixture other;  // another scene, another engine: the same mode
  EXPECT_EQ(TruckController::touchMode(), TouchMode::Tilt);
  // The mode is static and outlives the fixture, so it is put back here; otherwise later tests in
  // the same process would start in Tilt.
  TruckController::setTouchMode(TruckController::kDefaultTouchMode);
}

// ---------------------------------------------------------------- thrusters

struct ThrusterTest : ::testing::Test {};

// Speed after one second of full throttle, with or without two running thrusters.
float speedAfterASecond(bool thrusters) {
  // Each call gets a fresh arena, so the plain and the boosted run differ in nothing but the
  // thrusters.
  Arena a;
  auto* t = a.truck("Truck", {0, 1.8f, 0});
  std::vector<Thruster*> th;
  // One thruster on either side at equal distance, so that their pushes balance and do not turn
  // the truck.
  for (float x : {-0.8f, 0.8f}) {
    auto* o = a.e().createObject("Thruster", t);
    o->setLocalPosition({x, 0.3f, -2.2f});
    th.push_back(o->addComponent<Thruster>());
  }
  a.seconds(1.f);
  Arena::ctl(t)->setThrottle(1.f);
  if (thrusters)
    for (auto* x : th) x->startThruster();
  a.seconds(1.f);
  return Arena::ctl(t)->forwardSpeed();
}

TEST_F(ThrusterTest, RunningThrustersMakeTheTruckFaster) {
  float plain = speedAfterASecond(false);
  float boosted = speedAfterASecond(true);
  // Two thrusters of 10000 N on 1500 kg add about 13 m/s^2 at first.
  EXPECT_GT(boosted, plain + 5.f);
}

TEST_F(ThrusterTest, PushesAlongTheBodyForwardOrItsOwnUpAtItsPosition) {
  struct Case {
    bool atPosition;
    Vec3 thrusterEuler;  // of the thruster object, in the body's frame
    Vec3 wantVelocity;   // after one second, 10000 N on 1000 kg
  } cases[] = {
      {false, {0, 0, 0}, {10, 0, 0}},    // the body faces +x; the thruster's own turn does not matter
      {false, {90, 0, 0}, {10, 0, 0}},
      {true, {0, 0, 0}, {0, 10, 0}},     // its up is the world's up
      {true, {90, 0, 0}, {10, 0, 0}},    // pitched down 90: its up is the body's forward
  };
  for (auto& c : cases) {
    EngineFixture fx;
    // Without gravity, and with no floor in this scene, the velocity measured at the end comes
    // from the thruster alone.
    PhysicsWorld::of(fx.e()).setGravity({0, 0, 0});
    auto* b = fx.e().createObject("Body");
    b->setRotation(headingToQuat(90));
    auto* rb = b->addComponent<RigidBody>();
    rb->setMass(1000.f);
    b->addComponent<BoxCollider>(Vec3(1));
    // The thruster stays at the body's origin, so a push applied at its position still goes
    // through the middle of the box and does not set it spinning.
    auto* o = fx.e().createObject("Thruster", b);
    o->setLocalEulerAngles(c.thrusterEuler);
    auto* th = o->addComponent<Thruster>();
    th->applyAtPosition = c.atPosition;
    fx.frames(1);
    th->startThruster();
    fx.seconds(1.f);
    Vec3 v = rb->linearVelocity();
    // All three axes are compared, so a push in the right direction with some sideways drift fails
    // as well.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.wantVelocity[k], 0.3f) << c.atPosition << " axis " << k;
  }
}

TEST_F(ThrusterTest, StartingTwiceOrStoppingTwiceChangesNothingAndEffectsFade) {
  EngineFixture fx;
  PhysicsWorld::of(fx.e()).setGravity({0, 0, 0});
  auto* b = fx.e().createObject("Body");
  auto* rb = b->addComponent<RigidBody>();
  rb->setMass(1000.f);
  b->addComponent<BoxCollider>(Vec3(1));
  auto* th = fx.e().createObject("Thruster", b)->addComponent<Thruster>();
  th->fadeInSeconds = 0.5f;
  th->fadeOutSeconds = 0.5f;
  fx.frames(1);
  th->startThruster();
  fx.seconds(0.25f);
  // A second start must not add a second push. If it did, the speed after the full second would be
  // about 2.5 + 15 = 17.5 instead of 10.
  th->startThruster();  // already running
  // A quarter second into a half-second fade is half intensity, and the repeated start must not
  // set it back.
  EXPECT_NEAR(th->flameIntensity(), 0.5f, 0.05f);
  fx.seconds(0.75f);
  EXPECT_TRUE(th->running());
  EXPECT_NEAR(rb->linearVelocity().z, 10.f, 0.3f);  // one second of push, not more
  EXPECT_FLOAT_EQ(th->flameIntensity(), 1.f);
  EXPECT_FLOAT_EQ(th->soundIntensity(), 1.f);
  th->stopThruster();
  fx.seconds(0.25f);
  th->stopThruster();  // already stopped
  // The fade out is half done after 0.25 s; the repeated stop must neither restart it nor cut it
  // short.
  EXPECT_NEAR(th->soundIntensity(), 0.5f, 0.05f);
  fx.seconds(0.75f);
  EXPECT_FALSE(th->running());
  EXPECT_NEAR(rb->linearVelocity().z, 10.f, 0.3f);  // no push once stopped
  EXPECT_EQ(th->flameIntensity(), 0.f);
  EXPECT_EQ(th->soundIntensity(), 0.f);
}

}  // namespace

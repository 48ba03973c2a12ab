// The boost relays: the player's thrusters follow the `Thruster` axis, the
// start-up checks of both thruster helpers, the throttle relay, and a boost
// that really pushes the truck.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/vehicle/vehicle.h"
#include "gameplay/DriveInputHelper.h"
#include "gameplay/EnemyThrusterHelper.h"
#include "gameplay/MonsterTruckhelper.h"
#include "tests/support/fixtures.h"

using namespace eng;
using gameplay::DriveInputHelper;
using gameplay::EnemyThrusterHelper;
using gameplay::MonsterTruckhelper;
using testing_support::EngineFixture;

namespace {

// Expected once for each empty entry in a helper's thruster array, so two gaps give two of these.
// The tests match the helpers' wording, including the spaces where the literals join.
const char* kArrayError =
    "Thruster array not properly configured. Attach thrusters to the game object and link them to the Thrusters "
    "array.";
// Expected once from a helper whose object has no RigidBody, however many array entries are
// missing.
const char* kBodyError =
    "Spaceship has no rigidbody - the thruster scripts will fail. Add rigidbody component to the spaceship.";

struct NitroRelays : ::testing::Test, EngineFixture {
  NitroRelays() {
    auto* f = e().createObject("Floor");
    f->setPosition({0, -0.5f, 0});
    f->addComponent<BoxCollider>(Vec3(400, 1, 400));
  }
  // StopTHruster is static and outlives the test. The axis test's last row leaves it true, and
  // without this reset a later test's axis of 1 would start nothing.
  ~NitroRelays() override { MonsterTruckhelper::StopTHruster = false; }

  // A truck with `n` thrusters at its tail, on child objects.
  GameObject* truck(const std::string& name, const Vec3& at, int n, std::vector<Thruster*>* out = nullptr) {
    GameObject* t = buildTruck(e(), name);
    t->setPosition(at);
    // Index 0 sits left of centre and every later one right, so two thrusters push evenly about
    // the centre line. With three, the last two share a spot, which does not matter where only
    // running() is checked. The thrusters are not linked to a helper here; the caller does that
    // through `out`.
    for (int i = 0; i < n; ++i) {
      GameObject* o = e().createObject("Thruster" + std::to_string(i), t);
      o->setLocalPosition({i == 0 ? -0.6f : 0.6f, 0.3f, -2.2f});
      auto* th = o->addComponent<Thruster>();
      if (out) out->push_back(th);
    }
    return t;
  }
  // Takes effect on the thrusters only at the next step, when the helper reads the axis.
  void axis(float v) { Input::of(e()).setAxis("Thruster", v); }
};

TEST_F(NitroRelays, PlayerThrustersFollowTheSignOfTheAxis) {
  std::vector<Thruster*> th;
  GameObject* t = truck("Player", {0, 1.8f, 0}, 3, &th);
  auto* helper = t->addComponent<MonsterTruckhelper>();
  for (auto* x : th) helper->thrusters.push_back(x);
  // The rows run in order on the same thrusters, each starting from the state the last one left.
  // An axis of 0 expects running in row 3 and stopped in row 6 for that reason alone, so a row
  // cannot be moved or dropped by itself.
  struct Step {
    float axis;
    bool stopFlag;
    bool running;
  } steps[] = {
      {0.f, false, false},    // nothing pressed yet
      {1.f, false, true},     // held: all start
      {0.f, false, true},     // back at 0: they keep running
      {0.4f, false, true},
      {-1.f, false, false},   // released: all stop
      {0.f, false, false},    // 0 keeps them stopped
      {1.f, true, false},     // flag set: a positive axis starts nothing
      {1.f, false, true},
      {1.f, true, true},      // ...but leaves running ones alone
      {-0.01f, true, false},  // and stopping still works
  };
  int i = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << i++ << " axis " << s.axis << " flag " << s.stopFlag);
    axis(s.axis);
    MonsterTruckhelper::StopTHruster = s.stopFlag;
    e().step();
    for (auto* x : th) EXPECT_EQ(x->running(), s.running);
  }
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

TEST_F(NitroRelays, MissingEntriesAreSkippedAfterBeingReportedOnce) {
  std::vector<Thruster*> th;
  GameObject* t = truck("Player", {0, 1.8f, 0}, 2, &th);
  auto* helper = t->addComponent<MonsterTruckhelper>();
  // Each gap comes before a live thruster, so a loop that gave up at the first null would leave
  // th[0] and th[1] untouched.
  helper->thrusters = SceneArray<Ref<Thruster>>{nullptr, th[0], nullptr, th[1]};
  e().step();
  EXPECT_EQ(log.count(kArrayError), 2);
  // Drops the two start-up reports, so the empty log at the end shows that three further steps
  // reported nothing.
  log.clear();
  for (float a : {1.f, -1.f, 1.f}) {
    axis(a);
    e().step();
    EXPECT_EQ(th[0]->running(), a > 0);
    EXPECT_EQ(th[1]->running(), a > 0);
  }
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

TEST_F(NitroRelays, StartUpChecksOfBothHelpersOnlyReport) {
  struct Case {
    bool enemy;
    int missing;
    bool body;
    int arrayErrors, bodyErrors;
  } cases[] = {
      {false, 2, true, 2, 0}, {false, 0, false, 0, 1}, {false, 1, false, 1, 1}, {false, 0, true, 0, 0},
      {true, 2, true, 2, 0},  {true, 0, false, 0, 1},  {true, 1, false, 1, 1},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.enemy ? "opponent" : "player") << " missing " << c.missing << " body "
                                    << c.body);
    log.clear();
    GameObject* o = e().createObject("Truck" + std::to_string(k++));
    if (c.body) o->addComponent<RigidBody>();
    auto* th = e().createObject("T", o)->addComponent<Thruster>();
    // One real thruster plus `missing` nulls: missing 2 makes an array of three with two errors
    // due.
    SceneArray<Ref<Thruster>> arr{th};
    for (int i = 0; i < c.missing; ++i) arr.push_back(nullptr);
    EnemyThrusterHelper* enemy = nullptr;
    if (c.enemy) {
      enemy = o->addComponent<EnemyThrusterHelper>();
      enemy->thrusters = arr;
    } else {
      o->addComponent<MonsterTruckhelper>()->thrusters = arr;
    }
    // A check repeated every frame would show here: missing 2 would log six errors instead of two.
    frames(3);  // checked at start only
    EXPECT_EQ(log.count(kArrayError), c.arrayErrors);
    EXPECT_EQ(log.count(kBodyError), c.bodyErrors);
    // The total must equal the two expected kinds together, so an error with any other text fails
    // the case too.
    EXPECT_EQ(log.texts(LogLevel::Error).size(), size_t(c.arrayErrors + c.bodyErrors));
    if (enemy) {
      // Nothing here assigns `value`, so this pins its default.
      EXPECT_EQ(enemy->value, 1000);
      EXPECT_EQ(enemy->_cacheRigidbody.alive(), c.body);
    }
    e().destroy(o);
  }
}

TEST_F(NitroRelays, OpponentThrustersIgnoreTheIntroAxis) {
  std::vector<Thruster*> th;
  GameObject* t = truck("Enemy0", {0, 1.8f, 0}, 2, &th);
  auto* helper = t->addComponent<EnemyThrusterHelper>();
  for (auto* x : th) helper->thrusters.push_back(x);
  for (float a : {1.f, -1.f, 1.f}) {
    // Both axes get the value that would start a player's thrusters, so a helper listening to
    // either one would fail at the first pass.
    Input::of(e()).setAxis("ThrusterAI", a);
    axis(a);  // nor the player's axis
    frames(2);
    for (auto* x : th) EXPECT_FALSE(x->running());
  }
}

TEST_F(NitroRelays, ThrottleRelayPressesAndReleasesThePedal) {
  auto* pedalObj = e().createObject("GasPedal");
  auto* pedal = pedalObj->addComponent<ThrottlePedal>();
  auto* relayObj = e().createObject("GasButton");
  auto* relay = relayObj->addComponent<DriveInputHelper>();
  relay->gasBtn = pedal;
  e().step();
  relay->OnPress();
  relay->OnPress();  // twice is once
  EXPECT_TRUE(pedal->pressed());
  // pressed() changes at once, but value() is compared only after a second of stepping, when it
  // has reached its end.
  seconds(1.f);
  EXPECT_FLOAT_EQ(pedal->value(), 1.f);
  relay->onRelease();
  EXPECT_FALSE(pedal->pressed());
  seconds(1.f);
  EXPECT_FLOAT_EQ(pedal->value(), 0.f);
  // The button bindings reach the same handlers by name.
  relayObj->sendMessage("OnPress");
  EXPECT_TRUE(pedal->pressed());
  relayObj->sendMessage("onRelease");
  EXPECT_FALSE(pedal->pressed());
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
  // Without a pedal the handler stops at the missing reference, as any handler does.
  relay->gasBtn = nullptr;
  // Must stay after the empty-log check above, because this call is meant to leave a
  // MissingReference in the log.
  relayObj->sendMessage("OnPress");
  EXPECT_TRUE(log.containsSubstring("MissingReference"));
}

TEST_F(NitroRelays, RunningThrustersMakeTheTruckFaster) {
  std::vector<Thruster*> th;
  // The trucks start level in z and 20 units apart in x, so they keep clear of each other and
  // their z positions can be compared directly.
  GameObject* boosted = truck("Boosted", {-10, 1.8f, 0}, 2, &th);
  auto* helper = boosted->addComponent<MonsterTruckhelper>();
  for (auto* x : th) helper->thrusters.push_back(x);
  GameObject* plain = truck("Plain", {10, 1.8f, 0}, 2);  // same truck, its thrusters never started
  seconds(1.f);  // settle on the wheels
  // Both get the same throttle, and only the boosted truck has a helper to read the axis, so the
  // thrusters account for the difference in speed.
  for (auto* t : {boosted, plain}) t->getComponent<TruckController>()->setThrottle(1.f);
  axis(1.f);
  seconds(1.f);
  float vb = boosted->getComponent<TruckController>()->forwardSpeed();
  float vp = plain->getComponent<TruckController>()->forwardSpeed();
  EXPECT_GT(vb, vp + 3.f) << "boosted " << vb << " plain " << vp;
  EXPECT_GT(boosted->position().z, plain->position().z + 1.f);
  // Released: the push ends, so the gap stops growing faster than the drive allows.
  axis(-1.f);
  e().step();
  for (auto* x : th) EXPECT_FALSE(x->running());
}

}  // namespace

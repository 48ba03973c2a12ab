// The three designer behaviours: timed removal, kept-hidden objects, facing a target.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/particles.h"
#include "gameplay/HideObj.h"
#include "gameplay/destroyaftersec.h"
#include "gameplay/lookattarget.h"
#include "tests/support/fixtures.h"

using namespace eng;
using gameplay::destroyaftersec;
using gameplay::HideObj;
using gameplay::lookattarget;
using testing_support::EngineFixture;

namespace {

struct Counter : Behaviour {
  int updates = 0, starts = 0;
  void start() override { ++starts; }
  void update() override { ++updates; }
};

struct SmallBehaviours : ::testing::Test, EngineFixture {
  // Looked at, so the facing behaviours turn what they hold (see UnwatchedHudPictures).
  SmallBehaviours() { eng::fx::FxSystem::of(e()).setInspected(true); }
  // Steps frames until the object is gone; returns the wall-clock seconds that took
  // (or a negative number when it outlived `limit`).
  double secondsUntilGone(Ref<GameObject> o, double limit) {
    double from = e().time().unscaledTime;
    while (o.alive()) {
      if (e().time().unscaledTime - from > limit) return -1;
      e().step();
    }
    return e().time().unscaledTime - from;
  }
};

TEST_F(SmallBehaviours, TimedRemovalCountsGameTimeOnly) {
  struct Case {
    float time;
    float pauseAt;     // game seconds after start when the pause begins
    float pauseFor;    // wall seconds at time scale 0
    double wallClock;  // expected seconds from start to removal
  } cases[] = {
      {5.0f, 0.f, 0.f, 5.0},    // the default
      {5.0f, 2.f, 10.f, 15.0},  // a 10 s pause in between
      {1.5f, 0.f, 0.f, 1.5},
      {0.0f, 0.f, 0.f, 0.0},    // at once: removed at the end of its first frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "time " << c.time << " pause " << c.pauseFor);
    auto* o = e().createObject("Wreck");
    auto* d = o->addComponent<destroyaftersec>();
    d->time = c.time;
    auto* child = e().createObject("Smoke", o);
    Ref<GameObject> ro(o), rchild(child);
    e().step();  // starts here
    double elapsed = 0;
    if (c.pauseFor > 0) {
      e().runSeconds(c.pauseAt);
      e().time().timeScale = 0.f;
      e().runSeconds(c.pauseFor);
      EXPECT_TRUE(ro.alive());
      e().time().timeScale = 1.f;
      elapsed = c.pauseAt + c.pauseFor;
    }
    double rest = ro.alive() ? secondsUntilGone(ro, 60) : 0;
    ASSERT_GE(rest, 0) << "never removed";
    // Removal lands in the frame the delay falls due: within one frame of the mark.
    EXPECT_NEAR(elapsed + rest, c.wallClock, 1.0 / 60 + 1e-6);
    EXPECT_FALSE(rchild.alive());
  }
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

TEST_F(SmallBehaviours, DestroyCalledDirectlyOrByNameRemovesAtTheEndOfThatFrame) {
  for (bool byName : {false, true}) {
    auto* o = e().createObject("Effect");
    auto* d = o->addComponent<destroyaftersec>();
    d->time = 100.f;
    Ref<GameObject> ro(o);
    frames(2);
    if (byName)
      o->sendMessage("destroy");
    else
      d->destroy();
    EXPECT_TRUE(ro.alive());  // until the frame ends
    e().step();
    EXPECT_FALSE(ro.alive());
    frames(10);  // the pending timed call died with it
  }
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

TEST_F(SmallBehaviours, HiddenObjectNeverRunsWhateverSwitchesItOn) {
  auto* o = e().createObject("Hidden");
  o->addComponent<HideObj>();
  auto* u = o->addComponent<Counter>();
  auto* childCounter = e().createObject("Inside", o)->addComponent<Counter>();
  e().step();
  EXPECT_FALSE(o->activeSelf());
  for (int i = 0; i < 3; ++i) {
    o->setActive(true);
    EXPECT_FALSE(o->activeSelf()) << "activation " << i << " was not undone at once";
    e().step();
  }
  // Activated from inside another behaviour's update, too.
  struct Switcher : Behaviour {
    Ref<GameObject> what;
    void update() override { what->setActive(true); }
  };
  e().createObject("Switcher")->addComponent<Switcher>()->what = o;
  frames(5);
  EXPECT_FALSE(o->activeInHierarchy());
  EXPECT_EQ(u->updates + u->starts, 0);
  EXPECT_EQ(childCounter->updates + childCounter->starts, 0);
}

TEST_F(SmallBehaviours, LooksAlongTheTargetDirectionWithWorldUpKept) {
  struct Case {
    Vec3 target;
    float heading;  // expected, degrees
  } cases[] = {
      {{0, 0, 5}, 0.f}, {{5, 0, 0}, 90.f}, {{0, 0, -5}, 180.f}, {{-5, 0, 5}, 315.f},
      {{3, 4, 0}, 90.f},   // above and east: tilts up, heading east
      {{0, -2, -6}, 180.f},
  };
  auto* looker = e().createObject("Bar");
  looker->setPosition({1, 2, 3});
  auto* l = looker->addComponent<lookattarget>();
  auto* t = e().createObject("Cam");
  l->target = t;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "target offset " << c.target.x << "," << c.target.y << "," << c.target.z);
    t->setPosition(looker->position() + c.target);
    e().step();
    Vec3 want = glm::normalize(c.target);
    Vec3 f = looker->forward();
    EXPECT_NEAR(f.x, want.x, 1e-4);
    EXPECT_NEAR(f.y, want.y, 1e-4);
    EXPECT_NEAR(f.z, want.z, 1e-4);
    EXPECT_NEAR(looker->right().y, 0.f, 1e-4);  // no roll
    EXPECT_GT(looker->up().y, 0.f);             // world up stays up
    EXPECT_NEAR(looker->heading(), c.heading, 1e-2);
  }
  // Straight above: looks up, no error, nothing degenerate.
  t->setPosition(looker->position() + Vec3(0, 7, 0));
  e().step();
  EXPECT_NEAR(looker->forward().y, 1.f, 1e-4);
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

TEST_F(SmallBehaviours, TracksToTheLastFrameThenGoesWhenTheTargetIsGone) {
  auto* looker = e().createObject("HealthBar");
  auto* l = looker->addComponent<lookattarget>();
  l->destroy = true;
  auto* t = e().createObject("Truck");
  l->target = t;
  Ref<GameObject> rl(looker), rt(t);
  e().step();
  // The target moves east and is destroyed in the same frame it last moved.
  t->setPosition({9, 0, 0});
  e().destroy(t);
  e().step();  // the target still exists in this frame's updates: tracked, then removed
  EXPECT_FALSE(rt.alive());
  ASSERT_TRUE(rl.alive());
  EXPECT_NEAR(looker->heading(), 90.f, 1e-3);
  e().step();  // first frame without it
  EXPECT_FALSE(rl.alive());
}

TEST_F(SmallBehaviours, NoTargetEitherRemovesAtOnceOrIdlesQuietly) {
  auto* gone = e().createObject("Orphan");
  gone->addComponent<lookattarget>()->destroy = true;
  auto* idle = e().createObject("Idle");
  idle->setEulerAngles({0, 30, 0});
  auto* li = idle->addComponent<lookattarget>();
  auto* t = e().createObject("T");
  t->setPosition({0, 0, -4});
  li->target = t;
  Ref<GameObject> rg(gone), ri(idle);
  e().step();
  EXPECT_FALSE(rg.alive());  // its first frame
  EXPECT_NEAR(idle->heading(), 180.f, 1e-3);
  e().destroy(t);
  frames(5);
  EXPECT_TRUE(ri.alive());
  EXPECT_NEAR(idle->heading(), 180.f, 1e-3);  // keeps the last orientation
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

}  // namespace

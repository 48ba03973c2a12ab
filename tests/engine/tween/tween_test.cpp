/*
 * Runs tweens on real engine objects by stepping frames, then reads positions, scales, rotations
 * and alphas back. A test starts a tween through a free function such as tween::move, may chain
 * options and a completion callback onto what it returns, and then advances time with frames or
 * seconds. The expected numbers rest on 60 frames a second, since 15 frames count as a quarter
 * second, and on linear motion by default. The easing curves are checked separately, without an
 * engine.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/ui.h"
#include "tests/support/fixtures.h"

using namespace eng;
using testing_support::EngineFixture;

namespace {

struct TweenTest : ::testing::Test, EngineFixture {
  GameObject* obj(const char* name = "T") {
    auto* o = e().createObject(name);
    return o;
  }
  // Returns the component rather than its object, because tween::alpha is tested with both.
  ui::Image* overlay(float alpha) {
    auto* img = e().createObject("BlackScreen")->addComponent<ui::Image>();
    img->setColor(ui::kBlack);
    img->setAlpha(alpha);
    return img;
  }
};

TEST_F(TweenTest, MoveReachesTheTargetExactlyAndCompletesOnce) {
  auto* o = obj();
  o->setPosition({0, 0, 0});
  int done = 0;
  tween::move(o, {10, 0, -4}, 0.5f).onComplete([&] { ++done; });
  frames(15);  // a quarter second: halfway, linear
  // 15 of 30 frames is a fraction of 0.5, so x = 10 * 0.5 = 5 and z = -4 * 0.5 = -2. The
  // comparison is loose here because the fraction is summed from frame steps.
  EXPECT_NEAR(o->position().x, 5.f, 1e-3);
  EXPECT_NEAR(o->position().z, -2.f, 1e-3);
  EXPECT_EQ(done, 0);
  frames(15);
  EXPECT_EQ(done, 1);
  // Exact on purpose: the last step must land on the target itself, not on a rounded interpolation
  // near it.
  EXPECT_EQ(o->position(), Vec3(10, 0, -4));
  // Runs well past the end, so a finished tween that fired again would raise the count.
  frames(30);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(tween::isTweening(o));
}

TEST_F(TweenTest, ALaterTweenOfTheSamePropertyTakesOver) {
  // The mission list's pop: shrink every button, then grow them all again at once.
  std::vector<GameObject*> buttons = {obj("B0"), obj("B1"), obj("B2")};
  int shrinkDone = 0, growDone = 0;
  // No frame runs between the two loops, so the shrinks are replaced before they can write a
  // scale.
  for (auto* b : buttons) tween::scale(b, {0, 0, 0}, 0.2f).onComplete([&] { ++shrinkDone; });
  for (auto* b : buttons) tween::scale(b, {1, 1, 1}, 0.2f).onComplete([&] { ++growDone; });
  for (int i = 0; i < 20; ++i) {
    frames(1);
    // The buttons start at scale 1 and grow to 1, so a value other than 1 in some frame would come
    // from a shrink still at work. 20 frames outlast the 12 that 0.2 s takes.
    for (auto* b : buttons) ASSERT_EQ(b->localScale(), Vec3(1, 1, 1)) << "frame " << i;
  }
  // A tween that is taken over ends without calling its onComplete.
  EXPECT_EQ(shrinkDone, 0);
  EXPECT_EQ(growDone, 3);

  // move and moveLocal are one property; scale is another and keeps running.
  auto* o = obj();
  auto first = tween::move(o, {10, 0, 0}, 1.f);
  tween::scale(o, {2, 2, 2}, 1.f);
  frames(6);
  auto second = tween::moveLocal(o, {0, 5, 0}, 0.1f);
  EXPECT_FALSE(first.running());
  // Six frames are 0.1 s of a 1 s move, so x is about 1 here. The check below that it is above 0
  // proves the first tween was really moving before it lost the property.
  float xWhenTakenOver = o->position().x;
  // Longer than the first move's whole second: had it survived, it would have dragged x to 10 by
  // now.
  seconds(1.1f);
  EXPECT_EQ(o->localPosition(), Vec3(0, 5, 0));
  EXPECT_GT(xWhenTakenOver, 0.f);
  EXPECT_EQ(o->localScale(), Vec3(2, 2, 2));
  EXPECT_FALSE(second.running());
}

TEST_F(TweenTest, AlphaIsClampedSoTo255IsOpaqueFromTheFirstFrame) {
  auto* img = overlay(0.f);
  int done = 0;
  // The clamp acts on the value written, not on the target. One of 15 frames towards 255 gives 17,
  // which is stored as 1; clamping the target first would leave the image at about 0.067 after
  // that frame.
  tween::alpha(img->gameObject(), 255.f, 0.25f).onComplete([&] { ++done; });
  frames(1);
  EXPECT_EQ(img->alpha(), 1.f);
  seconds(0.3f);
  EXPECT_EQ(img->alpha(), 1.f);
  EXPECT_EQ(done, 1);

  // The way back is gradual: from 1 to 0 over 0.25 s, 15 frames.
  tween::alpha(img->gameObject(), 0.f, 0.25f);
  frames(1);
  EXPECT_NEAR(img->alpha(), 1.f - 1.f / 15.f, 1e-4);
  frames(14);
  EXPECT_EQ(img->alpha(), 0.f);
}

TEST_F(TweenTest, AlphaOfAnObjectFadesItsGroupFirst) {
  auto* o = obj("Panel");
  auto* img = o->addComponent<ui::Image>();
  auto* group = o->addComponent<ui::Group>();
  auto* label = e().createObject("Label", o)->addComponent<ui::Text>();
  // The object carries both an Image and a Group. The group is faded and the image's own alpha
  // stays at 1, while the child label goes dark through the group.
  tween::alpha(o, 0.f, 0.1f);
  seconds(0.2f);
  EXPECT_EQ(group->alpha(), 0.f);
  EXPECT_EQ(img->alpha(), 1.f);
  EXPECT_EQ(label->effectiveAlpha(), 0.f);

  auto* bare = obj("Bare");
  // With neither a group nor a graphic to fade, the call itself throws instead of failing in a
  // later frame.
  EXPECT_THROW(tween::alpha(bare, 1.f, 0.1f), MissingReference);
  EXPECT_THROW(tween::move(Ref<GameObject>(), Vec3(0), 1.f), MissingReference);
}

TEST_F(TweenTest, ATweenOfADestroyedObjectEndsSilently) {
  auto* o = obj();
  auto* img = overlay(1.f);
  bool completed = false;
  tween::move(o, {5, 5, 5}, 1.f).onComplete([&] { completed = true; });
  tween::alpha(img, 0.f, 1.f).onComplete([&] { completed = true; });
  frames(5);
  e().destroy(o);
  e().destroy(img);  // the component alone; its object lives on
  seconds(2.f);
  EXPECT_FALSE(completed);
  // Shows that both tweens were dropped, not merely kept from calling back.
  EXPECT_EQ(tween::TweenSystem::of(e()).running(), 0u);
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

TEST_F(TweenTest, TweensStandStillAtTimeScaleZeroUnlessToldOtherwise) {
  struct Case {
    bool ignoreTimeScale;
    float expectX;
  } cases[] = {{false, 0.f}, {true, 10.f}};
  for (auto& c : cases) {
    auto* o = obj();
    int done = 0;
    tween::move(o, {10, 0, 0}, 0.5f).ignoreTimeScale(c.ignoreTimeScale).onComplete([&] { ++done; });
    e().time().timeScale = 0.f;
    seconds(1.f);
    EXPECT_EQ(o->position().x, c.expectX) << c.ignoreTimeScale;
    EXPECT_EQ(done, c.ignoreTimeScale ? 1 : 0);
    // Needed twice: the paused tween finishes its 0.5 s in the time below, and the next case
    // starts on a running clock in the same engine.
    e().time().timeScale = 1.f;
    seconds(0.6f);
    EXPECT_EQ(o->position().x, 10.f);
    EXPECT_EQ(done, 1);
  }
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenTheTweenBegins) {
  auto* o = obj();
  tween::moveLocal(o, {10, 0, 0}, 0.5f).delay(0.5f);
  seconds(0.25f);
  EXPECT_EQ(o->localPosition().x, 0.f);
  o->setLocalPosition({4, 0, 0});  // moved by something else during the delay
  // Now 0.75 s in, of which 0.25 s belong to the move: 4 + (10 - 4) * 0.5 = 7. A start read at the
  // call would give 5, far outside the tolerance.
  seconds(0.25f + 0.25f);
  EXPECT_NEAR(o->localPosition().x, 7.f, 0.15f);  // halfway from 4, not from 0
  seconds(0.3f);
  EXPECT_EQ(o->localPosition().x, 10.f);
}

TEST_F(TweenTest, RotationTakesTheShorterWayRoundOnEachAxis) {
  struct Case {
    Vec3 from, to;
    float halfwayHeading;
  } cases[] = {
      {{0, 350, 0}, {0, 10, 0}, 0.f},
      {{0, 10, 0}, {0, 350, 0}, 0.f},
      {{0, 0, 0}, {0, 90, 0}, 45.f},
      {{0, 300, 0}, {0, 100, 0}, 20.f},  // +160 rather than -200
  };
  for (auto& c : cases) {
    auto* o = obj();
    o->setEulerAngles(c.from);
    tween::rotate(o, c.to, 1.f);
    seconds(0.5f);
    float h = o->heading();
    // remainder folds the difference into -180..180, so 359.8 against 0 counts as 0.2 off. In the
    // last case the halfway heading is 300 + 80 = 380, which is the 20 in the table.
    float off = std::fabs(std::remainder(h - c.halfwayHeading, 360.f));
    EXPECT_LT(off, 0.5f) << c.from.y << " -> " << c.to.y << " halfway at " << h;
    seconds(0.6f);
    EXPECT_LT(std::fabs(std::remainder(o->heading() - c.to.y, 360.f)), 1e-3f);
  }
}

TEST_F(TweenTest, TweensGoOnWhileTheirObjectIsInactive) {
  // A page hidden mid-tween still ends with its buttons at their target size.
  auto* page = obj("Panel1");
  auto* button = e().createObject("B", page);
  frames(1);
  tween::scale(button, {0, 0, 0}, 0.2f);
  page->setActive(false);
  seconds(0.3f);
  EXPECT_EQ(button->localScale(), Vec3(0, 0, 0));
}

TEST_F(TweenTest, OnCompleteMayChainANewTweenOfTheSameProperty) {
  auto* o = obj();
  int legs = 0;
  tween::moveLocal(o, {1, 0, 0}, 0.1f).onComplete([&] {
    ++legs;
    // Started from inside the callback of the tween that is just ending, on the same property.
    // Clearing away the finished tween must not take this one with it.
    tween::moveLocal(o, {1, 1, 0}, 0.1f).onComplete([&] { ++legs; });
  });
  seconds(0.5f);
  EXPECT_EQ(legs, 2);
  EXPECT_EQ(o->localPosition(), Vec3(1, 1, 0));
}

TEST(EaseTest, CurvesRunFromZeroToOne) {
  using tween::Ease;
  // The curves are listed by hand, so one added to Ease is tested only once it is added here too.
  for (Ease ease : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                    Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::OutBack}) {
    EXPECT_NEAR(tween::applyEase(ease, 0.f), 0.f, 1e-6) << int(ease);
    EXPECT_NEAR(tween::applyEase(ease, 1.f), 1.f, 1e-6) << int(ease);
  }
  EXPECT_NEAR(tween::applyEase(Ease::InOutQuad, 0.5f), 0.5f, 1e-6);
  EXPECT_LT(tween::applyEase(Ease::InQuad, 0.5f), 0.5f);
  EXPECT_GT(tween::applyEase(Ease::OutBack, 0.8f), 1.f);  // the overshoot is the point
}

}  // namespace

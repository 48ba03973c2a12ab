// Smooth motion: a body shown between its last two physics steps, by how far
// the frame has run towards the next one.
#include <gtest/gtest.h>

#include "engine/core/pose.h"
#include "engine/physics/physics.h"
#include "tests/support/fixtures.h"

namespace {

using eng::Vec3;

struct PoseBlendTest : ::testing::Test, testing_support::EngineFixture {
  eng::RigidBody* body = nullptr;
  eng::GameObject* wheel = nullptr;
  void SetUp() override {
    auto* o = e().createObject("Body");
    o->setPosition({0.f, 50.f, 0.f});
    body = o->addComponent<eng::RigidBody>();
    body->setMass(10.f);
    o->addComponent<eng::BoxCollider>(Vec3(1.f));
    body->setLinearVelocity({4.f, 0.f, 0.f});
    wheel = e().createObject("Wheel", o);
    wheel->setLocalPosition({1.f, -0.5f, 0.f});
    e().awakePending();
  }
};

TEST_F(PoseBlendTest, AtSixtyFramesTheShownBodyMovesEveryFrameBetweenItsTwoSteps) {
  e().runFrames(2, 1.f / 60.f);  // the first step has been taken
  float lastShown = eng::blendedPose(body->object()).position.x;
  int rawStills = 0;
  float lastRaw = body->object().position().x;
  for (int f = 0; f < 60; ++f) {
    e().step(1.f / 60.f);
    eng::Pose from, to, shown = eng::blendedPose(body->object());
    ASSERT_TRUE(body->blendedPose(0.f, from));
    ASSERT_TRUE(body->blendedPose(1.f, to));
    // Between the two steps, at the accumulator's share of the way.
    float alpha = eng::stepBlend(e().time());
    EXPECT_NEAR(shown.position.x, from.position.x + (to.position.x - from.position.x) * alpha, 1e-4f) << f;
    EXPECT_GE(shown.position.x, std::min(from.position.x, to.position.x) - 1e-5f) << f;
    EXPECT_LE(shown.position.x, std::max(from.position.x, to.position.x) + 1e-5f) << f;
    EXPECT_GT(shown.position.x, lastShown) << "the shown body never stands still, frame " << f;
    lastShown = shown.position.x;
    if (body->object().position().x == lastRaw) ++rawStills;
    lastRaw = body->object().position().x;
  }
  // 50 steps a second in 60 frames: the raw pose stands still about one frame in six.
  EXPECT_GE(rawStills, 8);
}

TEST_F(PoseBlendTest, AChildKeepsItsPlaceOnTheBlendedBody) {
  e().runFrames(7, 1.f / 60.f);
  eng::Pose b = eng::blendedPose(body->object()), w = eng::blendedPose(*wheel);
  EXPECT_NEAR(glm::length(w.position - (b.position + b.rotation * Vec3(1.f, -0.5f, 0.f))), 0.f, 1e-4f);
  EXPECT_NE(b.position, body->object().position()) << "the frame falls between steps";
}

TEST_F(PoseBlendTest, ABodyPutSomewhereByCodeIsShownWhereItWasPut) {
  e().runFrames(7, 1.f / 60.f);
  body->teleport({20.f, 5.f, 0.f}, eng::identityQuat());
  EXPECT_EQ(eng::blendedPose(body->object()).position, Vec3(20.f, 5.f, 0.f));
  // After the next step it blends from there, never from where it was before.
  e().step(1.f / 60.f);
  EXPECT_GT(eng::blendedPose(body->object()).position.x, 19.f);
}

}  // namespace

// What an emitter makes while a client draws it: wheel dust from both rear
// wheels in turn, sized by what the truck asks, and carried along in its wake.
#include <gtest/gtest.h>

#include "engine/fx/particles.h"
#include "tests/support/fixtures.h"

namespace {

using eng::Vec3;

struct Emitter : testing::Test, testing_support::EngineFixture {
  eng::GameObject* truck = nullptr;
  eng::fx::ParticleEmitter* dust = nullptr;
  void SetUp() override {
    eng::fx::FxSystem::of(e()).setSimulating(true);
    truck = e().createObject("Truck");
    dust = truck->addComponent<eng::fx::ParticleEmitter>();
    dust->offset = {1.2f, -1.f, -2.f};
    dust->direction = {0.f, 1.f, 0.f};
    dust->spreadDegrees = 0.f;
    dust->speedMin = dust->speedMax = 1.f;
    dust->lifeMin = dust->lifeMax = 5.f;
    dust->rate = 60.f;
    e().awakePending();
  }
};

TEST_F(Emitter, MirroredEmissionTakesTurnsBetweenTheTwoWheels) {
  dust->mirrorX = true;
  frames(10);
  const auto& ps = dust->particles();
  ASSERT_GE(ps.size(), 8u);
  int left = 0, right = 0;
  for (size_t i = 0; i < ps.size(); ++i) {
    bool onRight = ps[i].position.x > 0.f;
    (onRight ? right : left) += 1;
    if (i > 0) {
      EXPECT_NE(onRight, ps[i - 1].position.x > 0.f) << "one wheel then the other, at " << i;
    }
    EXPECT_NEAR(std::abs(ps[i].position.x), 1.2f, 1e-4f);
  }
  EXPECT_LE(std::abs(left - right), 1);
}

TEST_F(Emitter, SizeScaleAndTheEmittersOwnMotionShapeWhatItMakes) {
  dust->sizeScale = 2.f;
  dust->inheritVelocity = 0.5f;
  // The truck drives north at 10 m/s.
  for (int i = 0; i < 30; ++i) {
    truck->setPosition(truck->position() + Vec3(0.f, 0.f, 10.f / 60.f));
    frames(1);
  }
  const auto& ps = dust->particles();
  ASSERT_GE(ps.size(), 20u);
  for (size_t i = 1; i < ps.size(); ++i) {
    EXPECT_GE(ps[i].size, 2.f * 0.7f - 1e-4f);
    EXPECT_NEAR(ps[i].velocity.z, 5.f, 0.05f) << "half the truck's speed, at " << i;
    EXPECT_NEAR(ps[i].velocity.y, 1.f, 1e-4f) << "and its own";
  }
  // A jump (a respawn) is no motion to carry.
  truck->setPosition(truck->position() + Vec3(0.f, 0.f, 300.f));
  dust->clear();
  frames(1);
  ASSERT_FALSE(ps.empty());
  EXPECT_NEAR(ps.back().velocity.z, 0.f, 1e-4f);
}

}  // namespace

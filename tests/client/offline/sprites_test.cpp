// The effects' soft sprites as the renderer is handed them: quads square to
// the eye, far ones first, jets drawn out along their axis as the eye sees
// them, puffs lit from the sun's side, and a falloff with no hard edge.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "client/particles_view.h"
#include "client/sprites.h"
#include "engine/render/draw_list.h"

namespace {

using client::Sprite;
using client::SpriteBatch;
using client::SpriteVertex;
using eng::Vec3;

// An eye at the origin looking north (+z), as the chase camera does.
const Vec3 kEye{0.f, 0.f, 0.f}, kRight{1.f, 0.f, 0.f}, kUp{0.f, 1.f, 0.f};

Vec3 pos(const SpriteVertex& v) { return {v.x, v.y, v.z}; }

// The extent of sprite `i`'s quad along a world direction.
float extent(const std::vector<SpriteVertex>& v, size_t i, const Vec3& along) {
  float lo = 1e9f, hi = -1e9f;
  for (size_t k = i * 6; k < i * 6 + 6; ++k) {
    float d = glm::dot(pos(v[k]), along);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  return hi - lo;
}

std::vector<SpriteVertex> build(const SpriteBatch& b, client::SpriteLight light = {}) {
  std::vector<SpriteVertex> v;
  b.build(kEye, kRight, kUp, light, v);
  return v;
}

TEST(Sprites, RoundOnesFaceTheEyeAndTheFarthestComeFirst) {
  SpriteBatch b;
  for (float z : {5.f, 20.f, 10.f}) {
    Sprite s;
    s.centre = {1.f, 0.5f, z};
    s.radius = 0.5f;
    s.colour = {1.f, 1.f, 1.f, z / 20.f};  // tells them apart
    b.add(s);
  }
  auto v = build(b);
  ASSERT_EQ(v.size(), 18u);
  const float order[] = {1.f, 0.5f, 0.25f};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(v[i * 6].a, order[i]) << "far to near";
    // Square to the view's forward: every corner at the sprite's depth, a radius each way.
    for (size_t k = i * 6; k < i * 6 + 6; ++k) EXPECT_FLOAT_EQ(v[k].z, v[i * 6].z);
    EXPECT_NEAR(extent(v, i, kRight), 1.f, 1e-5f);
    EXPECT_NEAR(extent(v, i, kUp), 1.f, 1e-5f);
  }
}

// A jet pointing away from the eye (the truck's flames seen from the chase
// camera) is a round glow; seen from the side it is drawn out.
TEST(Sprites, AJetIsLongSeenFromTheSideAndRoundEndOn) {
  auto jet = [](Vec3 axis) {
    SpriteBatch b;
    Sprite s;
    s.centre = {0.f, 0.f, 10.f};
    s.radius = 0.2f;
    s.axis = axis;
    s.halfLength = 1.f;
    b.add(s);
    return build(b);
  };
  auto side = jet(kRight), endOn = jet({0.f, 0.f, 1.f});
  EXPECT_NEAR(extent(side, 0, kRight), 2.4f, 1e-4f);
  EXPECT_NEAR(extent(side, 0, kUp), 0.4f, 1e-4f);
  EXPECT_NEAR(extent(endOn, 0, kRight), 0.4f, 1e-4f);
  EXPECT_NEAR(extent(endOn, 0, kUp), 0.4f, 1e-4f);
}

TEST(Sprites, APuffIsBrighterOnTheSunsSideAndAGlowIsNotLit) {
  client::SpriteLight light;
  light.sunDirection = glm::normalize(Vec3(-1.f, -1.f, 0.f));  // from the upper right
  light.sunColour = Vec3(1.f);
  light.ambient = Vec3(0.3f);
  SpriteBatch b;
  Sprite puff;
  puff.centre = {0.f, 0.f, 10.f};
  puff.radius = 1.f;
  puff.colour = {0.5f, 0.5f, 0.5f, 1.f};
  puff.lit = true;
  b.add(puff);
  auto v = build(b, light);
  float sunSide = 0.f, shadeSide = 0.f;
  for (size_t k = 0; k < 6; ++k) (v[k].x > 0.f ? sunSide : shadeSide) += v[k].r;
  EXPECT_GT(sunSide, shadeSide * 1.3f);

  Sprite glow = puff;
  glow.lit = false;
  glow.glow = 1.f;
  SpriteBatch g;
  g.add(glow);
  for (const SpriteVertex& c : build(g, light)) {
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.glow, 1.f);
  }
}

// Both channels are empty at the rim and beyond, so no sprite shows a square
// edge; the clean one falls off smoothly from a full middle.
TEST(Sprites, TheFalloffIsFullInTheMiddleAndEmptyFromTheRimOut) {
  client::PatternImage img = client::spriteImage(64);
  ASSERT_EQ(img.channels, 2);
  ASSERT_EQ(img.pixels.size(), 64u * 64u * 2u);
  auto at = [&](int x, int y, int c) { return static_cast<int>(img.pixels[(static_cast<size_t>(y) * 64 + x) * 2 + c]); };
  EXPECT_GT(at(32, 32, 0), 240);
  EXPECT_GT(at(32, 32, 1), 120) << "the cloud is dense in the middle";
  for (int i = 0; i < 64; ++i)
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(at(i, 0, c), 0);
      EXPECT_EQ(at(0, i, c), 0);
      EXPECT_EQ(at(i, 63, c), 0);
      EXPECT_EQ(at(63, i, c), 0);
    }
  for (int x = 33; x < 63; ++x) {
    EXPECT_LE(at(x, 32, 0), at(x - 1, 32, 0)) << x;
    EXPECT_LT(at(x - 1, 32, 0) - at(x, 32, 0), 24) << "no step at " << x;
  }
}

// A thruster's jet grows with how hard it burns and with the speed it is
// carried at; out, it shows nothing.
TEST(Sprites, AFlameIsLongerTheHarderItBurnsAndTheFasterItGoes) {
  auto length = [](float intensity, float speed) {
    eng::render::Flame f;
    f.start = {0.f, 0.f, 10.f};
    f.direction = kRight;  // seen from the side
    f.intensity = intensity;
    f.velocity = kRight * speed;
    SpriteBatch b;
    client::flameSprites(f, 0.0, b);
    if (b.size() == 0) return 0.f;
    std::vector<SpriteVertex> v;
    b.build(kEye, kRight, kUp, {}, v);
    float lo = 1e9f, hi = -1e9f;
    for (auto& c : v) {
      lo = std::min(lo, c.x);
      hi = std::max(hi, c.x);
    }
    for (auto& c : v) EXPECT_FLOAT_EQ(c.glow, 1.f) << "fire adds its light";
    return hi - lo;
  };
  EXPECT_EQ(length(0.f, 0.f), 0.f);
  const float idle = length(0.2f, 0.f), full = length(1.f, 0.f), fast = length(1.f, 25.f);
  EXPECT_GT(full, idle * 1.6f);
  EXPECT_GT(fast, full * 1.3f);
}

}  // namespace

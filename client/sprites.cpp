#include "client/sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include <glm/geometric.hpp>

namespace client {

using eng::Vec3;
using eng::Vec4;

void SpriteBatch::build(const Vec3& eye, const Vec3& right, const Vec3& up, const SpriteLight& light,
                        std::vector<SpriteVertex>& out) const {
  out.clear();
  out.reserve(sprites_.size() * 6);
  std::vector<float> far(sprites_.size());
  std::vector<size_t> order(sprites_.size());
  for (size_t i = 0; i < sprites_.size(); ++i) {
    Vec3 d = sprites_[i].centre - eye;
    far[i] = glm::dot(d, d);
  }
  std::iota(order.begin(), order.end(), size_t(0));
  // Blended over each other: the farthest first.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return far[a] > far[b]; });
  const Vec3 toSun = -glm::normalize(light.sunDirection);

  for (size_t i : order) {
    const Sprite& s = sprites_[i];
    Vec3 toEye = eye - s.centre;
    float dist = glm::length(toEye);
    toEye = dist > 1e-5f ? toEye / dist : -glm::cross(right, up);
    // Along the axis as the eye sees it: a jet seen end-on is a round glow,
    // seen from the side a long one.
    Vec3 a = right, b = up;
    float halfA = s.radius, halfB = s.radius;
    if (s.halfLength > 0.f && glm::length(s.axis) > 1e-5f) {
      Vec3 across = s.axis - toEye * glm::dot(s.axis, toEye);
      float seen = glm::length(across);
      if (seen > 1e-3f) {
        a = across / seen;
        b = glm::normalize(glm::cross(toEye, a));
        halfA = s.radius + s.halfLength * seen;
      }
    }
    const float c = std::cos(s.spin), sn = std::sin(s.spin);
    static const float kCorner[4][2] = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
    SpriteVertex q[4];
    for (int k = 0; k < 4; ++k) {
      float x = kCorner[k][0], y = kCorner[k][1];
      Vec3 p = s.centre + a * (x * halfA) + b * (y * halfB);
      Vec3 rgb(s.colour);
      if (s.lit) {
        // A round puff: its rim leans out from the eye, so the side towards the sun
        // is the bright one; a cloud takes the sky's light from above, as the floor does.
        Vec3 n = glm::normalize((a * x + b * y) * 0.55f + toEye * 0.45f + eng::kUp * 0.5f);
        rgb *= light.ambient + light.sunColour * std::max(0.f, glm::dot(n, toSun));
      }
      q[k] = SpriteVertex{p.x, p.y, p.z, c * x - sn * y, sn * x + c * y, rgb.x, rgb.y, rgb.z, s.colour.w,
                          s.cloud, s.glow};
    }
    for (int k : {0, 1, 2, 0, 2, 3}) out.push_back(q[k]);
  }
}

namespace {

float hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.f;
}

// Smooth value noise on a grid of `cells`, 0..1.
float noise(float x, float y) {
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  fx = fx * fx * (3.f - 2.f * fx);
  fy = fy * fy * (3.f - 2.f * fy);
  float a = hash(ix, iy), b = hash(ix + 1, iy), c = hash(ix, iy + 1), d = hash(ix + 1, iy + 1);
  return (a + (b - a) * fx) * (1.f - fy) + (c + (d - c) * fx) * fy;
}

}  // namespace

PatternImage spriteImage(int size) {
  PatternImage img;
  img.width = img.height = size;
  img.channels = 2;
  img.pixels.resize(static_cast<size_t>(size) * size * 2);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Texel centres over -1..1; the outermost ring stays empty so clamped lookups past it find nothing.
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.f - 1.f;
      float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.f - 1.f;
      float r = std::sqrt(u * u + v * v) * (static_cast<float>(size) / static_cast<float>(size - 2));
      float soft = std::clamp(1.f - r, 0.f, 1.f);
      soft = soft * soft * (3.f - 2.f * soft);
      float n = 0.55f * noise(u * 3.f + 7.f, v * 3.f + 3.f) + 0.3f * noise(u * 6.f + 1.f, v * 6.f + 9.f) +
                0.15f * noise(u * 12.f + 5.f, v * 12.f + 2.f);
      // Lumps: the rim eaten by the noise, the middle mottled.
      float cloud = std::clamp((soft * 1.35f - (1.f - n) * 0.55f) * 1.4f, 0.f, 1.f) * (0.7f + 0.45f * n);
      size_t at = (static_cast<size_t>(y) * size + x) * 2;
      img.pixels[at] = static_cast<uint8_t>(std::lround(soft * 255.f));
      img.pixels[at + 1] = static_cast<uint8_t>(std::lround(std::clamp(cloud, 0.f, 1.f) * 255.f));
    }
  return img;
}

}  // namespace client

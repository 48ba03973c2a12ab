/*
 * Renders the icon by asking, for sample points in a unit square, which colour lies there.
 * drawIcon spreads the samples over each pixel and averages them; shade answers for one point by
 * painting layers from back to front, each later shape overwriting the colour before it, so the
 * order of its tests is the drawing order. Shapes are given as fractions of the tile, which keeps
 * them the same at every size.
 */
#include "art/icon/icon_art.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace icon {

namespace {

struct Rgb {
  float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

constexpr Rgb kSkyTop{0.10f, 0.17f, 0.42f};
constexpr Rgb kSkyLow{0.25f, 0.50f, 0.84f};
constexpr Rgb kDirt{0.48f, 0.29f, 0.15f};
constexpr Rgb kDirtDark{0.36f, 0.21f, 0.10f};
constexpr Rgb kStar{1.00f, 0.82f, 0.25f};
constexpr Rgb kStarCore{1.00f, 0.96f, 0.75f};
constexpr Rgb kBody{0.91f, 0.27f, 0.17f};
constexpr Rgb kBodyLight{1.00f, 0.55f, 0.35f};
constexpr Rgb kWindow{0.75f, 0.89f, 1.00f};
constexpr Rgb kTyre{0.10f, 0.10f, 0.11f};
constexpr Rgb kHub{0.78f, 0.78f, 0.80f};
constexpr Rgb kSteel{0.30f, 0.30f, 0.33f};

// Signed distance to a rounded box given by its corners (negative inside).
float roundBox(float x, float y, float x0, float y0, float x1, float y1, float r) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // The box is shrunk by r on each side and the final - r grows it back with round corners, so r
  // must not exceed half the shorter side. For the tile, the centre gives qx = qy = 0.46 - 0.20
  // negated, -0.26, and a distance of -0.46.
  float qx = std::abs(x - cx) - ((x1 - x0) / 2 - r), qy = std::abs(y - cy) - ((y1 - y0) / 2 - r);
  float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

float circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// Inside an eight-pointed star around (cx, cy)?
bool inStar(float x, float y, float cx, float cy, float outer, float inner) {
  float dx = x - cx, dy = y - cy;
  float a = std::atan2(dy, dx) + std::numbers::pi_v<float> / 16;
  float sector = std::numbers::pi_v<float> / 4;
  // Adding eight sectors, a full turn, keeps fmod's argument positive for negative angles. At
  // angle 0 the remainder is a quarter sector, so t = 0.5 and the big star's edge lies at 0.14.
  float t = std::abs(std::fmod(a + 8 * sector, sector) / sector * 2 - 1);  // 1 at a point, 0 between
  return std::hypot(dx, dy) < inner + (outer - inner) * t;
}

// The tile's colour at (x, y) in [0, 1]^2, y down; false outside the tile.
bool shade(float x, float y, bool detailed, Rgb& c) {
  if (roundBox(x, y, 0.04f, 0.04f, 0.96f, 0.96f, 0.20f) > 0) return false;
  c = mix(kSkyTop, kSkyLow, std::clamp((y - 0.04f) / 0.70f, 0.f, 1.f));
  if (inStar(x, y, 0.76f, 0.25f, 0.19f, 0.09f)) c = inStar(x, y, 0.76f, 0.25f, 0.10f, 0.05f) ? kStarCore : kStar;
  if (y > 0.80f) c = detailed && std::fmod(x * 9 + y * 3, 1.f) < 0.3f ? kDirtDark : kDirt;

  // Suspension struts from the body down to each axle.
  for (float ax : {0.31f, 0.71f})
    if (std::abs(x - ax) < 0.035f && y > 0.54f && y < 0.70f) c = kSteel;
  // Bed and bonnet, then the cab with its window.
  if (roundBox(x, y, 0.12f, 0.43f, 0.90f, 0.59f, 0.05f) < 0) c = y < 0.47f && detailed ? kBodyLight : kBody;
  if (roundBox(x, y, 0.36f, 0.26f, 0.66f, 0.46f, 0.06f) < 0) c = kBody;
  if (detailed && roundBox(x, y, 0.44f, 0.30f, 0.62f, 0.41f, 0.025f) < 0) c = kWindow;

  // Big wheels with a treaded rim.
  for (float ax : {0.31f, 0.71f}) {
    const float ay = 0.71f, r = 0.17f;
    // The whole factor 14 makes the pattern meet itself where atan2 jumps from pi to -pi. Clamping
    // the tripled cosine flattens the lugs, with the radius running from 0.158 to 0.182.
    float tread = detailed ? 0.012f * std::clamp(3 * std::cos(14 * std::atan2(y - ay, x - ax)), -1.f, 1.f) : 0.f;
    if (circle(x, y, ax, ay, r + tread) < 0) c = kTyre;
    if (circle(x, y, ax, ay, 0.07f) < 0) c = kHub;
    if (detailed && circle(x, y, ax, ay, 0.025f) < 0) c = kSteel;
  }
  return true;
}

uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

}  // namespace

Image drawIcon(int size) {
  constexpr int kSamples = 4;
  const bool detailed = size >= 32;
  Image im{size, size, std::vector<uint8_t>(size_t(size) * size_t(size) * 4)};
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0;
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          Rgb c;
          float x = (px + (sx + 0.5f) / kSamples) / size, y = (py + (sy + 0.5f) / kSamples) / size;
          if (!shade(x, y, detailed, c)) continue;
          r += c.r, g += c.g, b += c.b;
          ++covered;
        }
      uint8_t* p = im.rgba.data() + (size_t(py) * size_t(size) + size_t(px)) * 4;
      if (covered == 0) continue;  // fully transparent, colour 0
      // Dividing by the covered samples, not all 16, keeps edge colours undarkened, as straight
      // alpha needs: 4 covered samples give their own average colour with alpha 64.
      p[0] = toByte(r / covered), p[1] = toByte(g / covered), p[2] = toByte(b / covered);
      p[3] = toByte(float(covered) / (kSamples * kSamples));
    }
  return im;
}

}  // namespace icon

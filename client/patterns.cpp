/*
 * Computes the arena's surface images on the CPU: a floor of packed dirt, a sheet of seated
 * spectators and a one-row strip of band profiles, plus a halving step for smaller copies of an
 * image. The floor is built in two stages, a small wrapping tile and then a larger image sampled
 * from it twice. Its pixels come from fixed hashes, not a random generator, so a floor saved on
 * disk by one run can stand in for building it in the next.
 */
#include "client/patterns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <glm/glm.hpp>

namespace client {

namespace {

// One 36 m tile of packed dirt round 0.5: grain, pebbles and the tracks of many
// earlier shows.
std::vector<float> dirtTile(int n) {
  std::vector<float> v(size_t(n) * n, 0.5f);
  // Unsigned multiplication wraps by definition, so overflow is part of the mixing. The low 16
  // bits become a value from 0 to 1, both ends included.
  auto hash = [](int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffff) / 65535.f;
  };
  // Lattice corners wrap at `period`, so the noise at the tile's far edge meets the noise at its
  // near edge without a seam.
  auto noise = [&](float x, float y, int period) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int a, int b) { return hash(((a % period) + period) % period, ((b % period) + period) % period); };
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    return glm::mix(glm::mix(at(x0, y0), at(x0 + 1, y0), sx), glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), sx), sy);
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float g = 0.f, amp = 0.5f;
      // Octaves of 4, 8, 16 and 32 cells weigh 0.5 down to 0.0625, so g stays within 0.9375. The
      // ground then lies between 0.42 and 0.57, or up to 0.69 under a pebble.
      for (int o = 0, p = 4; o < 4; ++o, p *= 2, amp *= 0.5f)
        g += amp * noise(float(x) * p / n, float(y) * p / n, p);
      float pebble = hash(x, y) > 0.985f ? 0.12f : 0.f;
      v[size_t(y) * n + x] = 0.42f + 0.16f * g + pebble;
    }
  // Tyre tracks: pairs of treaded bands along sweeping curves.
  const float kPi = 3.14159265f;
  for (int t = 0; t < 7; ++t) {
    float phase = hash(t, 7) * 2.f * kPi, amp = 0.08f + 0.12f * hash(t, 3), base = hash(t, 11);
    // A whole number of waves per tile, 1 to 3, makes each track leave one edge where it enters
    // the other.
    float freq = float(1 + t % 3);
    bool alongX = t % 2 == 0;
    for (int i = 0; i < n * 4; ++i) {
      float u = float(i) / float(n * 4);
      float w = base + amp * std::sin(2.f * kPi * freq * u + phase);
      float du = 1.f / float(n * 4);
      // The slope gives the curve's normal, so both bands keep their distance from the centre line
      // where it bends.
      float slope = (amp * std::sin(2.f * kPi * freq * (u + du) + phase) - amp * std::sin(2.f * kPi * freq * u + phase)) / du;
      float nx = -slope, ny = 1.f, len = std::sqrt(nx * nx + ny * ny);
      nx /= len;
      ny /= len;
      for (float side : {-1.f, 1.f})
        for (int k = -3; k <= 3; ++k) {
          float off = side * 0.02f + float(k) * 0.0035f;
          float px = u + nx * off, py = w + ny * off;
          if (!alongX) std::swap(px, py);
          // A track can stray past the tile's edge, and % keeps a negative sign; adding n and
          // reducing again turns -3 into 253 for n = 256.
          int ix = ((int(px * n) % n) + n) % n, iy = ((int(py * n) % n) + n) % n;
          // Chevron lugs: the band is darker in stripes across it.
          float lug = std::fmod(u * n * 1.5f + std::abs(float(k)) * 0.25f, 1.f) < 0.55f ? 0.74f : 0.86f;
          float& c = v[size_t(iy) * n + ix];
          // Taking the minimum keeps crossing tracks, and texels visited more than once, from
          // darkening step by step.
          c = std::min(c, 0.5f * lug);
        }
    }
  }
  return v;
}

// Bilinear, wrapping, at (u, v) in tiles.
float sampleTile(const std::vector<float>& t, int n, float u, float v) {
  // Texel centres sit at half steps, so u = 0.5 / n returns texel 0 unblended.
  float x = u * float(n) - 0.5f, y = v * float(n) - 0.5f;
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = x - float(x0), fy = y - float(y0);
  auto at = [&](int a, int b) { return t[size_t(((b % n) + n) % n) * n + size_t(((a % n) + n) % n)]; };
  return glm::mix(glm::mix(at(x0, y0), at(x0 + 1, y0), fx), glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
}

uint8_t byte(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// The spectators' look, as the shader once drew it: a hash per seat picks who sits there.
float seatHash(float x, float y) {
  float h = std::sin(x * 127.1f + y * 311.7f) * 43758.5453f;
  return h - std::floor(h);
}

// Splits 0 to 1 into seven equal shares: 0.5 gives index 3. The clamp catches h = 1, which would
// otherwise index one past the end.
glm::vec3 shirt(float h) {
  static const glm::vec3 kShirts[7] = {{0.85f, 0.15f, 0.12f}, {0.95f, 0.8f, 0.15f}, {0.15f, 0.35f, 0.85f},
                                       {0.95f, 0.95f, 0.95f}, {0.2f, 0.65f, 0.3f},  {0.95f, 0.5f, 0.1f},
                                       {0.12f, 0.12f, 0.14f}};
  return kShirts[std::clamp(int(h * 7.f), 0, 6)];
}

// Change this whenever dirtPattern's output changes: a cached file with a matching value and
// length is used as it is.
constexpr uint32_t kDirtMagic = 0x4d414431;  // "MAD1": the layout of the cached floor
constexpr int kDirtSize = 1024;

}  // namespace

PatternImage dirtPattern() {
  const int n = 256;
  std::vector<float> tile = dirtTile(n);
  PatternImage img{kDirtSize, kDirtSize, 1, std::vector<uint8_t>(size_t(kDirtSize) * kDirtSize)};
  // Four tiles of dirt across, under one period of the slow swell.
  for (int y = 0; y < kDirtSize; ++y)
    for (int x = 0; x < kDirtSize; ++x) {
      float u = (float(x) + 0.5f) / kDirtSize, v = (float(y) + 0.5f) / kDirtSize;
      // 1024 pixels over four 256-texel tiles lands exactly on texels, so the grain stays sharp.
      // The second sample stretches the same tile over the whole image, shifted so its features
      // don't line up with the first.
      float near = sampleTile(tile, n, u * 4.f, v * 4.f);
      float far = sampleTile(tile, n, u + 0.37f, v + 0.61f);
      // The division by 2.5 leaves headroom under 1: near and far both at 0.5 give 0.4, stored as
      // 102.
      img.pixels[size_t(y) * kDirtSize + x] = byte(near * 2.f * (0.8f + 0.4f * far) / 2.5f);
    }
  return img;
}

PatternImage crowdPattern(int seatPixels) {
  const int seatsX = 32, seatsY = 16, ss = 4;
  seatPixels = std::max(2, seatPixels);
  PatternImage img{seatsX * seatPixels, seatsY * seatPixels, 4, {}};
  img.pixels.resize(size_t(img.width) * img.height * 4);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float cx = float(x / seatPixels), cy = float(y / seatPixels);
      // One hash per seat decides whether it is taken; the shifted calls below give skin and shirt
      // values of their own.
      float h = seatHash(cx, cy);
      glm::vec3 skin = glm::vec3(0.92f, 0.72f, 0.56f) * (0.6f + 0.4f * seatHash(cx + 9.1f, cy + 9.1f));
      glm::vec3 body = shirt(seatHash(cx + 3.3f, cy + 3.3f));
      glm::vec4 sum(0.f);
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          float fx = (float(x % seatPixels) + (float(sx) + 0.5f) / ss) / float(seatPixels);
          float fy = (float(y % seatPixels) + (float(sy) + 0.5f) / ss) / float(seatPixels);
          if (h <= 0.1f) continue;  // an empty seat
          // Squeezing y by 0.8 makes the head taller than wide. It is tested before the body, so
          // it wins where they overlap, and fy grows from body to head, so row 0 is the bottom.
          glm::vec2 d = (glm::vec2(fx, fy) - glm::vec2(0.5f, 0.74f)) * glm::vec2(1.f, 0.8f);
          if (glm::length(d) < 0.15f) sum += glm::vec4(skin, 1.f);
          else if (std::abs(fx - 0.5f) < 0.27f && fy < 0.6f && fy > 0.08f) sum += glm::vec4(body, 1.f);
        }
      // Samples that hit nobody count as zero in all four channels, so colour comes out already
      // multiplied by alpha: half coverage of a 0.8 red stores 0.4 with alpha 0.5.
      sum /= float(ss * ss);
      uint8_t* p = &img.pixels[(size_t(y) * img.width + x) * 4];
      p[0] = byte(sum.r);
      p[1] = byte(sum.g);
      p[2] = byte(sum.b);
      p[3] = byte(sum.a);
    }
  return img;
}

PatternImage bandPattern() {
  const int n = 64, ss = 8;
  PatternImage img{n, 1, 3, std::vector<uint8_t>(size_t(n) * 3)};
  for (int x = 0; x < n; ++x) {
    float hazard = 0.f, grille = 0.f, tread = 0.f;
    for (int s = 0; s < ss; ++s) {
      float f = (float(x) + (float(s) + 0.5f) / ss) / n;
      hazard += f > 0.5f ? 1.f : 0.f;
      // Eight samples per texel soften an edge that falls inside one. This edge is at 35.2 of 64,
      // so texel 35 averages two samples of 1 and six of 0.3 to 0.475.
      grille += f > 0.55f ? 0.3f : 1.f;
      tread += f >= 0.5f ? 1.f : 0.8f;
    }
    img.pixels[size_t(x) * 3] = byte(hazard / ss);
    img.pixels[size_t(x) * 3 + 1] = byte(grille / ss);
    img.pixels[size_t(x) * 3 + 2] = byte(tread / ss);
  }
  return img;
}

std::string patternCacheFolder() {
  namespace fs = std::filesystem;
  // A variable set to nothing counts as unset. With neither variable usable the result is empty,
  // which cachedDirtPattern takes as no caching.
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return (fs::path(x) / "monster-arena").string();
  if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".cache" / "monster-arena").string();
  return {};
}

// Averages blocks of 2 by 2, or pairs along the longer side once the other is down to 1. An odd
// last row or column is dropped, so 5 wide becomes 2. Expects at least one pixel.
PatternImage halved(const PatternImage& img) {
  PatternImage out;
  out.width = std::max(1, img.width / 2);
  out.height = std::max(1, img.height / 2);
  out.channels = img.channels;
  out.pixels.resize(size_t(out.width) * size_t(out.height) * size_t(out.channels));
  const int sx = img.width > 1 ? 2 : 1, sy = img.height > 1 ? 2 : 1;
  const size_t c = size_t(img.channels);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (size_t k = 0; k < c; ++k) {
        int sum = 0;
        for (int j = 0; j < sy; ++j)
          for (int i = 0; i < sx; ++i)
            sum += img.pixels[(size_t(y * sy + j) * size_t(img.width) + size_t(x * sx + i)) * c + k];
        const int n = sx * sy;
        // Adding half the divisor rounds to nearest: a sum of 7 over four pixels gives 2, not 1.
        out.pixels[(size_t(y) * size_t(out.width) + size_t(x)) * c + k] = static_cast<uint8_t>((sum + n / 2) / n);
      }
  return out;
}

PatternImage cachedDirtPattern(const std::string& folder) {
  namespace fs = std::filesystem;
  if (folder.empty()) return dirtPattern();
  const fs::path file = fs::path(folder) / "floor-dirt.bin";
  const size_t bytes = size_t(kDirtSize) * kDirtSize;
  {
    std::ifstream in(file, std::ios::binary);
    uint32_t magic = 0;
    PatternImage img{kDirtSize, kDirtSize, 1, std::vector<uint8_t>(bytes)};
    // The file counts only if the mark matches, every pixel is there and nothing follows;
    // otherwise the floor is built anew and the file replaced.
    if (in.read(reinterpret_cast<char*>(&magic), sizeof magic) && magic == kDirtMagic &&
        in.read(reinterpret_cast<char*>(img.pixels.data()), static_cast<std::streamsize>(bytes)) &&
        in.peek() == std::char_traits<char>::eof())
      return img;
  }
  PatternImage img = dirtPattern();
  // Written beside and renamed, so a game starting at the same time never reads half a file.
  std::error_code ec;
  // The error is not checked here, since a missing folder shows up as a failed write below.
  fs::create_directories(folder, ec);
  fs::path tmp = file;
  // A random suffix keeps two games writing at once out of each other's temporary file.
  tmp += ".tmp" + std::to_string(std::random_device{}());
  {
    std::ofstream out(tmp, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&kDirtMagic), sizeof kDirtMagic);
    out.write(reinterpret_cast<const char*>(img.pixels.data()), static_cast<std::streamsize>(bytes));
    // Flushing brings out a failed open or a full disk before the rename. Caching is optional, so
    // the finished image is returned either way.
    if (!out.flush()) {
      out.close();
      fs::remove(tmp, ec);
      return img;
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) fs::remove(tmp, ec);
  return img;
}

}  // namespace client

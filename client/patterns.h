#pragma once
// The surface patterns of the world (engine/render's Pattern) as images, made
// by code once at load and tiled in world space by the mesh shaders, so no
// pixel works a pattern out. No GL here: tests can look at the pictures.
#include <cstdint>
#include <string>
#include <vector>

namespace client {

struct PatternImage {
  int width = 0, height = 0, channels = 0;  // 1: R, 3: RGB, 4: RGBA
  std::vector<uint8_t> pixels;               // rows bottom-up, as GL reads them
};

// The arena floor over 144 m: packed dirt, grain, pebbles and tyre tracks, with
// a slow swell of lighter and darker ground; one channel, the multiplier over 0..2.5.
PatternImage dirtPattern();
// 32 x 16 seats of spectators, `seatPixels` texels a seat, premultiplied by
// their cover (alpha 0 where a seat is empty or between people).
PatternImage crowdPattern(int seatPixels);
// One period of the banded patterns, one per channel: hazard stripes (red, the
// stripe's share), grille slats (green) and tyre tread (blue) as multipliers.
PatternImage bandPattern();

// The next smaller level of a mip chain (each side halved, down to 1): every
// texel the mean of the two or four it covers. Made here rather than by the
// driver, whose mipmap blits a software rasteriser compiles anew for each
// texture format in each context.
PatternImage halved(const PatternImage& img);

// The dirt is the slow one to make: kept in `folder` (made if missing) and read
// back from there, checked, at the next start. "" keeps nothing on disk.
PatternImage cachedDirtPattern(const std::string& folder);
// Where a desktop keeps it: $XDG_CACHE_HOME/monster-arena, else ~/.cache/monster-arena ("" when neither is known).
std::string patternCacheFolder();

}  // namespace client

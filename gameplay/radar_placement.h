#pragma once
// Where a blip goes on the radar and how strongly it shows, from the flat world
// offset between the player and the marked object. Kept apart from the
// behaviours so the arithmetic reads in one place.
#include "engine/core/math.h"

namespace gameplay {

struct RadarSettings {
  float radarRange = 10.f;     // R: full opacity inside, world units (scale applied)
  float maxRange = 10.f;       // M: out-of-range blips still show on the rim up to here
  bool hideOutOfRadius = true;
  bool useOpacity = true;
  float minimalOpacity = 0.3f;
  float innerMapRadius = 0.f;  // interface units
};

struct BlipPlacement {
  enum class Case { Inside, BeyondHidden, Rim, Far };
  Case which = Case::Inside;
  bool shown = false;
  eng::Vec2 position{0.f};  // in the marker group, interface units (when shown)
  float opacity = 1.f;      // when shown
};

// offset: marked object minus player, world units; only x and z count.
BlipPlacement placeBlip(const eng::Vec3& offset, const RadarSettings& s, float markerSize);

// Horizontal distance: the vertical y is left out.
inline float flatDistance(const eng::Vec3& a, const eng::Vec3& b) {
  return glm::length(eng::Vec2(a.x - b.x, a.z - b.z));
}

}  // namespace gameplay

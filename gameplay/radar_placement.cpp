#include "gameplay/radar_placement.h"

#include <algorithm>
#include <cmath>

namespace gameplay {

BlipPlacement placeBlip(const eng::Vec3& offset, const RadarSettings& s, float markerSize) {
  const float R = s.radarRange, M = s.maxRange;
  eng::Vec2 flat(offset.x, offset.z);
  const float d = glm::length(flat);
  BlipPlacement out;
  float D = d;
  if (d <= R) {
    out.which = BlipPlacement::Case::Inside;
    out.opacity = 1.f;
  } else if (s.hideOutOfRadius) {
    out.which = BlipPlacement::Case::BeyondHidden;
    return out;
  } else if (d <= M) {
    out.which = BlipPlacement::Case::Rim;
    D = R;
    // M > R here, since R < d <= M.
    out.opacity = s.useOpacity ? std::max(s.minimalOpacity, 1.f - (d - R) / (M - R)) : 1.f;
  } else {
    out.which = BlipPlacement::Case::Far;
    return out;
  }
  out.shown = true;
  eng::Vec2 dir = d > 0.f ? flat / d : eng::Vec2(0.f);  // a zero offset stays in the centre
  // The rim sits a quarter of the blip inside the map face.
  out.position = dir * (D / R) * (s.innerMapRadius - markerSize * 0.25f);
  return out;
}

}  // namespace gameplay

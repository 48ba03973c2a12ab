#pragma once
// Footprints on the ground (rectangles under a truck or a wreck, turned with
// it), for the rules that keep wrecks and trucks apart.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/object.h"
#include "engine/vehicle/truck_controller.h"

namespace gameplay::wreck_ground {

struct Footprint {
  eng::Vec2 centre, axisX, axisZ, half;
};

inline eng::Vec2 flat(const eng::Vec3& v) { return {v.x, v.z}; }

// The rectangle `size` (width, length) under `o`, grown by `grow` on every side.
inline Footprint footprintOf(const eng::GameObject& o, eng::Vec2 size, float grow) {
  eng::Vec2 ax = flat(o.right()), az = flat(o.forward());
  if (glm::length(ax) < 1e-4f) ax = {1.f, 0.f};
  if (glm::length(az) < 1e-4f) az = {0.f, 1.f};
  return {flat(o.position()), glm::normalize(ax), glm::normalize(az), size * 0.5f + eng::Vec2(grow)};
}

// What a truck covers: its wheels included.
inline eng::Vec2 truckSize(const eng::TruckController& t) {
  return {t.halfTrack * 2.f + t.wheelRadius * 0.8f, std::max(t.frontAxle - t.rearAxle + 2.f * t.wheelRadius, 0.f)};
}

// Two rectangles on the ground overlap unless one of their four edge directions separates them.
inline bool overlap(const Footprint& a, const Footprint& b) {
  const eng::Vec2 d = b.centre - a.centre;
  for (const eng::Vec2& axis : {a.axisX, a.axisZ, b.axisX, b.axisZ}) {
    auto reach = [&](const Footprint& f) {
      return f.half.x * std::abs(glm::dot(f.axisX, axis)) + f.half.y * std::abs(glm::dot(f.axisZ, axis));
    };
    if (std::abs(glm::dot(d, axis)) > reach(a) + reach(b)) return false;
  }
  return true;
}

}  // namespace gameplay::wreck_ground

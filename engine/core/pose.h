#pragma once
// Smooth motion between physics steps. Bodies keep the poses of their last two
// fixed steps; a frame shows each one blended by how far the fixed-step
// accumulator has run towards the next step, so motion is smooth at any frame
// rate. Whatever hangs under a body (wheels, cab, health bar) keeps its place
// relative to the blended body.
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace eng {

struct Pose {
  Vec3 position{0.f};
  Quat rotation{1.f, 0.f, 0.f, 0.f};
};

// A component that remembers its object's poses at the last two fixed steps
// (the rigid body implements it).
class PoseHistory {
 public:
  virtual ~PoseHistory() = default;
  // The pose `alpha` of the way from the previous step to the last one (0..1);
  // false when the object was moved by code since the last step, or has no
  // history yet: its own pose is then the one to show.
  virtual bool blendedPose(float alpha, Pose& out) const = 0;
};

// How far the accumulator has run towards the next fixed step, 0..1.
float stepBlend(const TimeState& t);

// Where to show `o` now: its nearest ancestor-or-self with a PoseHistory,
// blended by stepBlend, with `o`'s own offset from it kept.
Pose blendedPose(const GameObject& o);
// The same with the object's scale, as a model matrix.
glm::mat4 blendedMatrix(const GameObject& o);

}  // namespace eng

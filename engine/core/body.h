#pragma once
// What the console and game code may do to a physics body without knowing the
// physics library: the rigid body component implements it.
#include "engine/core/math.h"

namespace eng {

class BodyControl {
 public:
  virtual ~BodyControl() = default;
  // Puts the body (and its object) at a world pose, at rest.
  virtual void teleport(const Vec3& position, const Quat& rotation) = 0;
  virtual void setLinearVelocity(const Vec3& v) = 0;
  virtual Vec3 linearVelocity() const = 0;
};

}  // namespace eng

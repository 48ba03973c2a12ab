#pragma once
// Keeps its object facing another one (health bars towards the camera); can
// remove its object once that other one is gone.
#include "engine/core/object.h"

namespace gameplay {

class lookattarget : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> target;  // the object to face
  bool destroy = false;              // remove this object once `target` is gone

  void update() override;
  void publish(eng::Publisher& p) override;
};

// The rotation whose forward (+z) points along `direction` with world up kept up.
// A zero direction gives `fallback`.
eng::Quat lookRotation(const eng::Vec3& direction, const eng::Quat& fallback);

}  // namespace gameplay

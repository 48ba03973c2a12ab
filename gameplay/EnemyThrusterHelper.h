#pragma once
// On the opponents' trucks: checks the thruster set-up at start. The opponents'
// thrusters are never fired (see docs/nitro.md).
#include "engine/core/object.h"

namespace eng {
class Thruster;
class RigidBody;
}  // namespace eng

namespace gameplay {

class EnemyThrusterHelper : public eng::Behaviour {
 public:
  eng::SceneArray<eng::Ref<eng::Thruster>> thrusters;  // set on the template
  eng::Ref<eng::RigidBody> _cacheRigidbody;            // found at start; kept, not used
  int value = 0;                                       // 1000 from start; not read

  void start() override;
  void publish(eng::Publisher& p) override;
};

}  // namespace gameplay

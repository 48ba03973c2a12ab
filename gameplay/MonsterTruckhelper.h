#pragma once
// On the player's trucks: starts the truck's thrusters while the boost axis
// `Thruster` is positive and stops them once it goes negative; 0 keeps them as
// they are.
#include "engine/core/object.h"

namespace eng {
class Thruster;
class RigidBody;
}  // namespace eng

namespace gameplay {

// Writes the set-up complaints shared by both thruster helpers.
void checkThrusterSetUp(const eng::SceneArray<eng::Ref<eng::Thruster>>& thrusters, eng::GameObject& on,
                        eng::Ref<eng::RigidBody>& cache);

class MonsterTruckhelper : public eng::Behaviour {
 public:
  eng::SceneArray<eng::Ref<eng::Thruster>> thrusters;  // set on the template
  eng::Ref<eng::RigidBody> _cacheRigidbody;            // found at start; kept, not used
  // While true a positive axis starts nothing (stopping still works). One per program.
  static bool StopTHruster;

  void start() override;
  void update() override;
  void publish(eng::Publisher& p) override;
};

}  // namespace gameplay

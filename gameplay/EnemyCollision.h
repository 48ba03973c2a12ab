#pragma once
// An opponent truck's health: shown on its own bar; when it falls below zero the
// kill is counted once, the truck loses control and is replaced by its wreck.
// The player's CollisionManager lowers Health directly.
#include "engine/core/object.h"
#include "engine/core/template.h"
#include "engine/ui/controls.h"
#include "engine/vehicle/truck_controller.h"

namespace gameplay {

class EnemyCollision : public eng::Behaviour {
 public:
  eng::Template destroyprefabs;           // the wreck left where the truck dies
  eng::Ref<eng::ui::Slider> healthbar;    // the opponent's own bar
  float Health = 100.0f;                  // base value from the template, then current health
  eng::Ref<eng::TruckController> carController;
  int CarLvl = 1;                         // multiplied into the starting health
  bool dead = false;                      // the death steps run once

  void start() override;
  void update() override;
  // Leaves the wreck at the truck's pose and removes the truck at the end of the frame.
  void DestroyCar();
  void publish(eng::Publisher& p) override;
};

}  // namespace gameplay

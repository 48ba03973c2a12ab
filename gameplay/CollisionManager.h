#pragma once
// The player truck's health and the one place that decides what a ram does to
// both sides: by the two trucks' speeds and the opponent's side that was struck.
// A damaging ram needs the contact gate (IsColliding) and the cool-down open.
#include "engine/core/object.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/controls.h"
#include "engine/vehicle/truck_controller.h"
#include "gameplay/EnemyCollision.h"

namespace gameplay {

class CollisionManager : public eng::Behaviour {
 public:
  // Name of the scene object whose slider is the player's health bar.
  static constexpr const char* kHealthBarName = "Player Health";

  eng::Ref<eng::ui::Slider> healthbar;  // taken from "Player Health" at start; only its maximum is set here
  float relaxtime = -1.0f;              // cool-down; a new damaging ram needs it below 0
  float collisionRate = 1.0f;           // multiplier on the damage the player deals
  int CarLvl = 1;                       // multiplied into the starting health
  float Health = 100.0f;                // may go below 0
  bool IsColliding = false;             // set by a damaging ram, cleared when any contact ends
  eng::Ref<eng::TruckController> carController;
  eng::Ref<eng::RigidBody> rB;
  eng::Ref<eng::RigidBody> oponentRb;   // the body touched last
  eng::Ref<EnemyCollision> opponentCM;  // its health, when it is an opponent
  bool dead = false;

  void start() override;
  void update() override;
  void onContactBegin(const eng::Contact& c) override;
  void onContactEnd(const eng::Contact& c) override;
  void publish(eng::Publisher& p) override;
};

}  // namespace gameplay

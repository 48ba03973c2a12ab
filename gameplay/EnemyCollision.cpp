/*
 * Health is scaled once at start, lowered from outside and polled each frame; the first negative
 * reading runs the death steps.
 */
#include "gameplay/EnemyCollision.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "gameplay/GamePlayController.h"

namespace gameplay {

void EnemyCollision::start() {
  // CarLvl must be set before this runs: 100 at level 3 gives 300.
  Health = Health * static_cast<float>(CarLvl);
  // A truck without a bar still fights and dies; only the display is skipped.
  if (healthbar) healthbar->setMaxValue(Health);
  dead = false;
  carController = object().getComponent<eng::TruckController>();
}

void EnemyCollision::update() {
  if (healthbar) healthbar->setValue(Health);
  // Exactly 0 still counts as alive.
  if (!dead && Health < 0.0f) {
    dead = true;
    eng::log::info("Dead");
    // GamePlayController compares this total for equality, so counting one truck twice could step
    // past the win.
    GamePlayController::EnemyKilled += 1;
    if (carController) carController->control = false;
    DestroyCar();
  }
}

void EnemyCollision::DestroyCar() {
  if (destroyprefabs) engine().instantiate(destroyprefabs, object().position(), object().rotation());
  engine().destroy(&object());
}

void EnemyCollision::publish(eng::Publisher& p) {
  p.field("destroyprefabs", destroyprefabs);
  p.field("healthbar", healthbar);
  p.field("Health", Health);
  p.field("carController", carController);
  p.field("CarLvl", CarLvl);
  p.field("dead", dead);
  p.handler("DestroyCar", this, &EnemyCollision::DestroyCar);
}

}  // namespace gameplay

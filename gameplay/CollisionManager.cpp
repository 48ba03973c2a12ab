#include "gameplay/CollisionManager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "gameplay/ram_damage.h"

namespace gameplay {

void CollisionManager::start() {
  eng::GameObject* bar = engine().find(kHealthBarName);
  healthbar = bar ? bar->getComponent<eng::ui::Slider>() : nullptr;
  if (!healthbar)
    eng::log::error(std::string("CollisionManager: no active object \"") + kHealthBarName +
                    "\" with a slider; the player's health is kept but not shown");
  Health = Health * static_cast<float>(CarLvl);
  if (healthbar) healthbar->setMaxValue(Health);
  rB = object().getComponent<eng::RigidBody>();
  IsColliding = false;
  carController = object().getComponent<eng::TruckController>();
}

void CollisionManager::update() {
  // At 0 it goes on counting: at a steady 64 or 128 frames a second the 3 s land
  // on exactly 0.0, and a gate that opens only below 0 would then stay shut.
  if (relaxtime >= 0.0f) relaxtime -= eng::time().deltaTime;
}

void CollisionManager::onContactBegin(const eng::Contact& c) {
  // The body struck: the other rigid body's object, or the collider's own object
  // when it belongs to no body. Both fields always describe the latest touch.
  eng::GameObject* hit = c.otherBody ? c.otherBody->gameObject() : c.otherObject.get();
  oponentRb = hit ? hit->getComponent<eng::RigidBody>() : nullptr;
  opponentCM = hit ? hit->getComponent<EnemyCollision>() : nullptr;

  if (!IsColliding && hit && hit->root()->compareTag("Enemy") && relaxtime < 0.0f) {
    // The speeds the two trucks met at, before this contact's collision response:
    // read after it, a charging truck that stops dead would count as parked.
    float p = c.approachSpeed;
    float o = c.otherApproachSpeed;
    eng::log::info(" Player Velocity " + eng::formatNumber(p) + " Oponent Velocity " + eng::formatNumber(o));
    std::string struck = c.otherObject ? c.otherObject->name() : std::string();
    if (auto d = ramDamage(p, o, struck, collisionRate)) {
      Health -= d->playerLoss;
      // An "Enemy" body without health takes nothing; the player's side still counts.
      if (opponentCM) opponentCM->Health -= d->opponentLoss;
      relaxtime = kRamCoolDown;
      IsColliding = true;
    }
  }
  if (Health < 0.0f) dead = true;
}

void CollisionManager::onContactEnd(const eng::Contact&) { IsColliding = false; }

void CollisionManager::publish(eng::Publisher& p) {
  p.field("healthbar", healthbar);
  p.field("relaxtime", relaxtime);
  p.field("collisionRate", collisionRate);
  p.field("CarLvl", CarLvl);
  p.field("Health", Health);
  p.field("IsColliding", IsColliding);
  p.field("carController", carController);
  p.field("rB", rB);
  p.field("oponentRb", oponentRb);
  p.field("opponentCM", opponentCM);
  p.field("dead", dead);
}

}  // namespace gameplay

/*
 * Places a wreck once, as it wakes. It gathers the live trucks with their sizes, nudges the wreck
 * along the ground while a footprint overlaps its own, then levels it and casts rays down to find
 * the floor. The push comes first because the floor is looked up under the final position.
 */
#include "gameplay/WreckPlacement.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/vehicle/truck_controller.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/wreck_footprint.h"

namespace gameplay {

using namespace wreck_ground;

void WreckPlacement::awake() {
  eng::GameObject& me = object();
  std::vector<const eng::GameObject*> trucks;
  std::vector<eng::Vec2> sizes;
  for (auto* t : eng::TruckController::running(engine())) {
    // The truck this wreck replaces is still there until the end of its frame.
    if (auto* ec = t->gameObject()->getComponent<EnemyCollision>(); ec && ec->dead) continue;
    trucks.push_back(t->gameObject());
    sizes.push_back(truckSize(*t));
  }
  // Each pass deals with one blocker and rebuilds the wreck's footprint, since the wreck has
  // moved; clear ground ends the loop.
  for (float step = 0.f; step <= maxShift; step += 0.25f) {
    Footprint mine = footprintOf(me, footprint, clearance);
    const eng::GameObject* blocker = nullptr;
    for (size_t i = 0; i < trucks.size() && !blocker; ++i)
      if (overlap(mine, footprintOf(*trucks[i], sizes[i], 0.f))) blocker = trucks[i];
    if (!blocker) break;
    eng::Vec2 away = flat(me.position() - blocker->position());
    // Centres almost on top of each other give no direction to normalise, so the blocker's forward
    // is used.
    away = glm::length(away) > 1e-3f ? glm::normalize(away) : flat(blocker->forward());
    me.setPosition(me.position() + eng::Vec3(away.x, 0.f, away.y) * 0.25f);
    shifted_ += 0.25f;
  }
  // Upright and on the floor, as a burnt-out truck sits.
  me.setRotation(eng::headingToQuat(me.heading()));
  if (auto* world = engine().system<eng::PhysicsWorld>()) {
    eng::Vec3 from = me.position() + eng::Vec3(0.f, 2.f, 0.f);
    for (int k = 0; k < 4; ++k) {
      auto hit = world->raycast(from, {0.f, -1.f, 0.f}, 30.f);
      if (!hit) break;
      if (!hit->body && hit->collider->root() != &me) {
        me.setPosition({me.position().x, hit->point.y + restHeight, me.position().z});
        break;
      }
      // Hits on a body or on the wreck itself are passed by restarting 5 cm lower.
      from = hit->point - eng::Vec3(0.f, 0.05f, 0.f);
    }
  }
}

void WreckPlacement::publish(eng::Publisher& p) {
  p.field("footprint", footprint);
  p.field("shifted", shifted_);
}

}  // namespace gameplay

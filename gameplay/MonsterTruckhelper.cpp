/*
 * Polls the boost axis each frame and passes its sign on to the linked thrusters, after a start-up
 * check that logs gaps in the set-up but does not stop the component from running.
 */
#include "gameplay/MonsterTruckhelper.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicle/thruster.h"

namespace gameplay {

bool MonsterTruckhelper::StopTHruster = false;

void checkThrusterSetUp(const eng::SceneArray<eng::Ref<eng::Thruster>>& thrusters, eng::GameObject& on,
                        eng::Ref<eng::RigidBody>& cache) {
  // Logs once per dead entry, so three unset slots give three lines and an empty array gives none.
  for (const auto& t : thrusters)
    if (!t.alive())
      eng::log::error(
          "Thruster array not properly configured. Attach thrusters to the game object and link them to the "
          "Thrusters array.");
  // Written through the reference, so the caller's own field holds the result after the call.
  cache = on.getComponent<eng::RigidBody>();
  if (!cache.alive())
    eng::log::error(
        "Spaceship has no rigidbody - the thruster scripts will fail. Add rigidbody component to the spaceship.");
}

void MonsterTruckhelper::start() { checkThrusterSetUp(thrusters, object(), _cacheRigidbody); }

void MonsterTruckhelper::update() {
  // Missing entries are skipped: the start-up check has already named them.
  if (eng::input::getAxis("Thruster") > 0.f) {
    // Runs again on every frame the axis stays positive, so a held boost calls startThruster
    // repeatedly.
    for (const auto& t : thrusters)
      if (!StopTHruster)
        if (auto* th = t.get()) th->startThruster();
  }
  if (eng::input::getAxis("Thruster") < 0.f) {
    for (const auto& t : thrusters)
      if (auto* th = t.get()) th->stopThruster();
  }
}

void MonsterTruckhelper::publish(eng::Publisher& p) {
  p.field("thrusters", thrusters);
  p.field("_cacheRigidbody", _cacheRigidbody);
  p.field("StopTHruster", StopTHruster);
}

}  // namespace gameplay

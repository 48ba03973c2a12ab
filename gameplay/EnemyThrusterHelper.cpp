/*
 * At start, hands the published thruster list, its own object and the body reference to
 * checkThrusterSetUp; whatever value held before becomes 1000.
 */
#include "gameplay/EnemyThrusterHelper.h"

#include "engine/physics/rigid_body.h"
#include "engine/vehicle/thruster.h"
#include "gameplay/MonsterTruckhelper.h"

namespace gameplay {

void EnemyThrusterHelper::start() {
  value = 1000;
  checkThrusterSetUp(thrusters, object(), _cacheRigidbody);
}

void EnemyThrusterHelper::publish(eng::Publisher& p) {
  p.field("thrusters", thrusters);
  p.field("_cacheRigidbody", _cacheRigidbody);
  p.field("value", value);
}

}  // namespace gameplay

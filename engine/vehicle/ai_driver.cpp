/*
 * Drives a truck as a state machine advanced once per fixed step. Reverse, Escape and Regroup run
 * on countdowns and return before any target is looked up; otherwise the step finds a target,
 * steers by its angle off the nose and hunts, or idles when there is none. watchForStuck can turn
 * Hunt or Escape into Reverse, and a contact while hunting can start Regroup. Each branch sends
 * its inputs through drive, and the live list of drivers lets trucks of one tag take turns.
 */
#include "engine/vehicle/ai_driver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/live_list.h"
#include "engine/input/input.h"
#include "engine/vehicle/truck_controller.h"

namespace eng {

GameObject* AIDriver::nearestTagged(Engine& e, const Vec3& from, std::string_view tag, const GameObject* self) {
  GameObject* best = nullptr;
  float bestD = std::numeric_limits<float>::max();
  const GameObject* selfRoot = self ? const_cast<GameObject*>(self)->root() : nullptr;
  e.forEachObject([&](GameObject* o) {
    // Comparing roots leaves out every part of the driver's own truck, not just the object passed
    // in.
    if (!o->activeInHierarchy() || !o->compareTag(tag) || o->root() == selfRoot) return;
    Vec3 d = o->position() - from;
    float dd = glm::dot(d, d);
    // Squared distances are enough for ranking. On a tie the object visited first stays.
    if (dd < bestD) {
      bestD = dd;
      best = o;
    }
  });
  return best;
}

TruckController* AIDriver::truck() {
  if (!truck_.alive()) truck_ = Ref<TruckController>(object().getComponent<TruckController>());
  return truck_.get();
}

// Advances its timers by one step per call, so it must run at most once a step. They stand still
// during Reverse, Escape and Regroup, which return before calling it.
GameObject* AIDriver::currentTarget() {
  const float dt = engine().time().deltaTime;
  sinceRetarget_ += dt;
  searchIn_ -= dt;
  GameObject* t = target.get();
  bool live = t && t->activeInHierarchy();
  bool due = retargetInterval > 0.f && sinceRetarget_ >= retargetInterval;
  // With no target, look again twice a second rather than at every step.
  if ((!live && searchIn_ <= 0.f) || due) {
    sinceRetarget_ = 0.f;
    searchIn_ = 0.5f;
    GameObject* pick = chooseTarget ? chooseTarget(*this) : nearestTagged(engine(), object().position(), targetTag, &object());
    // A search that finds nothing usable keeps the current target if that is still live, so a
    // failed retarget does not stop the truck.
    if (pick && pick->activeInHierarchy()) {
      target = Ref<GameObject>(pick);
      t = pick;
      live = true;
    }
  }
  return live ? t : nullptr;
}

void AIDriver::watchForStuck(TruckController& tc, float throttle, float steer, float dt) {
  // Only an unbroken run counts: one step at stuckSpeed or faster, or with throttle at 0.1 or
  // less, starts the count again. Backing off never counts, its throttle being negative by
  // default.
  if (throttle > 0.1f && tc.speed() < stuckSpeed)
    stuckFor_ += dt;
  else
    stuckFor_ = 0.f;
  if (stuckFor_ < stuckTime) return;
  // Back off with the wheels turned the other way: the nose swings towards where it was steering.
  mode_ = Mode::Reverse;
  reverseLeft_ = reverseTime;
  reverseSteer_ = steer >= 0.f ? -1.f : 1.f;
  stuckFor_ = 0.f;
  ++recoveries_;
  // Replaces the inputs the caller has already sent in this step, so backing off starts at once.
  drive(tc, reverseThrottle, reverseSteer_);
}

void AIDriver::drive(TruckController& tc, float throttle, float steer) {
  if (!tc.playerInput) return tc.setInputs(throttle, steer, 0.f);
  // On the player's truck the driver is the bot: one source among the keys and the controls.
  Input& in = Input::of(engine());
  in.setAxis(InputSource::bot(), kThrottleAxis, throttle, true);
  in.setAxis(InputSource::bot(), kSteerAxis, steer, true);
}

void AIDriver::fixedUpdate() {
  TruckController* tc = truck();
  if (!tc) return;
  const float dt = engine().time().deltaTime;
  if (!tc->control) {
    mode_ = Mode::Idle;
    stuckFor_ = 0.f;
    // Clearing the countdowns and the mode means a manoeuvre cut short is not resumed when control
    // comes back; the driver looks for a target afresh.
    reverseLeft_ = escapeLeft_ = regroupLeft_ = 0.f;
    drive(*tc, 0.f, 0.f);
    return;
  }

  if (mode_ == Mode::Regroup) {
    regroupLeft_ -= dt;
    drive(*tc, regroupThrottle, 0.f);
    if (regroupLeft_ <= 0.f) mode_ = Mode::Hunt;
    stuckFor_ = 0.f;
    return;
  }

  if (mode_ == Mode::Reverse) {
    reverseLeft_ -= dt;
    drive(*tc, reverseThrottle, reverseSteer_);
    if (reverseLeft_ <= 0.f) {
      // An escapeTime of 0 skips the straight run and goes directly back to hunting.
      mode_ = escapeTime > 0.f ? Mode::Escape : Mode::Hunt;
      escapeLeft_ = escapeTime;
      stuckFor_ = 0.f;
    }
    return;
  }
  if (mode_ == Mode::Escape) {
    escapeLeft_ -= dt;
    drive(*tc, huntThrottle, 0.f);
    if (escapeLeft_ <= 0.f) mode_ = Mode::Hunt;
    // Runs after the switch to Hunt, so a Reverse started here is not overwritten. The steer
    // passed is the last one from hunting, as Escape itself drives straight; a repeated recovery
    // thus backs off to the same side.
    watchForStuck(*tc, huntThrottle, lastSteer_, dt);
    return;
  }

  GameObject* t = currentTarget();
  if (!t) {
    mode_ = Mode::Idle;
    stuckFor_ = 0.f;
    drive(*tc, 0.f, 0.f);
    return;
  }
  mode_ = Mode::Hunt;

  // Angle of the target off our nose, positive to the right.
  Vec3 aim = aimPoint ? aimPoint(*this, *t) : t->position();
  Vec3 local = glm::inverse(object().rotation()) * (aim - object().position());
  float angle = glm::degrees(std::atan2(local.x, local.z));
  // At the default 30 degrees, a target 15 degrees to the right gives 0.5 and one at 45 gives 1.5,
  // clamped to 1. The floor of 1 degree prevents a division by zero.
  float steer = std::clamp(angle / std::max(fullSteerAngle, 1.f), -1.f, 1.f);
  float throttle = huntThrottle;
  // The distance runs to the aim point, height included, whereas anotherIsNearer measures to the
  // target itself.
  if (waitTurnDistance > 0.f && glm::length(local) < waitTurnDistance && anotherIsNearer(*t))
    throttle = std::min(throttle, waitThrottle);
  drive(*tc, throttle, steer);
  lastSteer_ = steer;
  // The reduced throttle is what gets watched: waiting at the default 0.2 is above the 0.1 limit,
  // so standing still then also counts as stuck.
  watchForStuck(*tc, throttle, steer, dt);
}

bool AIDriver::anotherIsNearer(const GameObject& t) const {
  const GameObject& self = object();
  Vec3 mine = t.position() - self.position();
  float myDist = glm::dot(mine, mine);
  // The team: top objects with a driver (they sit on their trucks' top
  // objects), read from the drivers' own list rather than the scene's roots.
  for (AIDriver* driver : live<AIDriver>(engine())) {
    GameObject* o = driver->gameObject();
    if (o == &self || o->parent() || !o->activeInHierarchy() || !o->compareTag(self.tag())) continue;
    Vec3 d = t.position() - o->position();
    // Strictly nearer, so two trucks at equal distance do not hold each other back.
    if (glm::dot(d, d) < myDist) return true;
  }
  return false;
}

void AIDriver::onContactBegin(const Contact& c) {
  // Contacts in other modes are ignored, so a touch cannot cut short backing off or restart a
  // running Regroup.
  if (regroupTime <= 0.f || mode_ != Mode::Hunt) return;
  GameObject* t = target.get();
  if (!t) return;
  GameObject* hit = c.otherBody ? c.otherBody->gameObject() : c.otherObject.get();
  // Any truck it hunts counts, not only the current target: a scrum is no place to crawl.
  if (!hit || (hit->root() != t->root() && !hit->root()->compareTag(targetTag))) return;
  mode_ = Mode::Regroup;
  regroupLeft_ = regroupTime;
  stuckFor_ = 0.f;
}

void AIDriver::onActivated() { putLive(this); }
void AIDriver::onDeactivated() { takeLive(this); }
void AIDriver::onRemoved() { takeLive(this); }

void AIDriver::publish(Publisher& p) {
  p.field("target", target);
  p.field("targetTag", targetTag);
  // Indexed by the value of Mode, so the order must match the enum.
  static const char* const names[] = {"Hunt", "Reverse", "Idle", "Escape", "Regroup"};
  p.field("mode", std::string(names[int(mode_)]));
  p.field("stuckFor", stuckFor_);
  p.field("recoveries", recoveries_);
  p.field("huntThrottle", huntThrottle);
  p.field("regroupTime", regroupTime);
  p.field("regroupThrottle", regroupThrottle);
  p.field("waitTurnDistance", waitTurnDistance);
  p.field("waitThrottle", waitThrottle);
}

}  // namespace eng

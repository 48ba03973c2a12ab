#pragma once
// The computer driver of a truck: hunts a target and rams it. When the truck is
// stuck (throttle on, almost no speed for a while: against a wall or another
// truck) it backs off with the wheels turned the other way for a moment, drives
// straight on along its new heading for a moment, then hunts again. It drives through the TruckController on the same object (on the player's
// truck, as the bot's source of the drive axes), so it does nothing while that controller's control flag is off. Everything runs in
// fixed steps with no randomness: the same start gives the same drive.
//
// Targeting is pluggable: a fixed `target`, or `chooseTarget`, or else the
// nearest live object tagged `targetTag` (re-chosen every `retargetInterval`).
#include <functional>
#include <string>

#include "engine/core/object.h"

namespace eng {

class TruckController;

class AIDriver : public Behaviour {
 public:
  enum class Mode { Hunt = 0, Reverse = 1, Idle = 2, Escape = 3, Regroup = 4 };

  // ---- targeting
  Ref<GameObject> target;          // set by the arena, or chosen below
  std::string targetTag = "Player";
  // Picks a target; called when there is none or at each retarget. Null result: keep driving idle.
  std::function<GameObject*(AIDriver&)> chooseTarget;
  // 0: keep a live target for good; otherwise look again this often (seconds).
  float retargetInterval = 0.f;
  // Where to steer for the target; unset, straight at it. A driver that plays
  // like a person aims at where it last saw the target, a little off.
  std::function<Vec3(AIDriver&, GameObject& target)> aimPoint;

  // ---- driving
  float huntThrottle = 1.f;
  float fullSteerAngle = 30.f;  // degrees off the target at which the steer reaches full lock
  float stuckSpeed = 1.5f;      // m/s: slower than this with throttle on counts as stuck...
  float stuckTime = 1.0f;       // ...for this long (seconds)
  float reverseTime = 1.2f;     // seconds of backing off
  float reverseThrottle = -1.f;
  // After backing off, drive straight on this long before hunting again, so the
  // truck leaves the obstacle along its new heading instead of turning back into it.
  float escapeTime = 1.0f;

  // ---- temper (the defaults hunt without let-up)
  // After touching the target, drive straight at this throttle (negative: back
  // away) for this long before charging again, instead of pinning it down.
  float regroupTime = 0.f;
  float regroupThrottle = -0.6f;
  // Take turns: within this distance of the target, while a truck with our own
  // tag is nearer to it, hold back to `waitThrottle` so a pack does not strike
  // all at once. 0 switches it off.
  float waitTurnDistance = 0.f;
  float waitThrottle = 0.2f;

  Mode mode() const { return mode_; }
  float stuckFor() const { return stuckFor_; }
  int recoveries() const { return recoveries_; }

  // The nearest object, active in the hierarchy, tagged `tag`, other than `self`'s truck.
  static GameObject* nearestTagged(Engine& e, const Vec3& from, std::string_view tag, const GameObject* self);

  void fixedUpdate() override;
  void onContactBegin(const Contact& c) override;
  // On the engine's list of drivers while its object is live (anotherIsNearer reads it).
  void onActivated() override;
  void onDeactivated() override;
  void onRemoved() override;
  void publish(Publisher& p) override;

 private:
  GameObject* currentTarget();
  bool anotherIsNearer(const GameObject& t) const;
  void watchForStuck(TruckController& tc, float throttle, float steer, float dt);
  // Sets the truck's drive, or on the player's truck the bot's source of the drive axes.
  void drive(TruckController& tc, float throttle, float steer);
  TruckController* truck();

  Mode mode_ = Mode::Idle;
  float stuckFor_ = 0.f;
  float reverseLeft_ = 0.f;
  float escapeLeft_ = 0.f;
  float regroupLeft_ = 0.f;
  float reverseSteer_ = 1.f;
  float lastSteer_ = 0.f;
  float sinceRetarget_ = 0.f;
  float searchIn_ = 0.f;
  int recoveries_ = 0;
  Ref<TruckController> truck_;
};

}  // namespace eng

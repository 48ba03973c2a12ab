#pragma once
// Cameras and the components that move them. The renderer draws with the
// enabled Camera of highest depth (Camera::main), which lists itself on the
// engine's DrawList while enabled; the followers move their own object in late
// update, after every behaviour's frame update.
#include "engine/core/object.h"

namespace eng {

class Camera : public Behaviour {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.f;
  bool orthographic = false;
  float orthographicSize = 10.f;  // half the view height, in world units
  int depth = 0;                  // the highest enabled one is the main camera
  Vec4 clearColour{0.2f, 0.3f, 0.45f, 1.f};

  // World to camera (looking along the object's +z, with +y up).
  glm::mat4 viewMatrix() const;
  // OpenGL-style clip space for a width/height ratio.
  glm::mat4 projectionMatrix(float aspect) const;

  // The enabled camera, active in the hierarchy, with the highest depth (of
  // equals, the one made first); null when none.
  static Camera* main(Engine& e);

  void onEnable() override;
  void onDisable() override;
  void publish(Publisher& p) override;
};

// Trails its target from behind: keeps `distance` behind it and `height` above
// it, swings round to the target's heading with rotationDamping and eases to
// its height with heightDamping (both per second), and looks at the target.
// Static geometry (a wall) between the target and that place swings the
// camera up over the target at once, steeply enough to stay short of the wall
// (at most 85 degrees down), and pulls it in where even that is blocked; it
// eases back down and out once the view is clear. Moving bodies (the trucks)
// never move it.
class TrailingCamera : public Behaviour {
 public:
  Ref<GameObject> target;
  float distance = 10.f;
  float height = 5.f;
  float heightDamping = 2.f;
  float rotationDamping = 3.f;
  float lookHeight = 1.f;  // looks this far above the target's origin
  bool avoidWalls = true;
  float wallMargin = 0.5f;      // stays this far in front of the wall it was pulled in by
  float returnDamping = 2.5f;   // per second, back out to its full distance
  float shakeOffset = 0.45f;    // metres at full shake
  float shakeDecay = 2.5f;      // shake lost per second
  // Looking past the target at something it struck (lookPast): the camera
  // climbs `focusRise` metres, steps `focusSide` metres out to the other's
  // side and turns its look `focusShare` of the way towards a point
  // `focusAbove` over the other's origin; it eases in, holds and eases back,
  // in game time.
  float focusRise = 3.f;
  float focusSide = 2.5f;
  float focusShare = 0.5f;
  float focusAbove = 2.f;
  float focusIn = 0.25f, focusHold = 1.1f, focusOut = 0.8f;  // seconds

  void setTarget(GameObject* t) { target = Ref<GameObject>(t); }
  // Puts the camera at its resting place behind the target at once.
  void snap();
  // Adds a shake of 0..1 (a hit); it dies away within a fraction of a second.
  void shake(float amount);
  float shakeLevel() const { return shake_; }
  // Looks past the target at `other` for a moment (a rival it rammed); again
  // while it looks, it holds on the newer one from where it is.
  void lookPast(GameObject* other);
  // 0 (trailing as usual) to 1 (fully looking past).
  float focusWeight() const;
  // How far from the look point the camera is now (shorter than the full
  // distance while a wall stands in the way even of the swung-up boom).
  float currentDistance() const { return reach_; }
  bool pulledIn() const { return pulledIn_; }

  void lateUpdate() override;
  // On the engine's list of trailing cameras while it runs (what the hit feedback shakes).
  void onEnable() override;
  void onDisable() override;
  // The first trailing camera that runs, in the order the objects were made; null when none.
  static TrailingCamera* first(Engine& e);
  void publish(Publisher& p) override;

 private:
  void place(float headingBlend, float heightBlend, float reachBlend);
  // The free length along the ray from `from` (at most `length`), skipping moving bodies.
  float clearance(const Vec3& from, const Vec3& dir, float length) const;
  float reach_ = -1.f;  // below 0 until first placed
  float raise_ = 0.f;   // radians the boom is swung up over a wall
  float restHeight_ = 0.f;
  bool pulledIn_ = false;
  float shake_ = 0.f;
  float shakeTime_ = 0.f;
  Vec3 shakeApplied_{0.f};
  Ref<GameObject> focus_;
  Vec3 focusAt_{0.f};      // where the other was last seen (kept once it is gone)
  float focusTime_ = -1.f;  // seconds into the look past; below 0 when none
  float focusSign_ = 1.f;   // the side it steps out to: 1 right, -1 left
};

// Keeps its object at the target's position plus a fixed world offset (the map camera).
class PositionFollow : public Behaviour {
 public:
  Ref<GameObject> target;
  Vec3 offset{0.f, 50.f, 0.f};

  void setTarget(GameObject* t) { target = Ref<GameObject>(t); }

  void lateUpdate() override;
  void publish(Publisher& p) override;
};

// A rotation whose forward (+z) points along `direction`, with `up` kept as near as it can be.
Quat lookRotation(const Vec3& direction, const Vec3& up = kUp);

}  // namespace eng

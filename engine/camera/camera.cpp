#include "engine/camera/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/live_list.h"
#include "engine/core/pose.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/draw_list.h"

namespace eng {

Quat lookRotation(const Vec3& direction, const Vec3& up) {
  float len = glm::length(direction);
  if (len < 1e-6f) return identityQuat();
  Vec3 f = direction / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);  // looking straight up or down
  if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

glm::mat4 Camera::viewMatrix() const {
  // Our world is laid out like a map (a camera's right is its local +x while it
  // looks along +z); clip space looks down -z with +x right, so mirror z.
  glm::mat4 world = glm::translate(glm::mat4(1.f), object().position()) * glm::mat4_cast(object().rotation());
  return glm::scale(glm::mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
  if (orthographic) {
    float h = orthographicSize, w = h * aspect;
    return glm::ortho(-w, w, -h, h, nearClip, farClip);
  }
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Camera* Camera::main(Engine& e) {
  Camera* best = nullptr;
  if (auto* list = render::DrawList::find(e))
    for (Camera* c : list->cameras)
      if (!best || c->depth > best->depth) best = c;
  return best;
}

void Camera::onEnable() { render::listLive(&render::DrawList::cameras, this, *this); }
void Camera::onDisable() { render::unlistLive(&render::DrawList::cameras, this, *this); }

void Camera::publish(Publisher& p) {
  p.field("fieldOfView", fieldOfView);
  p.field("nearClip", nearClip);
  p.field("farClip", farClip);
  p.field("orthographic", orthographic);
  p.field("orthographicSize", orthographicSize);
  p.field("depth", depth);
}

// ---------------------------------------------------------------- TrailingCamera

namespace {
// Shortest signed turn from a to b, degrees.
// The steepest the trailing camera looks down at its target, swung up over a wall (85 degrees).
constexpr float kSteepest = 1.4835f;

float deltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d < -180.f) d += 360.f;
  return d;
}
}  // namespace

void TrailingCamera::place(float headingBlend, float heightBlend, float reachBlend) {
  GameObject* t = target.get();
  if (!t) return;
  GameObject& me = object();
  // The target as this frame shows it (blended between physics steps), so the camera never stutters.
  Pose shown = blendedPose(*t);
  Vec3 tp = shown.position;
  float wantedHeading = headingOf(shown.rotation);
  float wantedHeight = tp.y + height;
  // Looking past the target at what it struck: an offset over the trailing pose, never fed back into it.
  const float w = focusWeight();
  if (GameObject* other = focus_.get()) focusAt_ = blendedPose(*other).position;
  float curHeading = me.heading();
  // The height eases from where it was before any pull-in, which moves the camera along its line of sight.
  float curHeight = reach_ < 0.f ? me.position().y : restHeight_;
  float heading = curHeading + deltaAngle(curHeading, wantedHeading) * headingBlend;
  float h = curHeight + (wantedHeight - curHeight) * heightBlend;
  restHeight_ = h;
  Vec3 back = headingToQuat(heading) * kForward * distance;
  Vec3 pos(tp.x - back.x, h + focusRise * w, tp.z - back.z);
  pos += headingToQuat(heading) * kRight * (focusSide * focusSign_ * w);
  Vec3 look = tp + Vec3(0, lookHeight, 0);
  if (w > 0.f) look = glm::mix(look, focusAt_ + Vec3(0.f, focusAbove, 0.f), focusShare * w);

  Vec3 out = pos - look;
  float full = glm::length(out);
  if (full > 1e-4f) {
    Vec3 dir = out / full;
    float free = avoidWalls ? clearance(look, dir, full + wallMargin) - wallMargin : full;
    free = std::clamp(free, 0.f, full);
    // A wall behind: the boom swings up over the target, steeply enough to
    // stay on the target's side of the wall, rather than in towards it (backed
    // against a wall, pulled in, the camera would sit in the truck's own back;
    // left over the wall's top, the wall would hide the truck's lower half).
    // The wall is looked for level with the look point too, so low blocks the
    // line of sight clears do not count, and walls it clears do.
    const Vec3 flat(out.x, 0.f, out.z);
    const float across = glm::length(flat);
    const float natural = std::atan2(out.y, across);
    float raise = 0.f;
    if (avoidWalls && across > 1e-3f) {
      float room = free < full - 1e-3f ? free * across / full : across;  // along the floor, up to the wall
      room = std::min(room, clearance(look, flat / across, across + wallMargin) - wallMargin);
      if (room < across - 1e-3f) raise = std::max(0.f, std::acos(std::clamp(room / full, 0.f, 1.f)) - natural);
    }
    raise = std::min(raise, std::max(0.f, kSteepest - natural));
    // Up at once, down gently.
    raise_ = raise >= raise_ ? raise : raise_ + (raise - raise_) * reachBlend;
    if (raise_ > 1e-4f && across > 1e-3f) {
      float elevation = natural + raise_;
      dir = flat / across * std::cos(elevation) + kUp * std::sin(elevation);
      free = std::clamp(clearance(look, dir, full + wallMargin) - wallMargin, 0.f, full);
    }
    pulledIn_ = raise_ > 1e-3f || free < full - 1e-3f;
    // In at once (the wall must never fill the screen), out again gently.
    if (reach_ < 0.f || free < reach_) {
      reach_ = free;
    } else {
      reach_ = std::min(free, reach_ + (full - reach_) * reachBlend);
    }
    pos = look + dir * reach_;
  }
  me.setPositionAndRotation(pos, lookRotation(look - pos));
}

float TrailingCamera::clearance(const Vec3& from, const Vec3& dir, float length) const {
  auto* world = engine().system<PhysicsWorld>();
  if (!world) return length;
  float travelled = 0.f;
  // A few trucks may stand in the line; look past each to the geometry behind.
  for (int k = 0; k < 6 && travelled < length; ++k) {
    auto hit = world->raycast(from + dir * travelled, dir, length - travelled);
    if (!hit) return length;
    if (!hit->body) return travelled + hit->distance;
    travelled += hit->distance + 0.05f;
  }
  return length;
}

void TrailingCamera::snap() {
  reach_ = -1.f;
  raise_ = 0.f;
  place(1.f, 1.f, 1.f);
}

void TrailingCamera::lookPast(GameObject* other) {
  if (!other) return;
  // From the weight it has now, so a second ram does not jump the view.
  const float w = focusWeight();
  focus_ = Ref<GameObject>(other);
  focusAt_ = other->position();
  // Out to the side the other stands on, so the line of sight passes the target's flank.
  if (GameObject* t = target.get()) focusSign_ = glm::dot(other->position() - t->position(), t->right()) >= 0.f ? 1.f : -1.f;
  focusTime_ = w * focusIn;
}

float TrailingCamera::focusWeight() const {
  if (focusTime_ < 0.f) return 0.f;
  auto ease = [](float x) {
    x = std::clamp(x, 0.f, 1.f);
    return x * x * (3.f - 2.f * x);
  };
  if (focusTime_ < focusIn) return ease(focusTime_ / std::max(1e-3f, focusIn));
  float out = focusTime_ - focusIn - focusHold;
  if (out <= 0.f) return 1.f;
  return 1.f - ease(out / std::max(1e-3f, focusOut));
}

void TrailingCamera::shake(float amount) { shake_ = std::clamp(shake_ + std::max(0.f, amount), 0.f, 1.f); }

void TrailingCamera::onEnable() { putLive(this); }
void TrailingCamera::onDisable() { takeLive(this); }

TrailingCamera* TrailingCamera::first(Engine& e) {
  auto* s = e.system<LiveSet<TrailingCamera>>();
  return s && !s->list.empty() ? s->list.items().front() : nullptr;
}

void TrailingCamera::lateUpdate() {
  float dt = engine().time().deltaTime;
  // The shake is laid over the trailing pose, never fed back into it.
  object().setPosition(object().position() - shakeApplied_);
  shakeApplied_ = Vec3(0.f);
  if (focusTime_ >= 0.f) {
    focusTime_ += dt;
    if (focusTime_ > focusIn + focusHold + focusOut) {
      focusTime_ = -1.f;
      focus_ = Ref<GameObject>();
    }
  }
  place(std::min(1.f, rotationDamping * dt), std::min(1.f, heightDamping * dt), std::min(1.f, returnDamping * dt));
  if (shake_ > 0.f && dt > 0.f) {
    shakeTime_ += dt;
    float k = shake_ * shake_ * shakeOffset;
    float t = shakeTime_;
    shakeApplied_ = Vec3(std::sin(t * 71.f) + 0.5f * std::sin(t * 113.f), std::sin(t * 89.f + 1.3f),
                         std::sin(t * 97.f + 2.1f)) *
                    (k / 1.5f);
    object().setPosition(object().position() + shakeApplied_);
    shake_ = std::max(0.f, shake_ - shakeDecay * dt);
  }
}

void TrailingCamera::publish(Publisher& p) {
  p.field("target", target);
  p.field("distance", distance);
  p.field("height", height);
  p.field("heightDamping", heightDamping);
  p.field("rotationDamping", rotationDamping);
  p.field("avoidWalls", avoidWalls);
  p.field("currentDistance", reach_);
  p.field("pulledIn", pulledIn_);
  p.field("raise", raise_);
  p.field("shake", shake_);
  p.field("focus", focus_);
  p.field("focusWeight", focusWeight());
  p.handler("Snap", this, &TrailingCamera::snap);
}

// ---------------------------------------------------------------- PositionFollow

void PositionFollow::lateUpdate() {
  GameObject* t = target.get();
  if (!t) return;
  object().setPosition(blendedPose(*t).position + offset);
}

void PositionFollow::publish(Publisher& p) {
  p.field("target", target);
  p.field("offset", offset);
}

}  // namespace eng

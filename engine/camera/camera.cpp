#include "engine/camera/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"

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
  for (Camera* c : e.findObjectsOfType<Camera>())
    if (!best || c->depth > best->depth) best = c;
  return best;
}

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
float deltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d < -180.f) d += 360.f;
  return d;
}
}  // namespace

void TrailingCamera::place(float headingBlend, float heightBlend) {
  GameObject* t = target.get();
  if (!t) return;
  GameObject& me = object();
  Vec3 tp = t->position();
  float wantedHeading = t->heading();
  float wantedHeight = tp.y + height;
  float curHeading = me.heading();
  float curHeight = me.position().y;
  float heading = curHeading + deltaAngle(curHeading, wantedHeading) * headingBlend;
  float h = curHeight + (wantedHeight - curHeight) * heightBlend;
  Vec3 back = headingToQuat(heading) * kForward * distance;
  Vec3 pos(tp.x - back.x, h, tp.z - back.z);
  me.setPositionAndRotation(pos, lookRotation(tp + Vec3(0, lookHeight, 0) - pos));
}

void TrailingCamera::snap() { place(1.f, 1.f); }

void TrailingCamera::lateUpdate() {
  float dt = engine().time().deltaTime;
  place(std::min(1.f, rotationDamping * dt), std::min(1.f, heightDamping * dt));
}

void TrailingCamera::publish(Publisher& p) {
  p.field("target", target);
  p.field("distance", distance);
  p.field("height", height);
  p.field("heightDamping", heightDamping);
  p.field("rotationDamping", rotationDamping);
  p.handler("Snap", this, &TrailingCamera::snap);
}

// ---------------------------------------------------------------- PositionFollow

void PositionFollow::lateUpdate() {
  GameObject* t = target.get();
  if (!t) return;
  object().setPosition(t->position() + offset);
}

void PositionFollow::publish(Publisher& p) {
  p.field("target", target);
  p.field("offset", offset);
}

}  // namespace eng

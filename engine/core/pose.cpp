/*
 * Works out where to show an object between two fixed steps: it climbs to the closest
 * ancestor-or-self with a pose history, then hangs the object's current offset on that body's
 * blended pose.
 */
#include "engine/core/pose.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"

namespace eng {

float stepBlend(const TimeState& t) {
  // Guards the division; 1 selects the last step's pose. An accumulator of 0.005 with a 0.02 step
  // gives 0.25.
  if (t.fixedDeltaTime <= 0.f) return 1.f;
  return std::clamp(static_cast<float>(t.fixedAccumulator / t.fixedDeltaTime), 0.f, 1.f);
}

namespace {
const PoseHistory* historyOf(const GameObject& o) { return o.getComponent<PoseHistory>(); }
}  // namespace

Pose blendedPose(const GameObject& o) {
  Pose own{o.position(), o.rotation()};
  for (const GameObject* a = &o; a; a = a->parent()) {
    const PoseHistory* h = historyOf(*a);
    if (!h) continue;
    Pose body;
    // A body that declines to blend ends the climb, without trying bodies further up.
    if (!h->blendedPose(stepBlend(a->engine().time()), body)) return own;
    if (a == &o) return body;
    // Keep o's offset from the body as it stands now.
    Quat inv = glm::inverse(a->rotation());
    Vec3 localPos = inv * (own.position - a->position());
    Quat localRot = inv * own.rotation;
    return Pose{body.position + body.rotation * localPos, glm::normalize(body.rotation * localRot)};
  }
  return own;
}

glm::mat4 blendedMatrix(const GameObject& o) {
  Pose p = blendedPose(o);
  return glm::translate(glm::mat4(1.f), p.position) * glm::mat4_cast(p.rotation) *
         glm::scale(glm::mat4(1.f), o.lossyScale());
}

}  // namespace eng

#include "gameplay/lookattarget.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/fx/particles.h"

namespace gameplay {

eng::Quat lookRotation(const eng::Vec3& direction, const eng::Quat& fallback) {
  float len = glm::length(direction);
  if (!(len > 1e-6f)) return fallback;
  eng::Vec3 f = direction / len;
  eng::Vec3 r = glm::cross(eng::kUp, f);
  if (glm::length(r) < 1e-6f) {
    // Straight up or down: keep the current heading and pitch the nose over.
    float pitch = f.y > 0.f ? -90.f : 90.f;  // positive pitch turns the nose down
    return glm::normalize(eng::headingToQuat(eng::headingOf(fallback)) *
                          glm::angleAxis(glm::radians(pitch), eng::kRight));
  }
  r = glm::normalize(r);
  eng::Vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

void lookattarget::update() {
  // Turned only where someone looks: nothing else reads the facing.
  eng::GameObject* t = target.get();
  if (t && eng::fx::watched(engine())) {
    eng::Vec3 to = t->position() - object().position();
    object().setRotation(lookRotation(to, object().rotation()));
  }
  if (destroy && !target.alive()) engine().destroy(gameObject());
}

void lookattarget::publish(eng::Publisher& p) {
  p.field("target", target);
  p.field("destroy", destroy);
}

}  // namespace gameplay

#include "client/particles_view.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "client/renderer.h"
#include "client/world_view.h"
#include "engine/camera/camera.h"
#include "engine/fx/particles.h"

namespace client {

using eng::Vec3;
using eng::Vec4;
using eng::fx::ParticleLook;

namespace {

Vec4 colourAt(const eng::fx::ParticleEmitter& em, const eng::fx::Particle& p) {
  return glm::mix(em.colourStart, em.colourEnd, std::clamp(p.age / p.life, 0.f, 1.f));
}
float sizeAt(const eng::fx::ParticleEmitter& em, const eng::fx::Particle& p) {
  return glm::mix(em.sizeStart, em.sizeEnd, std::clamp(p.age / p.life, 0.f, 1.f)) * p.size;
}

}  // namespace

void drawParticles(eng::Engine& e, Renderer& r, const View& v) {
  auto* fx = e.system<eng::fx::FxSystem>();
  if (!fx || fx->liveParticles() == 0) return;
  const auto& emitters = fx->emitters();
  // The camera's turn, to keep puffs square to the eye.
  const glm::mat4 facing = glm::mat4(glm::transpose(glm::mat3(v.view)));

  for (auto* em : emitters) {
    if (em->look != ParticleLook::Chunk) continue;
    for (auto& p : em->particles()) {
      float s = sizeAt(*em, p);
      glm::mat4 m = glm::translate(glm::mat4(1.f), p.position) *
                    glm::rotate(glm::mat4(1.f), p.spin, glm::normalize(Vec3(0.3f, 1.f, 0.5f))) *
                    glm::scale(glm::mat4(1.f), Vec3(s, s * 0.6f, s * 1.3f));
      r.box(m, Vec4(Vec3(colourAt(*em, p)), 1.f));
    }
  }

  r.setBlend3D(true);
  for (auto* em : emitters) {
    if (em->look == ParticleLook::Chunk) continue;
    for (auto& p : em->particles()) {
      Vec4 c = colourAt(*em, p);
      if (c.w <= 0.01f) continue;
      float s = sizeAt(*em, p);
      glm::mat4 m;
      if (em->look == ParticleLook::Spark) {
        float speed = glm::length(p.velocity);
        Vec3 dir = speed > 1e-3f ? p.velocity / speed : eng::kUp;
        float length = std::clamp(speed * 0.035f, s, 0.7f);
        m = glm::translate(glm::mat4(1.f), p.position) *
            glm::mat4_cast(eng::lookRotation(dir, std::abs(dir.y) > 0.9f ? eng::kForward : eng::kUp)) *
            glm::scale(glm::mat4(1.f), Vec3(s, s, length));
      } else {
        m = glm::translate(glm::mat4(1.f), p.position) * facing * glm::scale(glm::mat4(1.f), Vec3(s, s, s * 0.05f));
      }
      r.box(m, c, 0.f, true);
    }
  }
  r.setBlend3D(false);
}

}  // namespace client

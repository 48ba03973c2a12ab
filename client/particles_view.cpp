#include "client/particles_view.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "client/renderer.h"
#include "client/world_view.h"
#include "engine/camera/camera.h"
#include "engine/fx/particles.h"
#include "engine/render/draw_list.h"

namespace client {

using eng::Vec3;
using eng::Vec4;
using eng::fx::ParticleLook;

namespace {

float lifeShare(const eng::fx::Particle& p) { return std::clamp(p.age / p.life, 0.f, 1.f); }
Vec4 colourAt(const eng::fx::ParticleEmitter& em, const eng::fx::Particle& p) {
  return glm::mix(em.colourStart, em.colourEnd, lifeShare(p));
}
float sizeAt(const eng::fx::ParticleEmitter& em, const eng::fx::Particle& p) {
  return glm::mix(em.sizeStart, em.sizeEnd, lifeShare(p)) * p.size;
}

// The jet's colours from the nozzle out: white-hot, orange, a red tail, and a
// wide faint glow round the nozzle (what shows when the jet points at the eye).
struct FlamePart {
  float along;      // share of the length from the nozzle to the part's middle
  float halfLength; // share of the length
  float radius;     // share of the jet's radius
  Vec4 colour;
};
constexpr FlamePart kFlameParts[] = {
    {0.f, 0.f, 2.2f, {1.f, 0.55f, 0.18f, 0.3f}},
    {0.72f, 0.34f, 1.2f, {1.f, 0.34f, 0.08f, 0.55f}},
    {0.42f, 0.36f, 1.f, {1.f, 0.68f, 0.24f, 0.9f}},
    {0.2f, 0.2f, 0.62f, {1.f, 0.97f, 0.82f, 1.f}},
};

}  // namespace

void flameSprites(const eng::render::Flame& f, double time, SpriteBatch& out) {
  const float k = std::clamp(f.intensity, 0.f, 1.f);
  if (k < 0.01f) return;
  const Vec3 dir = glm::length(f.direction) > 1e-5f ? glm::normalize(f.direction) : eng::kForward;
  // Longer and wider the harder it burns, and drawn out behind a truck at speed.
  float speed = std::max(0.f, glm::dot(f.velocity, dir));
  float stretch = 1.f + 0.8f * std::clamp(speed / 30.f, 0.f, 1.f);
  float length = (0.6f + 2.f * k) * stretch;
  float radius = (0.14f + 0.22f * k) * (0.9f + 0.1f * stretch);
  // A flicker of its own: each jet's phase from where it burns.
  float phase = f.start.x * 1.7f + f.start.z * 2.3f;
  for (size_t i = 0; i < std::size(kFlameParts); ++i) {
    const FlamePart& part = kFlameParts[i];
    float flicker = 0.88f + 0.12f * std::sin(static_cast<float>(time) * (31.f + 7.f * static_cast<float>(i)) + phase);
    Sprite s;
    float l = length * flicker;
    s.centre = f.start - dir * (l * part.along);
    s.axis = dir;
    s.halfLength = l * part.halfLength;
    s.radius = radius * part.radius * (0.94f + 0.06f * flicker);
    s.colour = Vec4(Vec3(part.colour), part.colour.w * std::min(1.f, 0.35f + k));
    s.glow = 1.f;
    out.add(s);
  }
}

void particleSprites(const eng::fx::ParticleEmitter& em, SpriteBatch& out) {
  for (const auto& p : em.particles()) {
    Vec4 c = colourAt(em, p);
    if (c.w <= 0.01f) continue;
    float size = sizeAt(em, p);
    Sprite s;
    s.centre = p.position;
    if (em.look == ParticleLook::Spark) {
      // A hot streak along its flight.
      float speed = glm::length(p.velocity);
      s.radius = size * 0.6f;
      if (speed > 1e-3f) {
        s.axis = p.velocity / speed;
        s.halfLength = std::clamp(speed * 0.018f, size * 0.5f, 0.35f);
      }
      s.glow = 1.f;
    } else {
      // A lumpy cloud turning slowly, faded in over its first moments: smoke
      // and dust lit by the sun, fire glowing.
      s.radius = size * 0.62f;
      s.spin = p.spin - p.spinRate * p.age * 0.9f;
      s.cloud = 1.f;
      s.lit = em.look == ParticleLook::Puff;
      s.glow = em.look == ParticleLook::Fire ? 1.f : 0.f;
      c.w *= std::min(1.f, p.age / std::max(0.01f, 0.12f * p.life));
    }
    s.colour = c;
    out.add(s);
  }
}

void drawParticles(eng::Engine& e, Renderer& r, const View& v) {
  auto* fx = e.system<eng::fx::FxSystem>();
  const eng::render::DrawList& list = eng::render::DrawList::of(e);
  const bool anyParticles = fx && fx->liveParticles() > 0;
  if (!anyParticles && list.flames.empty()) return;

  SpriteBatch batch;
  if (anyParticles)
    for (auto* em : fx->emitters()) {
      if (em->look != ParticleLook::Chunk) {
        particleSprites(*em, batch);
        continue;
      }
      // Debris: small tumbling lit boxes.
      for (auto& p : em->particles()) {
        float s = sizeAt(*em, p);
        glm::mat4 m = glm::translate(glm::mat4(1.f), p.position) *
                      glm::rotate(glm::mat4(1.f), p.spin, glm::normalize(Vec3(0.3f, 1.f, 0.5f))) *
                      glm::scale(glm::mat4(1.f), Vec3(s, s * 0.6f, s * 1.3f));
        r.box(m, Vec4(Vec3(colourAt(*em, p)), 1.f));
      }
    }
  const double time = e.time().time;
  for (auto* source : list.flames) flameSprites(source->flame(), time, batch);
  if (batch.size() == 0) return;

  const glm::mat4 inv = glm::inverse(v.view);
  const Vec3 right = glm::normalize(Vec3(inv[0])), up = glm::normalize(Vec3(inv[1]));
  const Lighting light = sceneLighting(e);
  SpriteLight sl{light.sunDirection, light.sunColour, light.ambient};
  static thread_local std::vector<SpriteVertex> vertices;
  batch.build(v.eye, right, up, sl, vertices);
  r.sprites(vertices, v.projection * v.view);
}

}  // namespace client

/*
 * Emitters join their engine's FxSystem on activation and leave it on deactivation or removal; the
 * system steps them in its late update while simulation is on. A step moves and ages the live
 * particles, drops the expired ones and only then emits, so a new particle first moves in the next
 * step. The system holds plain pointers to emitters, so one that goes away must leave the list
 * first.
 */
#include "engine/fx/particles.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/audio/audio.h"

namespace eng::fx {

namespace {
constexpr float kGravity = 9.81f;

// Any unit vector at most `degrees` off `axis`.
Vec3 inCone(const Vec3& axis, float degrees, float u, float v) {
  // A near-zero axis can't be normalised, so straight up takes its place.
  Vec3 a = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vec3(0.f, 1.f, 0.f);
  // The helper vector changes when the axis is close to vertical, as the cross product of two
  // nearly parallel vectors is almost zero.
  Vec3 side = std::abs(a.y) < 0.9f ? glm::normalize(glm::cross(a, Vec3(0.f, 1.f, 0.f)))
                                   : glm::normalize(glm::cross(a, Vec3(1.f, 0.f, 0.f)));
  Vec3 up = glm::cross(side, a);
  float cosMax = std::cos(glm::radians(std::clamp(degrees, 0.f, 180.f)));
  // Choosing the cosine evenly, not the angle, spreads directions evenly over the cone's cap
  // instead of crowding them round the axis.
  float c = 1.f - u * (1.f - cosMax);
  float s = std::sqrt(std::max(0.f, 1.f - c * c));
  float phi = v * 6.2831853f;
  return a * c + (side * std::cos(phi) + up * std::sin(phi)) * s;
}
}  // namespace

// A xorshift generator: a state of zero would stay zero for ever, which is why onActivated
// replaces it. The low 24 bits fit a float exactly, so the result is at least 0 and below 1.
float ParticleEmitter::random01() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return static_cast<float>(seed_ & 0xFFFFFF) / static_cast<float>(0x1000000);
}

void ParticleEmitter::spawn(const Vec3& at, const Vec3& dir, float strength, const Vec3& carried) {
  // A full emitter drops the newcomer and leaves the older particles to live out their time.
  if (particles_.size() >= maxParticles) return;
  Particle p;
  p.position = at;
  float speed = (speedMin + (speedMax - speedMin) * random01()) * strength;
  p.velocity = inCone(dir, spreadDegrees, random01(), random01()) * speed + carried;
  p.life = std::max(0.01f, lifeMin + (lifeMax - lifeMin) * random01());
  p.size = (0.7f + 0.6f * random01()) * sizeScale;
  p.spin = random01() * 6.2831853f;
  p.spinRate = (random01() - 0.5f) * 14.f;
  particles_.push_back(p);
}

void ParticleEmitter::burst(int count, const Vec3& worldPoint, const Vec3& worldDirection, float strength) {
  ++bursts_;
  lastBurst_ = worldPoint;
  auto* fx = engine().system<FxSystem>();
  if (!fx || !fx->simulating() || !gameObject()->activeInHierarchy()) return;
  // A lower share thins a burst but never empties one.
  if (count > 0) count = std::max(1, static_cast<int>(static_cast<float>(count) * fx->share() + 0.5f));
  // At a share of 0.25, a burst of 10 makes 3 particles and a burst of 1 still makes 1.
  for (int i = 0; i < count; ++i) spawn(worldPoint, worldDirection, strength);
}

void ParticleEmitter::simulate(float dt, float share) {
  // Besides freezing a pause, this keeps dt from being a zero divisor below.
  if (dt <= 0.f) return;
  const float fall = gravity * kGravity * dt;
  // The floor stops strong drag over a long step from reversing the velocity. A drag of 2 over
  // 0.02 s keeps 0.96 of it.
  const float keep = std::max(0.f, 1.f - drag * dt);
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity.y -= fall;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    p.spin += p.spinRate * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  const GameObject& o = object();
  Vec3 carried(0.f);
  if (inheritVelocity > 0.f) {
    const Vec3 here = o.position();
    // Moving 0.2 m in 0.02 s with inheritVelocity 0.5 carries 5 m/s. The first step after
    // activation has no earlier position and carries nothing.
    if (haveLast_) carried = (here - lastAt_) * (inheritVelocity / dt);
    // A jump (a teleport, a respawn) is no motion to carry.
    if (glm::length(carried) > 40.f) carried = Vec3(0.f);
    // Stored after a jump too, so the next step measures from the new place.
    lastAt_ = here;
    haveLast_ = true;
  }
  if (rate > 0.f) {
    // A rate of 30 owes 0.6 particles per 0.02 s step: the first step makes none, the second
    // reaches 1.2, makes one and keeps 0.2.
    carry_ += rate * share * dt;
    const Vec3 mirrored(-offset.x, offset.y, offset.z);
    while (carry_ >= 1.f) {
      carry_ -= 1.f;
      mirrorTurn_ = mirrorX && !mirrorTurn_;
      Vec3 dir = mirrorTurn_ ? Vec3(-direction.x, direction.y, direction.z) : direction;
      spawn(o.position() + o.rotation() * (mirrorTurn_ ? mirrored : offset), o.rotation() * dir, 1.f, carried);
    }
  } else {
    carry_ = 0.f;
  }
}

void ParticleEmitter::onActivated() {
  if (registered_) return;
  FxSystem::of(engine()).add(this);
  registered_ = true;
  // Mixing in the object's id gives emitters that share the starting seed different sequences.
  seed_ ^= static_cast<uint32_t>(gameObject()->id() * 2654435761u);
  if (!seed_) seed_ = 1;
  if (burstOnActivate > 0 && !burstDone_) {
    // Stays set through deactivation, so an object switched on again doesn't burst twice.
    burstDone_ = true;
    const GameObject& o = object();
    burst(burstOnActivate, o.position() + o.rotation() * offset, o.rotation() * direction);
  }
}

void ParticleEmitter::onDeactivated() {
  particles_.clear();
  // Movement while inactive must not count as velocity on return.
  haveLast_ = false;
  if (!registered_) return;
  if (auto* fx = engine().system<FxSystem>()) fx->remove(this);
  registered_ = false;
}

void ParticleEmitter::onRemoved() {
  if (!registered_) return;
  if (auto* fx = engine().system<FxSystem>()) fx->remove(this);
  registered_ = false;
}

void ParticleEmitter::publish(Publisher& p) {
  // Indexed by the enum's value, so the order must match ParticleLook.
  static const char* looks[] = {"spark", "chunk", "puff", "fire"};
  p.field("look", std::string(looks[static_cast<int>(look)]));
  p.field("rate", rate);
  p.field("bursts", bursts_);
  p.field("particles", static_cast<int>(particles_.size()));
  p.field("lastBurstPoint", lastBurst_);
}

FxSystem& FxSystem::of(Engine& e) { return e.ownedSystem<FxSystem>(); }

void FxSystem::setSimulating(bool on) {
  simulating_ = on;
  if (!on)
    for (auto* em : emitters_) em->clear();
}

void FxSystem::lateUpdate(float dt) {
  if (!simulating_) return;
  // Steps through a copy, so an emitter joining or leaving meanwhile can't upset the loop.
  for (auto* em : std::vector<ParticleEmitter*>(emitters_)) em->simulate(dt, share_);
}

size_t FxSystem::liveParticles() const {
  size_t n = 0;
  for (auto* em : emitters_) n += em->particles().size();
  return n;
}

void FxSystem::add(ParticleEmitter* e) {
  if (std::find(emitters_.begin(), emitters_.end(), e) == emitters_.end()) emitters_.push_back(e);
}
void FxSystem::remove(ParticleEmitter* e) { std::erase(emitters_, e); }

bool presented(Engine& e) {
  auto* fx = e.system<FxSystem>();
  if (fx && fx->simulating()) return true;
  auto* audio = e.system<AudioSystem>();
  return audio && audio->device();
}

bool watched(Engine& e) {
  if (presented(e)) return true;
  auto* fx = e.system<FxSystem>();
  return fx && fx->inspected();
}


}  // namespace eng::fx

#pragma once
// Particles: emitters are scene data (what a burst of sparks, a plume of smoke
// or a trail of dust looks like and how it moves); the FxSystem moves their
// particles each frame, in game time, so a pause freezes them. Nothing is
// simulated until the client switches simulation on: headless runs (tests,
// the console, benchmarks) keep only the emitters' settings and counters.
//
//   auto* sparks = obj->addComponent<eng::fx::ParticleEmitter>();
//   sparks->look = eng::fx::ParticleLook::Spark;
//   sparks->burst(40, contactPoint, normal, 1.f);
#include <cstdint>
#include <vector>

#include "engine/core/engine.h"

namespace eng::fx {

// How the client draws a particle.
enum class ParticleLook {
  Spark,  // a thin bright streak along its velocity
  Chunk,  // a small tumbling lit box (debris)
  Puff,   // a soft lit cloud that grows and fades (smoke, dust)
  Fire,   // a soft cloud that glows, adding its light (a burning wreck)
};

struct Particle {
  Vec3 position{0.f};
  Vec3 velocity{0.f};
  float age = 0.f;
  float life = 1.f;
  float size = 1.f;  // multiplier on the emitter's sizes, picked per particle
  float spin = 0.f;  // radians, for chunks
  float spinRate = 0.f;
};

class ParticleEmitter : public Component {
 public:
  ParticleLook look = ParticleLook::Puff;
  // Continuous emission, per second, from the object's position (plus `offset`
  // in the object's frame) along its `direction` (object frame) while `rate` > 0.
  float rate = 0.f;
  Vec3 offset{0.f};
  Vec3 direction{0.f, 1.f, 0.f};
  float spreadDegrees = 25.f;  // half-angle of the cone the particles leave in
  float speedMin = 1.f, speedMax = 2.f;
  float lifeMin = 0.5f, lifeMax = 1.f;
  float sizeStart = 0.2f, sizeEnd = 0.2f;  // metres
  Vec4 colourStart{1.f}, colourEnd{1.f, 1.f, 1.f, 0.f};
  float gravity = 0.f;  // share of the world's downward 9.81 m/s^2 (negative rises)
  float drag = 0.f;     // velocity lost per second, as a share
  size_t maxParticles = 256;
  // Scales the size of the particles made from now on (wheel dust by speed).
  float sizeScale = 1.f;
  // Continuous emission takes turns between `offset` and its mirror across the
  // object's x (the two rear wheels).
  bool mirrorX = false;
  // Share of the emitter's own motion its continuous particles set off with
  // (dust carried along in a truck's wake).
  float inheritVelocity = 0.f;
  // Emitted all at once from the object when it first becomes active (a wreck's debris).
  int burstOnActivate = 0;

  // Emits `count` particles at once at a world point, leaving along a world
  // direction; `strength` scales their speed. Counted even when not simulated.
  void burst(int count, const Vec3& worldPoint, const Vec3& worldDirection, float strength = 1.f);
  int bursts() const { return bursts_; }
  const Vec3& lastBurstPoint() const { return lastBurst_; }

  const std::vector<Particle>& particles() const { return particles_; }
  // Moves, ages and emits `share` of its rate (the FxSystem calls it).
  void simulate(float dt, float share = 1.f);
  void clear() { particles_.clear(); carry_ = 0.f; }

  void onActivated() override;
  void onDeactivated() override;
  void onRemoved() override;
  void publish(Publisher& p) override;

 private:
  void spawn(const Vec3& at, const Vec3& dir, float strength, const Vec3& carried = Vec3(0.f));
  float random01();
  std::vector<Particle> particles_;
  float carry_ = 0.f;  // fractional particles owed by the rate
  int bursts_ = 0;
  Vec3 lastBurst_{0.f};
  uint32_t seed_ = 0x2545F491u;
  bool registered_ = false;
  bool burstDone_ = false;
  bool mirrorTurn_ = false;
  Vec3 lastAt_{0.f};  // where the emitter was at the last step, for its motion
  bool haveLast_ = false;
};

// One per engine. Off by default: the client turns simulation on.
class FxSystem : public System {
 public:
  static FxSystem& of(Engine& e);
  bool simulating() const { return simulating_; }
  // Off drops every live particle.
  void setSimulating(bool on);
  // The share of the particles effects ask for that are made (the graphics
  // quality's): bursts and continuous emission alike, 0..1.
  void setShare(float share) { share_ = share < 0.f ? 0.f : (share > 1.f ? 1.f : share); }
  float share() const { return share_; }
  // Someone reads the scene's look without drawing it (the automation
  // console's queries): the pictures a behaviour keeps for the eye alone
  // (health bars turned to the camera, the radar's blips) are kept up then too.
  void setInspected(bool on) { inspected_ = on; }
  bool inspected() const { return inspected_; }

  void lateUpdate(float dt) override;
  const std::vector<ParticleEmitter*>& emitters() const { return emitters_; }
  size_t liveParticles() const;

  void add(ParticleEmitter* e);
  void remove(ParticleEmitter* e);

 private:
  std::vector<ParticleEmitter*> emitters_;
  bool simulating_ = false;
  bool inspected_ = false;
  float share_ = 1.f;
};

// Whether anybody sees or hears this engine's feedback: a client draws it
// (particles simulated) or a sound device listens. Headless runs answer no,
// and the behaviours that only feed the eyes and ears skip their work.
bool presented(Engine& e);

// Whether anybody looks at this engine's scene: presented, or inspected
// (FxSystem::setInspected). A bench or the balance sweep, which nobody
// watches, answers no, and the pictures kept for the eye alone are skipped;
// they hold no state, so the first frame watched shows them right.
bool watched(Engine& e);

}  // namespace eng::fx

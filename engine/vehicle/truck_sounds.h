#pragma once
// What a truck sounds like and throws up as it drives, worked out each frame
// from its own state: the engine loop's pitch and loudness from speed and
// throttle, the tyre skid's loudness from side slip, the thrusters' roar from
// their intensity, and the wheel dust's rate from speed and slip. The sources
// and the emitter are scene data on the truck (this behaviour sits on the
// truck or an object under it) ; spatial, so heard by distance from the listener; every reference is optional. Nothing is worked out
// while nobody sees or hears it (headless runs).
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/fx/particles.h"
#include "engine/vehicle/thruster.h"

namespace eng {

class RigidBody;
class TruckController;

class TruckSounds : public Behaviour {
 public:
  Ref<AudioSource> engineSound;    // a looping clip
  Ref<AudioSource> skidSound;      // a looping clip
  Ref<AudioSource> thrusterSound;  // a looping clip
  SceneArray<Ref<Thruster>> thrusters;
  Ref<fx::ParticleEmitter> dust;

  float idlePitch = 0.7f;  // standing, engine idling
  float topPitch = 2.1f;   // flat out at top speed
  float idleVolume = 0.35f;
  float engineLevel = 0.55f;  // the engine's share of the mix at full volume
  float roarLevel = 0.45f;    // the thrusters' share at full intensity
  float skidFrom = 2.5f;   // m/s of side slip where the skid begins
  float skidFull = 8.f;    // m/s of side slip for the loudest skid
  float dustPerMetre = 1.6f;  // dust particles per metre driven, at speed

  // The values for a truck state (also what update() applies).
  float enginePitch(float speedShare, float throttle) const;
  float engineVolume(float speedShare, float throttle) const;
  float skidVolume(float sideSlip, bool grounded) const;

  void start() override;
  void update() override;
  void publish(Publisher& p) override;

 private:
  Ref<TruckController> truck_;
  Ref<RigidBody> body_;
  float sideSlip_ = 0.f;
};

}  // namespace eng

#include "engine/vehicle/truck_sounds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicle/truck_controller.h"

namespace eng {

float TruckSounds::enginePitch(float speedShare, float throttle) const {
  float load = std::clamp(0.75f * speedShare + 0.25f * std::abs(throttle), 0.f, 1.f);
  return idlePitch + (topPitch - idlePitch) * load;
}

float TruckSounds::engineVolume(float speedShare, float throttle) const {
  return std::clamp(idleVolume + 0.4f * std::abs(throttle) + 0.25f * speedShare, 0.f, 1.f) * engineLevel;
}

float TruckSounds::skidVolume(float sideSlip, bool grounded) const {
  if (!grounded || skidFull <= skidFrom) return 0.f;
  return std::clamp((sideSlip - skidFrom) / (skidFull - skidFrom), 0.f, 1.f) * 0.8f;
}

void TruckSounds::start() {
  // Nobody to hear or see it (a headless run): it never works anything out.
  if (!fx::presented(engine())) {
    setEnabled(false);
    return;
  }
  truck_ = object().getComponentInParent<TruckController>();
  body_ = object().getComponentInParent<RigidBody>();
  for (auto* s : {engineSound.get(), skidSound.get(), thrusterSound.get()})
    if (s && !s->isPlaying()) {
      s->loop = true;
      s->play();
    }
  if (skidSound) skidSound->setVolume(0.f);
  if (thrusterSound) thrusterSound->setVolume(0.f);
}

void TruckSounds::update() {
  TruckController* t = truck_.get();
  if (!t) return;
  RigidBody* rb = body_.get();
  Vec3 v = rb ? rb->linearVelocity() : Vec3(0.f);
  float speed = glm::length(v);
  const GameObject& truck = t->object();
  float share = t->topSpeed > 0.f ? std::clamp(std::abs(glm::dot(v, truck.forward())) / t->topSpeed, 0.f, 1.f) : 0.f;
  float throttle = t->throttleApplied();
  bool grounded = false;
  for (int i = 0; i < t->wheelCount(); ++i) grounded = grounded || t->wheelOnGround(i);
  sideSlip_ = std::abs(glm::dot(v, truck.right()));

  if (auto* s = engineSound.get()) {
    s->setPitch(enginePitch(share, throttle));
    s->setVolume(engineVolume(share, throttle));
  }
  if (auto* s = skidSound.get()) s->setVolume(skidVolume(sideSlip_, grounded));
  if (auto* s = thrusterSound.get()) {
    float roar = 0.f;
    for (auto& th : thrusters)
      if (th) roar = std::max(roar, th->soundIntensity());
    s->setVolume(roar * roarLevel);
    s->setPitch(0.85f + 0.35f * roar);
  }
  if (auto* d = dust.get()) {
    // Dust by the metre driven at speed, and more where the tyres slide.
    float moving = std::clamp((speed - 3.f) / 10.f, 0.f, 1.f);
    d->rate = grounded ? speed * dustPerMetre * moving + std::max(0.f, sideSlip_ - skidFrom) * 6.f : 0.f;
    // Bigger clouds the faster the wheels throw it.
    d->sizeScale = 0.6f + 0.9f * std::clamp(speed / 25.f, 0.f, 1.f);
  }
}

void TruckSounds::publish(Publisher& p) {
  p.field("engineSound", engineSound);
  p.field("skidSound", skidSound);
  p.field("thrusterSound", thrusterSound);
  p.field("dust", dust);
  p.field("sideSlip", sideSlip_);
}

}  // namespace eng

/*
 * Pushes a rigid body at fixed steps and describes the matching flame for drawing. Starting and
 * stopping only flip a flag, which the fixed update reads to push and the frame update to fade
 * flame and sound. While enabled, the thruster is listed as a flame source.
 */
#include "engine/vehicle/thruster.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/pose.h"
#include "engine/physics/rigid_body.h"

namespace eng {

RigidBody* Thruster::body() {
  // The body found is kept while it lives, which saves a hierarchy search at every step.
  if (!body_.alive()) body_ = Ref<RigidBody>(object().getComponentInParent<RigidBody>());
  return body_.get();
}

void Thruster::fixedUpdate() {
  if (!running_) return;
  RigidBody* rb = body();
  if (!rb) return;
  if (applyAtPosition)
    rb->addForceAtPosition(object().up() * force, object().position());
  else
    rb->addForce(rb->gameObject()->forward() * force);
}

void Thruster::update() {
  float dt = engine().time().deltaTime;
  // With a 0.25 s fade-in a 0.02 s frame adds 0.08. A fade cut short turns back from the value it
  // had reached; a time of 0 jumps straight to the end.
  auto approach = [&](float v) {
    if (running_) return fadeInSeconds > 0.f ? std::min(1.f, v + dt / fadeInSeconds) : 1.f;
    return fadeOutSeconds > 0.f ? std::max(0.f, v - dt / fadeOutSeconds) : 0.f;
  };
  flame_ = approach(flame_);
  sound_ = approach(sound_);
}

void Thruster::onEnable() { render::listLive<render::FlameSource>(&render::DrawList::flames, this, *this); }
void Thruster::onDisable() { render::unlistLive<render::FlameSource>(&render::DrawList::flames, this, *this); }

render::Flame Thruster::flame() const {
  const GameObject& o = object();
  auto* rb = o.getComponentInParent<RigidBody>();
  const GameObject& bodyObj = rb ? rb->object() : o;
  Pose at = blendedPose(o), bodyAt = blendedPose(bodyObj);
  render::Flame f;
  f.direction = applyAtPosition ? at.rotation * kUp : bodyAt.rotation * kForward;
  f.start = at.position;
  // Only a thruster that sits on the body's own object and pushes along its forward needs the
  // offset; others start the flame where they are.
  if (&bodyObj == &o && !applyAtPosition) f.start -= f.direction * flameSetBack;
  f.intensity = flame_;
  if (rb) f.velocity = rb->linearVelocity();
  return f;
}

void Thruster::publish(Publisher& p) {
  p.field("running", running_);
  p.field("force", force);
  p.field("applyAtPosition", applyAtPosition);
  p.field("flame", flame_);
  p.field("sound", sound_);
  p.handler("StartThruster", this, &Thruster::StartThruster);
  p.handler("StopThruster", this, &Thruster::StopThruster);
}

}  // namespace eng

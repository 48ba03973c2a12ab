/*
 * Keeps a body's settings and velocities in the component and passes them on to its Bullet body
 * while it holds an entry in the PhysicsWorld. Friction, restitution, damping and sleep changes
 * reach Bullet at once, while mass, kinematic and centre of mass changes only mark the entry for
 * the next flush. Velocity, force and impulse calls go through live(), which flushes first if the
 * entry is out of date. After a step, recordStep() stores the object's pose, and blendedPose()
 * mixes the last two for drawing between steps.
 */
#include "engine/physics/rigid_body.h"

#include <cstring>

#include "engine/core/engine.h"
#include "engine/physics/physics_internal.h"

namespace eng {

using namespace physics_detail;

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
  // Normally gone already through onRemoved; a component destroyed with its engine lands here.
  if (entry_ && gameObject())
    if (auto* w = engine().system<PhysicsWorld>()) w->impl().unregisterBody(this);
}

// Returns null when the body is not registered. Otherwise a stale entry is flushed first, but it
// may still be outside the world afterwards, so callers that need it there check inWorld again.
BodyEntry* RigidBody::live() const {
  if (!entry_) return nullptr;
  if (!entry_->inWorld || entry_->shapeDirty) PhysicsWorld::of(engine()).flush();
  return entry_;
}

void RigidBody::applySettings() {
  if (!entry_) return;
  btRigidBody* b = entry_->body.get();
  b->setFriction(friction_);
  b->setRestitution(restitution_);
  b->setDamping(linearDamping_, angularDamping_);
  // Bullet's setActivationState() won't leave DISABLE_DEACTIVATION, hence the forced calls. Only
  // that state is reset to active, so changing friction doesn't wake a sleeping body.
  if (neverSleep_ || kinematic_)
    b->forceActivationState(DISABLE_DEACTIVATION);
  else if (b->getActivationState() == DISABLE_DEACTIVATION)
    b->forceActivationState(ACTIVE_TAG);
}

// Only sets flags, so several changes in a row share one rebuild. Without an entry there is
// nothing to mark; the fields already hold the new values.
static void reshape(RigidBody* rb) {
  if (BodyEntry* e = rb->entry()) {
    e->shapeDirty = true;
    PhysicsWorld::of(rb->engine()).impl().structureDirty = true;
  }
}

void RigidBody::setMass(float kg) {
  mass_ = kg;
  reshape(this);
}
void RigidBody::setKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  reshape(this);
}
void RigidBody::setCentreOfMass(const Vec3& local) {
  centreOfMass_ = local;
  reshape(this);
}
void RigidBody::setFriction(float f) {
  friction_ = f;
  applySettings();
}
void RigidBody::setRestitution(float r) {
  restitution_ = r;
  applySettings();
}
void RigidBody::setDamping(float linear, float angular) {
  linearDamping_ = linear;
  angularDamping_ = angular;
  applySettings();
}
void RigidBody::setNeverSleep(bool on) {
  neverSleep_ = on;
  applySettings();
}

void RigidBody::teleport(const Vec3& wanted, const Quat& rotation) {
  const Vec3 position = toVec(boundedPosition(toBt(wanted)));
  // The object moves first because the body's pose is derived from it below, and so that the move
  // holds even without a live body.
  gameObject()->setPositionAndRotation(position, rotation);
  pendingLinear_ = Vec3(0.f);
  pendingAngular_ = Vec3(0.f);
  BodyEntry* e = live();
  if (!e || !e->inWorld) return;
  btTransform t = PhysicsWorld::of(engine()).impl().bodyPoseFromObject(*e);
  btRigidBody* b = e->body.get();
  b->setWorldTransform(t);
  // Bullet keeps separate interpolation values; leaving them would carry the old pose and motion
  // past the jump.
  b->setInterpolationWorldTransform(t);
  b->setCenterOfMassTransform(t);
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->setInterpolationLinearVelocity(btVector3(0, 0, 0));
  b->setInterpolationAngularVelocity(btVector3(0, 0, 0));
  b->clearForces();
  b->activate(true);
  e->version = gameObject()->transformVersion();
  PhysicsWorld::of(engine()).impl().world.updateSingleAabb(b);
}

void RigidBody::setLinearVelocity(const Vec3& wanted) {
  const Vec3 v = toVec(boundedLength(toBt(wanted), kMaxSpeed));
  // Stored before live(), so a flush started there already finds the new value. A kinematic body
  // keeps it here only.
  pendingLinear_ = v;
  if (BodyEntry* e = live(); e && !kinematic_) {
    e->body->setLinearVelocity(toBt(v));
    e->body->activate(true);
  }
}

Vec3 RigidBody::linearVelocity() const {
  if (BodyEntry* e = live(); e && e->inWorld) return toVec(e->body->getLinearVelocity());
  return pendingLinear_;
}

Vec3 RigidBody::angularVelocity() const {
  if (BodyEntry* e = live(); e && e->inWorld) return toVec(e->body->getAngularVelocity());
  return pendingAngular_;
}

void RigidBody::setAngularVelocity(const Vec3& wanted) {
  const Vec3 w = toVec(boundedLength(toBt(wanted), kMaxSpin));
  pendingAngular_ = w;
  if (BodyEntry* e = live(); e && !kinematic_) {
    e->body->setAngularVelocity(toBt(w));
    e->body->activate(true);
  }
}

float RigidBody::speed() const { return glm::length(linearVelocity()); }

void RigidBody::addForce(const Vec3& force) {
  if (BodyEntry* e = live(); e && !kinematic_) {
    e->body->applyCentralForce(toBt(force));
    e->body->activate(true);
  }
}

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint) {
  if (BodyEntry* e = live(); e && !kinematic_) {
    // Bullet wants an offset from the centre of mass, not a world point: centre (2,0,0) and point
    // (2,0,1) give (0,0,1).
    btVector3 rel = toBt(worldPoint) - e->body->getCenterOfMassPosition();
    e->body->applyForce(toBt(force), rel);
    e->body->activate(true);
  }
}

void RigidBody::addTorque(const Vec3& torque) {
  if (BodyEntry* e = live(); e && !kinematic_) {
    e->body->applyTorque(toBt(torque));
    e->body->activate(true);
  }
}

void RigidBody::addImpulse(const Vec3& impulse) {
  if (BodyEntry* e = live(); e && !kinematic_) {
    e->body->applyCentralImpulse(toBt(impulse));
    e->body->activate(true);
  } else if (!kinematic_ && mass_ > 0.f) {
    // Without an entry the impulse becomes a velocity change: 10 on a mass of 2 adds 5. The mass
    // test avoids dividing by zero.
    pendingLinear_ += impulse / mass_;
  }
}

Vec3 RigidBody::position() const { return gameObject()->position(); }
Quat RigidBody::rotation() const { return gameObject()->rotation(); }

void RigidBody::publish(Publisher& p) {
  p.field("mass", mass_);
  p.field("isKinematic", kinematic_);
  // Reading velocities goes through live(), so publishing can trigger a flush.
  p.field("velocity", linearVelocity());
  p.field("angularVelocity", angularVelocity());
  p.field("speed", speed());
  p.field("centreOfMass", centreOfMass_);
}

void RigidBody::onActivated() {
  PhysicsWorld::of(engine()).impl().registerBody(this);
}

void RigidBody::onDeactivated() {
  if (entry_) PhysicsWorld::of(engine()).impl().unregisterBody(this);
}

void RigidBody::onRemoved() { onDeactivated(); }

// Returns false, leaving out untouched, before the first recorded step or once the object has
// moved since the last one. With steps at x 0 and 4, alpha 0.25 gives 1.
bool RigidBody::blendedPose(float alpha, Pose& out) const {
  const GameObject* o = gameObject();
  if (!hasSteps_ || !o || o->transformVersion() != stepVersion_) return false;
  // The same share (bit for bit) of the same two steps gives the same pose.
  if (!blendKept_ || std::memcmp(&keptAlpha_, &alpha, sizeof alpha) != 0) {
    keptBlend_.position = glm::mix(previousStep_.position, lastStep_.position, alpha);
    keptBlend_.rotation = glm::normalize(glm::slerp(previousStep_.rotation, lastStep_.rotation, alpha));
    keptAlpha_ = alpha;
    blendKept_ = true;
  }
  out = keptBlend_;
  return true;
}

void RigidBody::recordStep(uint64_t versionBefore, const Pose& before) {
  GameObject* o = gameObject();
  // A body that code placed since the last step starts again from where it was put.
  previousStep_ = hasSteps_ && stepVersion_ == versionBefore ? lastStep_ : before;
  lastStep_ = Pose{o->position(), o->rotation()};
  stepVersion_ = o->transformVersion();
  hasSteps_ = true;
  // The next step may ask for the same alpha, which would otherwise return the blend of the old
  // poses.
  blendKept_ = false;
}

}  // namespace eng

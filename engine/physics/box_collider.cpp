/*
 * Reports a box's arrival, departure and edits to the physics world, which mostly rebuilds shapes
 * at its next flush; edits made while unregistered are only stored.
 */
#include "engine/physics/box_collider.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_internal.h"

namespace eng {

BoxCollider::~BoxCollider() {
  // Unregisters here if deactivation never did, since the world keeps raw collider pointers.
  if (registered_ && gameObject())
    if (auto* w = engine().system<PhysicsWorld>()) w->impl().unregisterCollider(this);
}

void BoxCollider::changed() {
  if (registered_) PhysicsWorld::of(engine()).impl().colliderChanged(this);
}

void BoxCollider::setSize(const Vec3& s) {
  size_ = s;
  changed();
}

void BoxCollider::setCentre(const Vec3& c) {
  centre_ = c;
  changed();
}

void BoxCollider::publish(Publisher& p) {
  p.field("size", size_);
  p.field("centre", centre_);
}

void BoxCollider::onActivated() {
  registered_ = true;
  PhysicsWorld::of(engine()).impl().registerCollider(this);
}

void BoxCollider::onDeactivated() {
  // Removal also lands here, so a repeated call must do nothing.
  if (!registered_) return;
  registered_ = false;
  PhysicsWorld::of(engine()).impl().unregisterCollider(this);
}

void BoxCollider::onRemoved() { onDeactivated(); }

}  // namespace eng

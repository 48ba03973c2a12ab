#pragma once
// The physics world: rigid bodies built from box colliders, stepped at every
// fixed step of the engine, with contact begin/end callbacks delivered to the
// behaviours of the bodies' objects. The physics library stays behind this
// header; game code sees engine types only.
//
// Get it with PhysicsWorld::of(engine) (an engine-owned system, so it outlives
// every scene object). Bodies and colliders find it themselves.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

class RigidBody;
class BoxCollider;

namespace physics_detail {
struct WorldImpl;
}

struct RaycastHit {
  Vec3 point{0.f};
  Vec3 normal{0.f};
  float distance = 0.f;
  Ref<GameObject> collider;  // the collider's object (a child such as "Front", or a wall)
  Ref<RigidBody> body;       // absent for static geometry
};

// A static collider's box as the physics library holds it.
struct StaticShape {
  Ref<GameObject> collider;  // the object the box was built for
  Vec3 halfExtents{0.f};
  Vec3 centre{0.f};          // world position
};

class PhysicsWorld : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The engine's world, created on first use.
  static PhysicsWorld& of(Engine& e);

  void fixedStep(float dt) override;
  void update(float dt) override;
  void lateUpdate(float dt) override;

  Vec3 gravity() const;
  void setGravity(const Vec3& g);

  // The closest hit along the ray within maxDistance; `ignore` skips one body.
  std::optional<RaycastHit> raycast(const Vec3& from, const Vec3& direction, float maxDistance,
                                    const RigidBody* ignore = nullptr);
  // Bodies whose colliders overlap the sphere, in the order they were created.
  std::vector<RigidBody*> overlapSphere(const Vec3& centre, float radius);

  // Builds, rebuilds and removes bodies after scene changes. Runs by itself
  // before each step and query; callers never need it.
  void flush();

  size_t bodyCount() const;
  size_t staticColliderCount() const;
  // Pairs of bodies currently in contact.
  size_t contactPairCount() const;
  // The static boxes in the world as they stand (no flush first), for checks.
  std::vector<StaticShape> staticShapes() const;

  physics_detail::WorldImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace eng

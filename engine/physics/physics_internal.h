#pragma once
// Private to engine/physics and engine/vehicle: the physics library's side of
// the world, bodies and colliders. Never include this from a public header.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace eng::physics_detail {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toVec(const btVector3& v) { return Vec3(float(v.x()), float(v.y()), float(v.z())); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toQuat(const btQuaternion& q) { return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

// The bounds of a sane body: no truck goes faster than kMaxSpeed or spins
// faster than kMaxSpin, and nothing lies beyond kWorldLimit of the centre.
// Finite but huge values (3e38) overflow inside a step and turn every
// position into NaN, so what is set is bounded, and so is what a step leaves.
inline constexpr btScalar kMaxSpeed = 1000;       // m/s
inline constexpr btScalar kMaxSpin = 200;         // rad/s
inline constexpr btScalar kWorldLimit = 100000;   // m on each axis

// `v` with its length at most `most`; zero when it is not finite.
inline btVector3 boundedLength(const btVector3& v, btScalar most) {
  // In double: the length of (3e38, 3e38, 3e38) overflows a float.
  const double x = v.x(), y = v.y(), z = v.z();
  const double len = std::sqrt(x * x + y * y + z * z);
  if (!std::isfinite(len)) return btVector3(0, 0, 0);
  if (len <= most) return v;
  const double k = most / len;
  return btVector3(btScalar(x * k), btScalar(y * k), btScalar(z * k));
}
inline btScalar boundedCoordinate(btScalar c) {
  return std::isfinite(c) ? std::clamp(c, -kWorldLimit, kWorldLimit) : btScalar(0);
}
inline btVector3 boundedPosition(const btVector3& p) {
  return btVector3(boundedCoordinate(p.x()), boundedCoordinate(p.y()), boundedCoordinate(p.z()));
}

// Whatever owns a collision object in the world: a rigid body or a static collider.
struct Entry {
  uint64_t seq = 0;  // creation order within the world; orders everything we iterate
  bool isBody = false;
  virtual ~Entry() = default;
  virtual btCollisionObject* object() const = 0;
  virtual GameObject* owner() const = 0;
};

// A collider part of a body's compound shape, by child index.
struct Part {
  BoxCollider* collider = nullptr;
  Ref<GameObject> object;
};

// Something that acts on a body at every step and keeps a pointer to it (a raycast vehicle).
struct ActionLink {
  btActionInterface* action = nullptr;
  std::function<void()> detached;  // the body went away; the action no longer runs
};

struct BodyEntry : Entry {
  RigidBody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btBoxShape>> boxes;
  std::vector<Part> parts;
  btTransform com = btTransform::getIdentity();  // object frame -> body frame
  btTransform comInverse = btTransform::getIdentity();  // com.inverse(), kept: every step reads it
  uint64_t version = ~0ull;                      // object transform version last seen
  bool inWorld = false;
  bool shapeDirty = true;
  std::vector<ActionLink> actions;
  float stepInSpeed = 0.f;  // speed going into the current step, before its collision response
  btCollisionObject* object() const override { return body.get(); }
  GameObject* owner() const override { return rb->gameObject(); }
};

struct StaticEntry : Entry {
  BoxCollider* collider = nullptr;
  std::unique_ptr<btCollisionObject> co;
  std::unique_ptr<btBoxShape> box;
  uint64_t version = ~0ull;
  Ref<GameObject> colliderObject;  // the collider's object, as it was when the box was built
  btCollisionObject* object() const override { return co.get(); }
  GameObject* owner() const override { return collider->gameObject(); }
};

struct PairState {
  Entry* a = nullptr;  // lower seq
  Entry* b = nullptr;
  Ref<GameObject> colliderA, colliderB;
  Ref<GameObject> ownerA, ownerB;
  Ref<RigidBody> bodyA, bodyB;
};

using PairKey = std::pair<uint64_t, uint64_t>;  // the two sides' seq, lower first

// The deepest point of a pair's contact found after a step.
struct Touch {
  Entry* a = nullptr;  // lower seq
  Entry* b = nullptr;
  int childA = -1, childB = -1;
  btScalar depth = 0;
  btVector3 point, normalTowardsA;
};

struct ContactEvent {
  bool begin = true;
  Ref<GameObject> receiver;   // the body's object (or the static collider's)
  Ref<GameObject> receiver2;  // the struck collider's own object, when it is another one
  Ref<RigidBody> self, other;
  Contact contact;
};

struct WorldImpl {
  WorldImpl();
  ~WorldImpl();

  Engine* engine = nullptr;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btEmptyShape emptyShape;

  uint64_t nextSeq = 1;
  std::vector<std::unique_ptr<BodyEntry>> bodies;      // creation order
  std::vector<std::unique_ptr<StaticEntry>> statics;   // creation order
  std::vector<BoxCollider*> colliders;                 // active, registration order
  std::set<BoxCollider*> changedColliders;
  bool structureDirty = false;
  bool flushing = false;
  float lastDt = 0.02f;

  std::map<PairKey, PairState> pairs;
  std::vector<std::pair<PairKey, Touch>> touching;  // detectContacts' list, kept for its room
  std::vector<ContactEvent> pending;  // events waiting for delivery
  std::vector<ContactEvent> delivering;  // the round being delivered
  bool inDelivery = false;

  void registerBody(RigidBody* rb);
  void unregisterBody(RigidBody* rb);
  void registerCollider(BoxCollider* c);
  void unregisterCollider(BoxCollider* c);
  void colliderChanged(BoxCollider* c);
  void flush();

  void rebuildBody(BodyEntry& e, const std::vector<BoxCollider*>& parts);
  void addToWorld(BodyEntry& e);
  void removeFromWorld(BodyEntry& e);
  void buildStatic(StaticEntry& s);
  void endPairsOf(Entry* e);
  btTransform bodyPoseFromObject(const BodyEntry& e) const;

  void syncToBodies(float dt);
  void syncFromBodies();
  // Bodies that a step left beyond the bounds are put back within them.
  void keepBodiesBounded();
  void detectContacts();
  void deliver();
  ContactEvent makeEvent(bool begin, const PairState& p, bool sideA, const btVector3& point,
                         const btVector3& normalTowardsA) const;

  RigidBody* ownerBodyOf(BoxCollider* c) const;
  static Entry* entryOf(const btCollisionObject* o) { return static_cast<Entry*>(o->getUserPointer()); }
  Ref<GameObject> partObject(const Entry* e, int childIndex, const btVector3& worldPoint) const;

  // Actions run just before each step, in body order.
  void runActions(float dt);
  void attachAction(BodyEntry& e, btActionInterface* a, std::function<void()> detached);
  void detachAction(BodyEntry* e, btActionInterface* a);
};

// The library body of a component, building pending bodies first; null while inactive.
btRigidBody* bulletBody(RigidBody& rb);

}  // namespace eng::physics_detail

#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace eng {
namespace physics_detail {

WorldImpl::WorldImpl() {
  world.setGravity(btVector3(0, -9.81f, 0));
  // Same inputs, same results: no randomised solver order, no warm start from stale data.
  world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
}

WorldImpl::~WorldImpl() {
  for (auto& b : bodies) {
    if (b->inWorld) world.removeRigidBody(b->body.get());
  }
  for (auto& s : statics)
    if (s->co) world.removeCollisionObject(s->co.get());
  for (auto& b : bodies)
    if (b->rb) b->rb->entry_ = nullptr;
}

RigidBody* WorldImpl::ownerBodyOf(BoxCollider* c) const {
  for (GameObject* o = c->gameObject(); o; o = o->parent())
    for (auto* rb : o->getComponents<RigidBody>())
      if (rb->entry_) return rb;
  return nullptr;
}

void WorldImpl::registerBody(RigidBody* rb) {
  if (rb->entry_) return;
  auto e = std::make_unique<BodyEntry>();
  e->seq = nextSeq++;
  e->isBody = true;
  e->rb = rb;
  btRigidBody::btRigidBodyConstructionInfo info(rb->kinematic_ ? 0.f : rb->mass_, nullptr, &emptyShape);
  e->body = std::make_unique<btRigidBody>(info);
  e->body->setUserPointer(static_cast<Entry*>(e.get()));
  rb->entry_ = e.get();
  bodies.push_back(std::move(e));
  structureDirty = true;
}

void WorldImpl::unregisterBody(RigidBody* rb) {
  BodyEntry* e = rb->entry_;
  if (!e) return;
  // Keep what code set last, for when the body comes back.
  rb->pendingLinear_ = toVec(e->body->getLinearVelocity());
  rb->pendingAngular_ = toVec(e->body->getAngularVelocity());
  endPairsOf(e);
  auto links = std::move(e->actions);
  e->actions.clear();
  removeFromWorld(*e);
  rb->entry_ = nullptr;
  for (auto& l : links)
    if (l.detached) l.detached();
  std::erase_if(bodies, [&](auto& p) { return p.get() == e; });
  structureDirty = true;
}

void WorldImpl::registerCollider(BoxCollider* c) {
  if (std::find(colliders.begin(), colliders.end(), c) == colliders.end()) colliders.push_back(c);
  structureDirty = true;
}

void WorldImpl::unregisterCollider(BoxCollider* c) {
  std::erase(colliders, c);
  changedColliders.erase(c);
  // Nothing may keep the pointer until the next flush: a reload frees colliders
  // and makes new ones, and one made at a freed address would pass for the old
  // one and keep its box.
  for (size_t i = 0; i < statics.size(); ++i) {
    if (statics[i]->collider != c) continue;
    endPairsOf(statics[i].get());
    if (statics[i]->co) world.removeCollisionObject(statics[i]->co.get());
    statics.erase(statics.begin() + long(i));
    break;
  }
  for (auto& b : bodies)
    for (Part& part : b->parts)
      if (part.collider == c) {
        part.collider = nullptr;
        b->shapeDirty = true;
      }
  structureDirty = true;
}

void WorldImpl::colliderChanged(BoxCollider* c) {
  changedColliders.insert(c);
  structureDirty = true;
}

btTransform WorldImpl::bodyPoseFromObject(const BodyEntry& e) const {
  GameObject* o = e.rb->gameObject();
  return toBt(o->position(), o->rotation()) * e.com;
}

void WorldImpl::removeFromWorld(BodyEntry& e) {
  if (!e.inWorld) return;
  world.removeRigidBody(e.body.get());
  e.inWorld = false;
}

void WorldImpl::addToWorld(BodyEntry& e) {
  if (e.inWorld) return;
  world.addRigidBody(e.body.get());
  e.inWorld = true;
}

void WorldImpl::rebuildBody(BodyEntry& e, const std::vector<BoxCollider*>& cols) {
  RigidBody* rb = e.rb;
  bool wasIn = e.inWorld;
  btVector3 lin = wasIn ? e.body->getLinearVelocity() : toBt(rb->pendingLinear_);
  btVector3 ang = wasIn ? e.body->getAngularVelocity() : toBt(rb->pendingAngular_);
  if (wasIn) {
    // The pairs of the old shape end with it; the next step finds the new ones.
    removeFromWorld(e);
  }
  e.com = btTransform(btQuaternion::getIdentity(), toBt(rb->centreOfMass_));
  e.comInverse = e.com.inverse();
  btTransform pose = bodyPoseFromObject(e);
  btTransform inv = pose.inverse();

  e.parts.clear();
  e.boxes.clear();
  std::unique_ptr<btCollisionShape> shape;
  if (!cols.empty()) {
    auto compound = std::make_unique<btCompoundShape>(true, int(cols.size()));
    for (BoxCollider* c : cols) {
      GameObject* co = c->gameObject();
      Vec3 scale = glm::abs(co->lossyScale());
      Vec3 half = glm::max(c->size() * scale * 0.5f, Vec3(0.05f));
      auto box = std::make_unique<btBoxShape>(toBt(half));
      btTransform world = toBt(co->transformPoint(c->centre()), co->rotation());
      compound->addChildShape(inv * world, box.get());
      e.boxes.push_back(std::move(box));
      e.parts.push_back(Part{c, Ref<GameObject>(co)});
    }
    shape = std::move(compound);
  }
  btCollisionShape* use = shape ? shape.get() : &emptyShape;
  e.body->setCollisionShape(use);
  float mass = rb->kinematic_ ? 0.f : std::max(rb->mass_, 1e-4f);
  btVector3 inertia(0, 0, 0);
  if (!rb->kinematic_ && shape) use->calculateLocalInertia(mass, inertia);
  e.body->setMassProps(mass, inertia);
  e.body->updateInertiaTensor();
  e.shape = std::move(shape);
  e.shapeDirty = false;

  int flags = e.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (rb->kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  e.body->setCollisionFlags(flags);
  rb->applySettings();

  e.body->setWorldTransform(pose);
  e.body->setInterpolationWorldTransform(pose);
  e.body->setCenterOfMassTransform(pose);
  if (!rb->kinematic_) {
    e.body->setLinearVelocity(lin);
    e.body->setAngularVelocity(ang);
  } else {
    e.body->setLinearVelocity(btVector3(0, 0, 0));
    e.body->setAngularVelocity(btVector3(0, 0, 0));
  }
  e.body->setInterpolationLinearVelocity(e.body->getLinearVelocity());
  e.body->setInterpolationAngularVelocity(e.body->getAngularVelocity());
  e.version = rb->gameObject()->transformVersion();
  addToWorld(e);
  e.body->activate(true);
}

void WorldImpl::buildStatic(StaticEntry& s) {
  GameObject* o = s.collider->gameObject();
  Vec3 scale = glm::abs(o->lossyScale());
  Vec3 half = glm::max(s.collider->size() * scale * 0.5f, Vec3(0.05f));
  if (s.co) world.removeCollisionObject(s.co.get());
  s.box = std::make_unique<btBoxShape>(toBt(half));
  if (!s.co) {
    s.co = std::make_unique<btCollisionObject>();
    s.co->setUserPointer(static_cast<Entry*>(&s));
    s.co->setFriction(0.8f);
    s.co->setRestitution(0.f);
  }
  s.co->setCollisionShape(s.box.get());
  s.co->setWorldTransform(toBt(o->transformPoint(s.collider->centre()), o->rotation()));
  s.version = o->transformVersion();
  s.colliderObject = Ref<GameObject>(o);
  world.addCollisionObject(s.co.get(), btBroadphaseProxy::StaticFilter,
                           btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
}

void WorldImpl::flush() {
  if (!structureDirty || flushing) return;
  flushing = true;
  structureDirty = false;

  std::map<BodyEntry*, std::vector<BoxCollider*>> wanted;
  std::vector<BoxCollider*> staticWanted;
  for (BoxCollider* c : colliders) {
    if (RigidBody* rb = ownerBodyOf(c))
      wanted[rb->entry_].push_back(c);
    else
      staticWanted.push_back(c);
  }

  // Static geometry: drop what left, build what came, rebuild what changed.
  for (size_t i = 0; i < statics.size();) {
    StaticEntry* s = statics[i].get();
    if (std::find(staticWanted.begin(), staticWanted.end(), s->collider) == staticWanted.end()) {
      endPairsOf(s);
      if (s->co) world.removeCollisionObject(s->co.get());
      statics.erase(statics.begin() + long(i));
    } else {
      if (changedColliders.count(s->collider)) buildStatic(*s);
      ++i;
    }
  }
  for (BoxCollider* c : staticWanted) {
    bool have = std::any_of(statics.begin(), statics.end(), [&](auto& s) { return s->collider == c; });
    if (have) continue;
    auto s = std::make_unique<StaticEntry>();
    s->seq = nextSeq++;
    s->collider = c;
    buildStatic(*s);
    statics.push_back(std::move(s));
  }

  for (auto& bp : bodies) {
    BodyEntry& e = *bp;
    const auto& cols = wanted[&e];
    bool same = cols.size() == e.parts.size();
    for (size_t i = 0; same && i < cols.size(); ++i) same = cols[i] == e.parts[i].collider && e.parts[i].object.alive();
    bool changed = std::any_of(cols.begin(), cols.end(), [&](BoxCollider* c) { return changedColliders.count(c) > 0; });
    if (!same || changed || e.shapeDirty || !e.inWorld) rebuildBody(e, cols);
  }
  changedColliders.clear();
  flushing = false;
}

void WorldImpl::syncToBodies(float) {
  for (auto& bp : bodies) {
    BodyEntry& e = *bp;
    if (!e.inWorld) continue;
    GameObject* o = e.rb->gameObject();
    uint64_t v = o->transformVersion();
    if (e.rb->kinematic_) {
      // The library derives a kinematic body's velocity from its last pose to this one.
      if (v != e.version) {
        e.body->setWorldTransform(bodyPoseFromObject(e));
        e.body->activate(true);
        e.version = v;
        world.updateSingleAabb(e.body.get());
      } else {
        e.body->setInterpolationWorldTransform(e.body->getWorldTransform());
      }
    } else if (v != e.version) {
      // Code moved the object: the body goes with it, keeping its velocity.
      btTransform target = bodyPoseFromObject(e);
      e.body->setWorldTransform(target);
      e.body->setInterpolationWorldTransform(target);
      e.body->activate(true);
      e.version = v;
      world.updateSingleAabb(e.body.get());
    }
  }
  for (auto& sp : statics) {
    StaticEntry& s = *sp;
    GameObject* o = s.collider->gameObject();
    uint64_t v = o->transformVersion();
    if (v == s.version) continue;
    s.co->setWorldTransform(toBt(o->transformPoint(s.collider->centre()), o->rotation()));
    s.version = v;
    world.updateSingleAabb(s.co.get());
  }
}

void WorldImpl::keepBodiesBounded() {
  for (auto& bp : bodies) {
    BodyEntry& e = *bp;
    if (!e.inWorld || e.rb->kinematic_) continue;
    btRigidBody* b = e.body.get();
    b->setLinearVelocity(boundedLength(b->getLinearVelocity(), kMaxSpeed));
    b->setAngularVelocity(boundedLength(b->getAngularVelocity(), kMaxSpin));
    btTransform t = b->getWorldTransform();
    const btQuaternion q = t.getRotation();
    const bool finiteTurn = std::isfinite(q.x() + q.y() + q.z() + q.w()) && q.length2() > btScalar(1e-6);
    const btVector3 p = boundedPosition(t.getOrigin());
    if (finiteTurn && p == t.getOrigin()) continue;
    // Put back within the world, at rest: the step that took it out is forgotten.
    t.setOrigin(p);
    if (!finiteTurn) t.setRotation(btQuaternion::getIdentity());
    b->setWorldTransform(t);
    b->setInterpolationWorldTransform(t);
    b->setCenterOfMassTransform(t);
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->clearForces();
    world.updateSingleAabb(b);
  }
}

void WorldImpl::syncFromBodies() {
  for (auto& bp : bodies) {
    BodyEntry& e = *bp;
    if (!e.inWorld || e.rb->kinematic_) continue;
    GameObject* o = e.rb->gameObject();
    uint64_t before = o->transformVersion();
    Pose was{o->position(), o->rotation()};
    if (e.body->isActive()) {
      btTransform t = e.body->getWorldTransform() * e.comInverse;
      o->setPositionAndRotation(toVec(t.getOrigin()), glm::normalize(toQuat(t.getRotation())));
      e.version = o->transformVersion();
    }
    e.rb->recordStep(before, was);  // the frame blends the last two steps
  }
}

Ref<GameObject> WorldImpl::partObject(const Entry* e, int childIndex, const btVector3& worldPoint) const {
  if (!e->isBody) return Ref<GameObject>(static_cast<const StaticEntry*>(e)->collider->gameObject());
  auto* b = static_cast<const BodyEntry*>(e);
  if (b->parts.empty()) return Ref<GameObject>(b->rb->gameObject());
  if (childIndex >= 0 && size_t(childIndex) < b->parts.size()) return b->parts[size_t(childIndex)].object;
  // No child index from the narrow phase: take the part whose box centre is nearest.
  auto* compound = static_cast<const btCompoundShape*>(b->shape.get());
  btVector3 local = b->body->getWorldTransform().invXform(worldPoint);
  size_t best = 0;
  btScalar bestD = BT_LARGE_FLOAT;
  for (int i = 0; i < compound->getNumChildShapes(); ++i) {
    btScalar d = (compound->getChildTransform(i).getOrigin() - local).length2();
    if (d < bestD) {
      bestD = d;
      best = size_t(i);
    }
  }
  return b->parts[best].object;
}

ContactEvent WorldImpl::makeEvent(bool begin, const PairState& p, bool sideA, const btVector3& point,
                                  const btVector3& normalTowardsA) const {
  ContactEvent ev;
  ev.begin = begin;
  ev.receiver = sideA ? p.ownerA : p.ownerB;
  Ref<GameObject> mine = sideA ? p.colliderA : p.colliderB;
  if (mine.get() != ev.receiver.get()) ev.receiver2 = mine;
  ev.self = sideA ? p.bodyA : p.bodyB;
  ev.other = sideA ? p.bodyB : p.bodyA;
  ev.contact.thisCollider = mine;
  ev.contact.otherObject = sideA ? p.colliderB : p.colliderA;
  ev.contact.otherBody = Ref<Component>(ev.other.get());
  ev.contact.point = toVec(point);
  ev.contact.normal = toVec(sideA ? normalTowardsA : -normalTowardsA);
  ev.contact.speed = ev.self.alive() ? ev.self->speed() : 0.f;
  ev.contact.otherSpeed = ev.other.alive() ? ev.other->speed() : 0.f;
  if (begin) {
    const Entry* mineE = sideA ? p.a : p.b;
    const Entry* otherE = sideA ? p.b : p.a;
    if (mineE->isBody) ev.contact.approachSpeed = static_cast<const BodyEntry*>(mineE)->stepInSpeed;
    if (otherE->isBody) ev.contact.otherApproachSpeed = static_cast<const BodyEntry*>(otherE)->stepInSpeed;
  }
  return ev;
}

void WorldImpl::endPairsOf(Entry* e) {
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->second.a == e || it->second.b == e) {
      pending.push_back(makeEvent(false, it->second, true, btVector3(0, 0, 0), btVector3(0, 0, 0)));
      pending.push_back(makeEvent(false, it->second, false, btVector3(0, 0, 0), btVector3(0, 0, 0)));
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
}

void WorldImpl::detectContacts() {
  // The pairs touching after this step, by key, the deepest point of each (of
  // equal depths, the manifold met first). A sorted list kept between steps:
  // it is made at every step, and a map cost a node per pair.
  auto& now = touching;
  now.clear();
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    Entry* e0 = entryOf(m->getBody0());
    Entry* e1 = entryOf(m->getBody1());
    if (!e0 || !e1 || e0 == e1) continue;
    int deepest = 0;
    for (int k = 1; k < m->getNumContacts(); ++k)
      if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
    const btManifoldPoint& pt = m->getContactPoint(deepest);
    bool swap = e0->seq > e1->seq;
    Touch t;
    t.a = swap ? e1 : e0;
    t.b = swap ? e0 : e1;
    t.childA = swap ? pt.m_index1 : pt.m_index0;
    t.childB = swap ? pt.m_index0 : pt.m_index1;
    t.depth = pt.getDistance();
    t.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
    // The library's normal points from body 1 towards body 0.
    t.normalTowardsA = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
    now.emplace_back(std::make_pair(t.a->seq, t.b->seq), t);
  }
  // By key, equal keys in the order met. In place: the list comes nearly sorted
  // from one step to the next, and a stable sort would borrow a buffer each time.
  for (size_t i = 1; i < now.size(); ++i) {
    if (!(now[i].first < now[i - 1].first)) continue;
    auto moving = now[i];
    size_t j = i;
    for (; j > 0 && moving.first < now[j - 1].first; --j) now[j] = now[j - 1];
    now[j] = moving;
  }
  size_t kept = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    if (kept > 0 && now[kept - 1].first == now[i].first) {
      if (now[i].second.depth < now[kept - 1].second.depth) now[kept - 1] = now[i];
    } else {
      now[kept++] = now[i];
    }
  }
  now.resize(kept);
  auto touches = [&](const PairKey& key) {
    auto it = std::lower_bound(now.begin(), now.end(), key, [](const auto& x, const PairKey& k) { return x.first < k; });
    return it != now.end() && it->first == key;
  };

  // Ends first, then begins, each in pair order.
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (!touches(it->first)) {
      pending.push_back(makeEvent(false, it->second, true, btVector3(0, 0, 0), btVector3(0, 0, 0)));
      pending.push_back(makeEvent(false, it->second, false, btVector3(0, 0, 0), btVector3(0, 0, 0)));
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [key, t] : now) {
    if (pairs.count(key)) continue;
    PairState p;
    p.a = t.a;
    p.b = t.b;
    p.ownerA = Ref<GameObject>(t.a->owner());
    p.ownerB = Ref<GameObject>(t.b->owner());
    p.colliderA = partObject(t.a, t.childA, t.point);
    p.colliderB = partObject(t.b, t.childB, t.point);
    if (t.a->isBody) p.bodyA = Ref<RigidBody>(static_cast<BodyEntry*>(t.a)->rb);
    if (t.b->isBody) p.bodyB = Ref<RigidBody>(static_cast<BodyEntry*>(t.b)->rb);
    auto& stored = pairs.emplace(key, p).first->second;
    pending.push_back(makeEvent(true, stored, true, t.point, t.normalTowardsA));
    pending.push_back(makeEvent(true, stored, false, t.point, t.normalTowardsA));
  }
}

void WorldImpl::deliver() {
  if (!engine || pending.empty()) return;
  // Callbacks may add bodies, remove them or end pairs; those events wait for the next round.
  // Swapped with a list kept for the purpose, so neither gives up its room (a
  // round delivered from inside a callback takes a list of its own).
  std::vector<ContactEvent> own;
  auto& list = inDelivery ? own : delivering;
  std::swap(list, pending);
  const bool outer = !inDelivery;
  inDelivery = true;
  for (auto& ev : list) {
    // Speeds as the bodies have them at the moment of the callback.
    if (ev.self.alive()) ev.contact.speed = ev.self->speed();
    if (ev.other.alive()) ev.contact.otherSpeed = ev.other->speed();
    if (GameObject* r = ev.receiver.get()) engine->dispatchContact(r, ev.contact, ev.begin);
    if (GameObject* r = ev.receiver2.get()) engine->dispatchContact(r, ev.contact, ev.begin);
  }
  list.clear();
  if (outer) inDelivery = false;
}

void WorldImpl::attachAction(BodyEntry& e, btActionInterface* a, std::function<void()> detached) {
  e.actions.push_back(ActionLink{a, std::move(detached)});
}

void WorldImpl::detachAction(BodyEntry* e, btActionInterface* a) {
  if (e) std::erase_if(e->actions, [&](const ActionLink& l) { return l.action == a; });
}

void WorldImpl::runActions(float dt) {
  // Before the step rather than inside it: the impulses they give (suspension,
  // tyres) then go through the step with gravity, and a truck at rest reads
  // zero velocity after the step instead of one step of gravity upwards.
  for (auto& b : bodies)
    if (b->inWorld)
      for (auto& l : b->actions) l.action->updateAction(&world, dt);
}

btRigidBody* bulletBody(RigidBody& rb) {
  physics_detail::BodyEntry* e = rb.entry();
  if (!e) return nullptr;
  PhysicsWorld::of(rb.engine()).flush();
  e = rb.entry();
  return e ? e->body.get() : nullptr;
}

}  // namespace physics_detail

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<physics_detail::WorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(Engine& e) {
  PhysicsWorld& w = e.ownedSystem<PhysicsWorld>();
  w.impl_->engine = &e;
  return w;
}

void PhysicsWorld::fixedStep(float dt) {
  auto& w = *impl_;
  w.flush();
  w.deliver();
  w.flush();
  w.syncToBodies(dt);
  w.lastDt = dt;
  w.runActions(dt);
  // What each body brings into the step: a contact that begins in it reports
  // these as the approach, before the step's collision response slows both.
  for (auto& b : w.bodies)
    if (b->inWorld) b->stepInSpeed = b->body->getLinearVelocity().length();
  // One library step per engine step: the same inputs always give the same result.
  w.world.stepSimulation(dt, 0, dt);
  w.keepBodiesBounded();
  w.syncFromBodies();
  w.detectContacts();
  w.deliver();
}

void PhysicsWorld::update(float) {
  impl_->flush();
  impl_->deliver();
}

void PhysicsWorld::lateUpdate(float) { impl_->flush(); }

void PhysicsWorld::flush() { impl_->flush(); }

Vec3 PhysicsWorld::gravity() const { return physics_detail::toVec(impl_->world.getGravity()); }
void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->world.setGravity(physics_detail::toBt(g));
  for (auto& b : impl_->bodies)
    if (b->inWorld) {
      b->body->setGravity(physics_detail::toBt(g));
      b->body->activate(true);
    }
}

size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::staticColliderCount() const { return impl_->statics.size(); }
size_t PhysicsWorld::contactPairCount() const { return impl_->pairs.size(); }

std::vector<StaticShape> PhysicsWorld::staticShapes() const {
  std::vector<StaticShape> out;
  for (auto& s : impl_->statics) {
    StaticShape shape;
    shape.collider = s->colliderObject;
    if (s->box) shape.halfExtents = physics_detail::toVec(s->box->getHalfExtentsWithMargin());
    if (s->co) shape.centre = physics_detail::toVec(s->co->getWorldTransform().getOrigin());
    out.push_back(shape);
  }
  return out;
}

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  const btCollisionObject* ignore = nullptr;
  int child = -1;
  RayCallback(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (ignore && proxy->m_clientObject == ignore) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  std::vector<physics_detail::Entry*> found;
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    for (auto* w : {a, b}) {
      auto* e = physics_detail::WorldImpl::entryOf(w->getCollisionObject());
      if (e && e->isBody) found.push_back(e);
    }
    return 0;
  }
};
}  // namespace

namespace {
// Room left round every box below, so the float rounding of this test never
// rules out a touch the library's own test would find.
constexpr btScalar kRaySlack = btScalar(0.01);

// The segment a -> b, set up for many box tests (one division per axis).
struct Segment {
  btVector3 a, inverse, low, high;  // low..high: the box round the segment
  bool flat[3];
  Segment(const btVector3& from, const btVector3& to) : a(from) {
    for (int i = 0; i < 3; ++i) {
      const btScalar d = to[i] - from[i];
      flat[i] = std::fabs(d) < btScalar(1e-12);
      inverse[i] = flat[i] ? btScalar(0) : btScalar(1) / d;
      low[i] = std::min(from[i], to[i]);
      high[i] = std::max(from[i], to[i]);
    }
  }
  // Whether it touches the box min..max grown by the slack.
  bool touches(const btVector3& min, const btVector3& max) const {
    // Most boxes lie off to one side of the segment's own box.
    for (int i = 0; i < 3; ++i)
      if (high[i] < min[i] - kRaySlack || low[i] > max[i] + kRaySlack) return false;
    btScalar enter = 0, leave = 1;
    for (int i = 0; i < 3; ++i) {
      const btScalar lo = min[i] - kRaySlack, hi = max[i] + kRaySlack;
      if (flat[i]) {
        if (a[i] < lo || a[i] > hi) return false;
        continue;
      }
      btScalar t0 = (lo - a[i]) * inverse[i], t1 = (hi - a[i]) * inverse[i];
      if (t0 > t1) std::swap(t0, t1);
      enter = std::max(enter, t0);
      leave = std::min(leave, t1);
      if (enter > leave) return false;
    }
    return true;
  }
};

// Whether the library's ray test from a to b could report anything but `ignore`.
// It only reports an object whose box in the broadphase the ray crosses and whose
// shape (each part's, for a compound) it touches where the object stands now,
// so a ray that clears all of those boxes hits nothing, and the search is
// skipped. Most of the play camera's rays are of that kind.
bool rayMayHit(const btCollisionWorld& world, const btVector3& a, const btVector3& b, const btCollisionObject* ignore) {
  const btCollisionObjectArray& objects = world.getCollisionObjectArray();
  const Segment ray(a, b);
  for (int i = 0; i < objects.size(); ++i) {
    const btCollisionObject* o = objects[i];
    if (o == ignore) continue;
    const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    if (!proxy) continue;  // outside the broadphase: the library's search never meets it
    const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(proxy)->leaf;
    if (!leaf) return true;
    if (!ray.touches(leaf->volume.Mins(), leaf->volume.Maxs())) continue;
    const btCollisionShape* shape = o->getCollisionShape();
    if (!shape->isCompound()) return true;
    // A compound is hit only through one of its parts: the ray in its frame, against each part's box.
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    const btTransform& pose = o->getWorldTransform();
    const Segment local(pose.invXform(a), pose.invXform(b));
    for (int k = 0; k < compound->getNumChildShapes(); ++k) {
      btVector3 min, max;
      compound->getChildShape(k)->getAabb(compound->getChildTransform(k), min, max);
      if (local.touches(min, max)) return true;
    }
  }
  return false;
}
}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& from, const Vec3& direction, float maxDistance,
                                                const RigidBody* ignore) {
  using namespace physics_detail;
  impl_->flush();
  float len = glm::length(direction);
  if (len <= 0.f || maxDistance <= 0.f) return std::nullopt;
  Vec3 d = direction / len;
  btVector3 a = toBt(from), b = toBt(from + d * maxDistance);
  RayCallback cb(a, b);
  if (ignore && ignore->entry()) cb.ignore = ignore->entry()->body.get();
  if (!rayMayHit(impl_->world, a, b, cb.ignore)) return std::nullopt;
  impl_->world.rayTest(a, b, cb);
  if (!cb.hasHit()) return std::nullopt;
  Entry* e = WorldImpl::entryOf(cb.m_collisionObject);
  if (!e) return std::nullopt;
  RaycastHit hit;
  hit.point = toVec(cb.m_hitPointWorld);
  hit.normal = toVec(cb.m_hitNormalWorld.normalized());
  hit.distance = float(cb.m_closestHitFraction) * maxDistance;
  hit.collider = impl_->partObject(e, cb.child, cb.m_hitPointWorld);
  if (e->isBody) hit.body = Ref<RigidBody>(static_cast<BodyEntry*>(e)->rb);
  return hit;
}

std::vector<RigidBody*> PhysicsWorld::overlapSphere(const Vec3& centre, float radius) {
  using namespace physics_detail;
  impl_->flush();
  btSphereShape sphere(std::max(radius, 1e-3f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
  OverlapCallback cb;
  impl_->world.contactTest(&probe, cb);
  std::sort(cb.found.begin(), cb.found.end(), [](Entry* x, Entry* y) { return x->seq < y->seq; });
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  std::vector<RigidBody*> out;
  for (auto* e : cb.found) out.push_back(static_cast<BodyEntry*>(e)->rb);
  return out;
}

}  // namespace eng

#include "engine/vehicle/truck_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/live_list.h"
#include "engine/fx/particles.h"
#include "engine/input/input.h"
#include "engine/physics/physics_internal.h"

namespace eng {

using namespace physics_detail;

namespace {

TouchMode g_touchMode = TruckController::kDefaultTouchMode;

// Wheel rays that see everything but the truck's own body (the static arena
// included, which is no rigid body).
struct ChassisRaycaster : btVehicleRaycaster {
  btDynamicsWorld* world;
  const btCollisionObject* self;
  ChassisRaycaster(btDynamicsWorld* w, const btCollisionObject* s) : world(w), self(s) {}

  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    Callback(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestRayResultCallback(a, b), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (proxy->m_clientObject == self) return false;
      return ClosestRayResultCallback::needsCollision(proxy);
    }
  };

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    Callback cb(from, to, self);
    world->rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.m_collisionObject->hasContactResponse()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    // The vehicle only tests for a hit; it grips the ground as a fixed body.
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }
};

float clampf(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

// Share of the drive left at a fraction of top speed: full at first, none at the top.
float driveFalloff(float fraction) {
  if (fraction <= 0.f) return 1.f;
  return std::max(0.f, 1.f - fraction * fraction);
}

}  // namespace

const char* touchModeName(TouchMode m) {
  switch (m) {
    case TouchMode::Buttons:
      return "Buttons";
    case TouchMode::SteeringWheel:
      return "SteeringWheel";
    case TouchMode::Tilt:
      return "Tilt";
  }
  return "Buttons";
}

struct TruckController::Vehicle {
  BodyEntry* entry = nullptr;
  btRigidBody* chassis = nullptr;
  WorldImpl* world = nullptr;
  btRaycastVehicle::btVehicleTuning tuning;
  std::unique_ptr<ChassisRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
};

void bindDriveKeys(Input& in) {
  const std::string steer(kSteerAxis), throttle(kThrottleAxis);
  for (const char* k : {"up", "w"}) in.bindKey({k, throttle, 1.f, 0.f});
  for (const char* k : {"down", "s"}) in.bindKey({k, throttle, -1.f, 0.f});
  for (const char* k : {"left", "a"}) in.bindKey({k, steer, -1.f, 0.f});
  for (const char* k : {"right", "d"}) in.bindKey({k, steer, 1.f, 0.f});
  in.bindPad({"leftx", steer, 1.f, 0.f});
  in.bindPad({"righttrigger", throttle, 1.f, 0.f});
  in.bindPad({"lefttrigger", throttle, -1.f, 0.f});
}

TruckController::TruckController() = default;
TruckController::~TruckController() { dropVehicle(); }

void TruckController::setTouchMode(TouchMode m) { g_touchMode = m; }
TouchMode TruckController::touchMode() { return g_touchMode; }

void TruckController::setThrottle(float v) { throttle_ = clampf(v, -1.f, 1.f); }
void TruckController::setBrake(float v) { brake_ = clampf(v, 0.f, 1.f); }
void TruckController::setSteer(float v) { steer_ = clampf(v, -1.f, 1.f); }
void TruckController::setInputs(float throttle, float steer, float brake) {
  setThrottle(throttle);
  setSteer(steer);
  setBrake(brake);
}

float TruckController::speed() const {
  auto* rb = object().getComponent<RigidBody>();
  return rb ? rb->speed() : 0.f;
}

float TruckController::forwardSpeed() const {
  auto* rb = object().getComponent<RigidBody>();
  return rb ? glm::dot(rb->linearVelocity(), object().forward()) : 0.f;
}

int TruckController::wheelCount() const { return vehicle_ ? vehicle_->vehicle->getNumWheels() : 0; }

bool TruckController::wheelOnGround(int i) const {
  if (i < 0 || i >= wheelCount()) return false;
  return vehicle_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

Vec3 TruckController::wheelPosition(int i) const {
  if (i < 0 || i >= wheelCount()) return object().position();
  return toVec(vehicle_->vehicle->getWheelInfo(i).m_worldTransform.getOrigin());
}

Quat TruckController::wheelRotation(int i) const {
  if (i < 0 || i >= wheelCount()) return object().rotation();
  return toQuat(vehicle_->vehicle->getWheelInfo(i).m_worldTransform.getRotation());
}

void TruckController::dropVehicle() {
  if (!vehicle_) return;
  auto v = std::move(vehicle_);
  // A vehicle whose body went away was taken out then (and reset); this one's body is still there.
  v->world->detachAction(v->entry, v->vehicle.get());
}

bool TruckController::ensureVehicle() {
  auto* rb = object().getComponent<RigidBody>();
  if (!rb) return false;
  // Every step asks: with nothing waiting to be built, the body is the one the vehicle drives.
  if (vehicle_ && !vehicle_->world->structureDirty && rb->entry() == vehicle_->entry &&
      vehicle_->entry->body.get() == vehicle_->chassis)
    return true;
  btRigidBody* chassis = bulletBody(*rb);
  if (!chassis) {
    dropVehicle();
    return false;
  }
  if (vehicle_ && vehicle_->chassis == chassis) return true;
  dropVehicle();

  auto v = std::make_unique<Vehicle>();
  v->entry = rb->entry();
  v->chassis = chassis;
  v->world = &PhysicsWorld::of(engine()).impl();
  auto& t = v->tuning;
  t.m_suspensionStiffness = suspensionStiffness;
  t.m_suspensionCompression = dampingCompression;
  t.m_suspensionDamping = dampingRelaxation;
  t.m_maxSuspensionTravelCm = maxSuspensionTravel * 100.f;
  t.m_frictionSlip = wheelGrip;
  // Well above the truck's weight on one wheel, so hard landings are caught.
  t.m_maxSuspensionForce = std::max(1.f, rb->mass()) * 9.81f * 6.f;
  v->raycaster = std::make_unique<ChassisRaycaster>(&v->world->world, chassis);
  v->vehicle = std::make_unique<btRaycastVehicle>(t, chassis, v->raycaster.get());
  v->vehicle->setCoordinateSystem(0, 1, 2);

  // The vehicle works in the body's frame, which sits at the centre of mass.
  const btVector3 com = toBt(rb->centreOfMass());
  const btVector3 down(0, -1, 0), axle(-1, 0, 0);
  const struct {
    float x, z;
    bool front;
  } wheels[] = {{-halfTrack, frontAxle, true}, {halfTrack, frontAxle, true}, {-halfTrack, rearAxle, false}, {halfTrack, rearAxle, false}};
  for (auto& w : wheels) {
    btVector3 mount = btVector3(w.x, wheelMountHeight, w.z) - com;
    btWheelInfo& info = v->vehicle->addWheel(mount, down, axle, suspensionRestLength, wheelRadius, t, w.front);
    info.m_rollInfluence = rollInfluence;
  }
  v->vehicle->resetSuspension();
  for (int i = 0; i < v->vehicle->getNumWheels(); ++i) v->vehicle->updateWheelTransform(i, false);
  chassis->forceActivationState(DISABLE_DEACTIVATION);

  Vehicle* raw = v.get();
  v->world->attachAction(*v->entry, v->vehicle.get(), [this, raw] {
    if (vehicle_.get() == raw) vehicle_.reset();
  });
  vehicle_ = std::move(v);
  return true;
}

void TruckController::keepUpright(float dt) {
  btRigidBody* chassis = vehicle_->chassis;
  const Vec3 up = object().up();
  auto* rb = object().getComponent<RigidBody>();

  // On its side or roof and almost still: back on its wheels, same place and heading.
  if (autoRightAfter > 0.f && up.y < 0.5f && rb->speed() < 2.f)
    tippedFor_ += dt;
  else
    tippedFor_ = 0.f;
  if (tippedFor_ >= autoRightAfter && autoRightAfter > 0.f) {
    tippedFor_ = 0.f;
    ++autoRights_;
    Vec3 fwd = object().forward();
    float heading = std::fabs(fwd.y) > 0.99f ? headingOf(-up) : headingOf(fwd);
    Vec3 pos = object().position();
    rb->teleport(pos + Vec3(0, wheelRadius + suspensionRestLength, 0), headingToQuat(heading));
    return;
  }

  if (uprightStiffness <= 0.f && uprightDamping <= 0.f) return;
  // Wanted angular acceleration about the horizontal axes only: yaw stays free.
  btVector3 tilt = toBt(glm::cross(up, kUp));
  btVector3 w = chassis->getAngularVelocity();
  btVector3 wFlat(w.x(), 0, w.z());
  btVector3 accel = tilt * uprightStiffness - wFlat * uprightDamping;
  accel.setY(0);
  // Torque for that acceleration, whatever the truck's mass and shape.
  const btMatrix3x3& inv = chassis->getInvInertiaTensorWorld();
  if (std::fabs(inv.determinant()) < 1e-12f) return;
  chassis->applyTorque(inv.inverse() * accel);
}

void TruckController::fixedUpdate() {
  if (!ensureVehicle()) return;
  keepUpright(engine().time().deltaTime);
  if (!vehicle_) return;
  btRaycastVehicle& v = *vehicle_->vehicle;
  const float dt = engine().time().deltaTime;
  const float fwd = forwardSpeed();

  if (playerInput) {
    Input& in = Input::of(engine());
    setThrottle(in.axis(kThrottleAxis));
    setSteer(in.axis(kSteerAxis));
    setBrake(0.f);
  }
  float thr = 0.f, brk = 0.f, str = 0.f;
  if (control) {
    thr = throttle_;
    str = steer_;
    brk = brake_;
  }
  applied_ = thr;

  // The wheels follow the steer input at a steady rate.
  float maxStep = steerRate * dt;
  steerState_ += clampf(str - steerState_, -maxStep, maxStep);
  float speedShare = clampf(std::fabs(fwd) / std::max(topSpeed, 0.1f), 0.f, 1.f);
  steerAngle_ = steerState_ * maxSteerAngle * (1.f + (highSpeedSteerFactor - 1.f) * speedShare);

  // Brake or reverse is decided here and only here: a throttle against the
  // way the truck rolls brakes first.
  float engineForce = 0.f, brakeForce = 0.f;
  brakeApplied_ = 0.f;
  if (!control) {
    brakeForce = controlOffBrakeForce;
  } else {
    if (thr > 0.f) {
      if (fwd < -1.f)
        brakeApplied_ = thr;  // rolling back: the pedal brakes first
      else
        engineForce = maxEngineForce * thr * driveFalloff(fwd / std::max(topSpeed, 0.1f));
    } else if (thr < 0.f) {
      if (fwd > 1.f)
        brakeApplied_ = -thr;
      else
        engineForce = maxEngineForce * thr * driveFalloff(-fwd / std::max(reverseTopSpeed, 0.1f));
    } else {
      brakeForce = rollingBrakeForce;
    }
    if (brk > 0.f) {
      brakeApplied_ = std::max(brakeApplied_, brk);
      engineForce *= 1.f - brk;
    }
    brakeForce = std::max(brakeForce, maxBrakeForce * brakeApplied_);
  }

  const float steerRad = glm::radians(steerAngle_);
  const int n = v.getNumWheels();
  // Written into the wheels as the library's setters do (they only store),
  // without a call into the library for each value of each wheel.
  for (int i = 0; i < n; ++i) {
    btWheelInfo& wheel = v.m_wheelInfo[i];
    wheel.m_engineForce = engineForce / float(n);
    // The library takes the brake as an impulse per step.
    wheel.m_brake = brakeForce / float(n) * dt;
    wheel.m_steering = wheel.m_bIsFrontWheel ? steerRad : 0.f;
  }
}

void TruckController::lateUpdate() {
  // Wheel models follow their wheels only where someone watches; physics never reads them.
  if (!vehicle_ || wheelVisuals.empty() || !fx::presented(engine())) return;
  btRaycastVehicle& v = *vehicle_->vehicle;
  for (int i = 0; i < v.getNumWheels() && size_t(i) < wheelVisuals.size(); ++i) {
    GameObject* w = wheelVisuals[i].get();
    if (!w) continue;
    // Placing the wheel clears the library's contact flags until the next step;
    // wheelOnGround reads them between steps, so they are put back.
    btWheelInfo::RaycastInfo& ray = v.getWheelInfo(i).m_raycastInfo;
    const bool inContact = ray.m_isInContact;
    void* ground = ray.m_groundObject;
    v.updateWheelTransform(i, true);
    ray.m_isInContact = inContact;
    ray.m_groundObject = ground;
    const btTransform& t = v.getWheelInfo(i).m_worldTransform;
    w->setPositionAndRotation(toVec(t.getOrigin()), toQuat(t.getRotation()));
  }
}

void TruckController::onEnable() { putLive(this); }

std::vector<TruckController*> TruckController::running(Engine& e) { return liveInHierarchyOrder<TruckController>(e); }

void TruckController::onDisable() {
  takeLive(this);
  // A switched-off controller leaves the truck standing on its wheels, braked.
  applied_ = 0.f;
  if (!vehicle_) return;
  btRaycastVehicle& v = *vehicle_->vehicle;
  for (int i = 0; i < v.getNumWheels(); ++i) {
    v.applyEngineForce(0.f, i);
    v.setBrake(controlOffBrakeForce / float(v.getNumWheels()) * engine().time().fixedDeltaTime, i);
  }
}

void TruckController::onDestroy() { dropVehicle(); }

void TruckController::publish(Publisher& p) {
  p.field("control", control);
  p.field("speed", speed());
  p.field("forwardSpeed", forwardSpeed());
  p.field("throttle", throttle_);
  p.field("throttleApplied", applied_);
  p.field("brake", brake_);
  p.field("brakeApplied", brakeApplied_);
  p.field("playerInput", playerInput);
  p.field("steer", steer_);
  p.field("steerAngle", steerAngle_);
  p.field("touchMode", std::string(touchModeName(g_touchMode)));
  p.field("topSpeed", topSpeed);
  p.field("maxEngineForce", maxEngineForce);
  p.handler("ControlOn", this, &TruckController::ControlOn);
  p.handler("ControlOff", this, &TruckController::ControlOff);
}

}  // namespace eng

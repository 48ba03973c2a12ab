#pragma once
// A rigid body on an object. Its shape is the compound of the BoxColliders on
// its own object and on its descendants (down to the next RigidBody). The body
// exists while its object is active in the hierarchy; settings made before that
// are kept and applied when it is built.
#include "engine/core/body.h"
#include "engine/core/object.h"
#include "engine/core/pose.h"

namespace eng {

class PhysicsWorld;

namespace physics_detail {
struct BodyEntry;
struct WorldImpl;
}

class RigidBody : public Component, public BodyControl, public PoseHistory {
 public:
  RigidBody();
  ~RigidBody() override;

  // Mass in kg (world units are metres). Ignored while kinematic.
  float mass() const { return mass_; }
  void setMass(float kg);
  // Kinematic bodies follow their object (moved by code) and push dynamic ones.
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool on);
  // Local point (in the object's frame) that the body turns about; a low one keeps trucks upright.
  const Vec3& centreOfMass() const { return centreOfMass_; }
  void setCentreOfMass(const Vec3& local);
  float friction() const { return friction_; }
  void setFriction(float f);
  float restitution() const { return restitution_; }
  void setRestitution(float r);
  float linearDamping() const { return linearDamping_; }
  float angularDamping() const { return angularDamping_; }
  void setDamping(float linear, float angular);
  // Bodies that never sleep (vehicles) stay awake even when at rest.
  void setNeverSleep(bool on);

  // BodyControl.
  void teleport(const Vec3& position, const Quat& rotation) override;
  void setLinearVelocity(const Vec3& v) override;
  Vec3 linearVelocity() const override;

  Vec3 angularVelocity() const;  // radians per second, world axes
  void setAngularVelocity(const Vec3& w);
  float speed() const;  // length of the linear velocity
  // Forces in newtons, world axes, for the next physics step only.
  void addForce(const Vec3& force);
  void addForceAtPosition(const Vec3& force, const Vec3& worldPoint);
  void addTorque(const Vec3& torque);
  // A change of velocity at once (impulse in N*s).
  void addImpulse(const Vec3& impulse);

  // World pose of the body's object as the simulation sees it.
  Vec3 position() const;
  Quat rotation() const;

  // PoseHistory: the last two step poses, blended.
  bool blendedPose(float alpha, Pose& out) const override;
  // After each step: the pose the step left, and the one the object had before
  // it (`versionBefore` tells whether code moved the object since the last step).
  void recordStep(uint64_t versionBefore, const Pose& before);

  // True while the body is in the world.
  bool built() const { return entry_ != nullptr; }

  void publish(Publisher& p) override;
  void onActivated() override;
  void onDeactivated() override;
  void onRemoved() override;

  physics_detail::BodyEntry* entry() const { return entry_; }

 private:
  friend struct physics_detail::WorldImpl;
  void applySettings();
  physics_detail::BodyEntry* live() const;  // builds pending bodies first

  float mass_ = 1.f;
  bool kinematic_ = false;
  bool neverSleep_ = false;
  Vec3 centreOfMass_{0.f};
  float friction_ = 0.5f;
  float restitution_ = 0.f;
  float linearDamping_ = 0.f;
  float angularDamping_ = 0.05f;
  // Velocities set before the body is built, applied when it is.
  Vec3 pendingLinear_{0.f};
  Vec3 pendingAngular_{0.f};
  bool registered_ = false;
  Pose previousStep_, lastStep_;
  uint64_t stepVersion_ = ~0ull;
  bool hasSteps_ = false;
  // The last blend worked out and its share: the camera and its followers ask
  // for the same frame's blend of the same body.
  mutable bool blendKept_ = false;
  mutable float keptAlpha_ = 0.f;
  mutable Pose keptBlend_;
  physics_detail::BodyEntry* entry_ = nullptr;
};

}  // namespace eng

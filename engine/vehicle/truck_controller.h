#pragma once
// A drivable monster truck: four big wheels on long soft suspension under the
// RigidBody of the same object. A computer driver sets throttle, brake and
// steer; the player's truck (playerInput) reads them from the input's drive
// axes instead, and from nowhere else. The truck obeys them only while
// `control` is on. With control off it gets no drive and no steering and holds
// itself with a strong brake.
//
// Units: metres, seconds, kilograms, newtons. Settings are read when the truck
// comes to life (wheel layout, suspension) or every step (forces, speeds).
#include <memory>

#include <string_view>

#include "engine/core/object.h"
#include "engine/vehicle/touch_mode.h"

namespace eng {

class Input;
class RigidBody;

// The player's drive axes (eng::Input): steer -1 (left) .. 1 (right); throttle
// -1..1, positive drives forwards, negative brakes while the truck rolls
// forwards and reverses once it stands (and the other way round).
inline constexpr std::string_view kSteerAxis = "Horizontal";  // eng::kHorizontalAxis
inline constexpr std::string_view kThrottleAxis = "Vertical";  // eng::kVerticalAxis

// Binds the keyboard's arrows and WASD and the gamepad's left stick and
// triggers to the drive axes.
void bindDriveKeys(Input& in);

class TruckController : public Behaviour {
 public:
  TruckController();
  ~TruckController() override;

  // ---- the control flag: drive only while on.
  bool control = true;

  // ---- drive (read every step)
  float maxEngineForce = 14000.f;       // N, all four wheels together, at standstill
  float topSpeed = 22.f;                // m/s forward; the drive fades out towards it
  float reverseTopSpeed = 8.f;          // m/s backwards
  float maxBrakeForce = 18000.f;        // N, all wheels, at full brake
  float rollingBrakeForce = 1200.f;     // N, with no throttle: the truck coasts to a stop
  float controlOffBrakeForce = 15000.f; // N, while control is off
  float maxSteerAngle = 32.f;           // degrees at the front wheels, at low speed
  float highSpeedSteerFactor = 0.45f;   // share of the steer angle left at top speed
  float steerRate = 5.f;                // how fast the wheels follow the steer input, per second

  // ---- wheels and suspension (read when the truck comes to life)
  float wheelRadius = 0.8f;
  float halfTrack = 1.3f;          // x of the wheels from the centre line
  float frontAxle = 1.6f;          // z of the front wheels
  float rearAxle = -1.6f;          // z of the rear wheels
  float wheelMountHeight = -0.3f;  // y of the suspension tops in the truck's frame
  float suspensionRestLength = 0.8f;
  float suspensionStiffness = 14.f;   // per unit of the truck's mass
  float dampingRelaxation = 2.6f;
  float dampingCompression = 3.4f;
  float maxSuspensionTravel = 0.6f;   // m
  float wheelGrip = 1.8f;             // friction slip of the tyres
  float rollInfluence = 0.08f;        // 0 keeps side forces from rolling the truck at all

  // ---- staying on the wheels (read every step)
  // A soft spring that turns the truck back upright after a hit tilts it: the
  // angular acceleration is uprightStiffness * tilt minus uprightDamping * roll/pitch rate.
  float uprightStiffness = 25.f;
  float uprightDamping = 10.f;
  // A truck left on its side or roof (tilted past 60 degrees, almost still) for
  // this long is put back on its wheels where it lies; 0 never does.
  float autoRightAfter = 3.f;

  // ---- inputs, each clamped to its range: throttle -1..1 (negative reverses),
  // brake 0..1, steer -1..1 (positive turns right, clockwise seen from above).
  void setThrottle(float v);
  void setBrake(float v);
  void setSteer(float v);
  float throttle() const { return throttle_; }
  float brake() const { return brake_; }
  float steer() const { return steer_; }
  void setInputs(float throttle, float steer, float brake = 0.f);

  // ---- the player's truck: throttle and steer are the input's drive axes,
  // resolved over every source (keys, pad, on-screen controls, tilt, the bot).
  bool playerInput = false;

  // ---- the run's touch-control mode (the settings panel sets it)
  static void setTouchMode(TouchMode m);
  static TouchMode touchMode();
  static constexpr TouchMode kDefaultTouchMode = TouchMode::Buttons;

  // ---- state
  float speed() const;         // m/s, length of the body's velocity
  int autoRights() const { return autoRights_; }  // times it was put back on its wheels
  float forwardSpeed() const;  // m/s along the truck's forward, negative backwards
  float throttleApplied() const { return applied_; }  // what drove this step, 0 without control
  float brakeApplied() const { return brakeApplied_; }  // share of the full brake this step, 0..1
  float steerAngle() const { return steerAngle_; }    // degrees at the front wheels now
  int wheelCount() const;
  bool wheelOnGround(int i) const;
  Vec3 wheelPosition(int i) const;  // world centre of wheel i (front left, front right, rear left, rear right)
  Quat wheelRotation(int i) const;
  // Objects moved onto the wheels every late update (visual wheels), by wheel index.
  SceneArray<Ref<GameObject>> wheelVisuals;

  // Handlers for the console and bindings.
  void ControlOn() { control = true; }
  void ControlOff() { control = false; }

  void fixedUpdate() override;
  void lateUpdate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  // The running controllers, in hierarchy order (as a scene search finds them).
  static std::vector<TruckController*> running(Engine& e);
  void publish(Publisher& p) override;

  struct Vehicle;  // the physics library's vehicle, private to the .cpp files

 private:
  bool ensureVehicle();
  void dropVehicle();
  void keepUpright(float dt);

  float throttle_ = 0.f, brake_ = 0.f, steer_ = 0.f;
  float applied_ = 0.f;
  float brakeApplied_ = 0.f;
  float steerState_ = 0.f;
  float steerAngle_ = 0.f;
  float tippedFor_ = 0.f;
  int autoRights_ = 0;
  std::unique_ptr<Vehicle> vehicle_;
};

}  // namespace eng

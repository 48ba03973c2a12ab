#pragma once
// The player's on-screen driving controls and what they ask of the truck. The
// pedals (GAS, and the brake that reverses once the truck stands) serve every
// touch-control mode; the steering comes from the chosen mode's own control:
// left and right buttons, the steering wheel, or the tilt axis that the
// device's accelerometer writes. Only the chosen mode's set of controls is
// shown; switching a set off releases whatever a finger held on it.
//
// Each control is a source of its own on the drive axes (eng::Input; the truck
// with playerInput reads them): GAS +1 and BRAKE -1 on the throttle, the pads
// -1 and +1 and the wheel on the steer, the tilt (past its dead zone) on the
// steer from the tilt source while the tilt mode is shown.
#include <string>

#include "engine/core/object.h"
#include "engine/vehicle/steering_wheel.h"
#include "engine/vehicle/throttle_pedal.h"
#include "engine/vehicle/touch_mode.h"

namespace eng {

class MobileControls : public Behaviour {
 public:
  // Every mode.
  Ref<ThrottlePedal> gas;
  Ref<ThrottlePedal> brake;  // brakes while rolling forwards, then reverses
  // Each mode's steering, and the object holding that mode's controls.
  Ref<ThrottlePedal> steerLeft;
  Ref<ThrottlePedal> steerRight;
  Ref<GameObject> buttonsSet;
  Ref<SteeringWheel> wheel;
  Ref<GameObject> wheelSet;
  std::string tiltAxis = "Tilt";  // -1 leaning left .. 1 leaning right
  float tiltDeadZone = 0.06f;     // a phone held almost level drives straight
  Ref<GameObject> tiltSet;
  // Moved sideways with the tilt steer, up to `tiltNeedleTravel` canvas units (optional).
  Ref<GameObject> tiltNeedle;
  float tiltNeedleTravel = 100.f;

  // The mode whose controls are shown now.
  TouchMode mode() const { return shown_; }
  // What the controls ask for now: throttle -1..1 (negative brakes or reverses), steer -1..1.
  float throttle() const;
  float steer() const;

  void start() override;
  // Shows the chosen mode's controls when the mode changed; the tilt steers.
  void update() override;
  void onDisable() override;
  void publish(Publisher& p) override;

 private:
  void show(TouchMode m);
  void dropTilt();
  TouchMode shown_ = TouchMode::Buttons;
  bool shownOnce_ = false;
};

}  // namespace eng

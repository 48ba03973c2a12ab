#pragma once
// The on-screen throttle pedal: a pressed flag. While pressed its value rises
// towards 1 at `sensitivity` per second, while released it falls back to 0.
// A truck controller that reads the mobile controls takes that value as the
// player's throttle.
#include "engine/core/object.h"

namespace eng {

class ThrottlePedal : public Behaviour {
 public:
  float sensitivity = 3.f;  // units of input per second, both ways

  bool pressed() const { return pressed_; }
  void setPressed(bool on) { pressed_ = on; }
  // Handlers for the pedal's own button bindings.
  void Press() { pressed_ = true; }
  void Release() { pressed_ = false; }
  float value() const { return value_; }

  // Moves the value by one frame (unscaled time: an input device, not game state).
  void update() override;
  void publish(Publisher& p) override;

 private:
  bool pressed_ = false;
  float value_ = 0.f;
};

}  // namespace eng

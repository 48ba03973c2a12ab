#pragma once
// The on-screen throttle pedal: a pressed flag. While pressed its value rises
// towards 1 at `sensitivity` per second, while released it falls back to 0.
// With an `axis` set it is that axis's source of its own: it writes value times
// `axisValue`, held while pressed (the mobile controls set the drive axes on
// their pedals). Switched off, what it wrote is dropped.
#include <string>

#include "engine/core/object.h"

namespace eng {

class ThrottlePedal : public Behaviour {
 public:
  float sensitivity = 3.f;  // units of input per second, both ways
  std::string axis;         // the axis it drives; empty: none
  float axisValue = 1.f;    // what full travel writes there (-1: the brake, the left pad)

  bool pressed() const { return pressed_; }
  void setPressed(bool on) { pressed_ = on; }
  // Handlers for the pedal's own button bindings.
  void Press() { pressed_ = true; }
  void Release() { pressed_ = false; }
  float value() const { return value_; }

  // Moves the value by one frame (unscaled time: an input device, not game state).
  void update() override;
  void onDisable() override;
  void publish(Publisher& p) override;

 private:
  bool pressed_ = false;
  float value_ = 0.f;
};

}  // namespace eng

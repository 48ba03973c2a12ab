/*
 * Ramps a pressed flag into a smooth value once per frame and writes it, scaled, to an input axis
 * until the pedal is disabled.
 */
#include "engine/vehicle/throttle_pedal.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace eng {

void ThrottlePedal::update() {
  // At 3 per second a 1/60 s frame moves the value by 0.05, so full travel takes a third of a
  // second. The goal bounds each move, and a negative sensitivity counts as 0.
  float step = std::max(0.f, sensitivity) * engine().time().unscaledDeltaTime;
  float goal = pressed_ ? 1.f : 0.f;
  if (value_ < goal)
    value_ = std::min(goal, value_ + step);
  else
    value_ = std::max(goal, value_ - step);
  if (!axis.empty()) Input::of(engine()).setAxis(InputSource::control(object().id()), axis, value_ * axisValue, pressed_);
}

void ThrottlePedal::onDisable() {
  if (!axis.empty()) Input::of(engine()).dropSource(InputSource::control(object().id()));
}

void ThrottlePedal::publish(Publisher& p) {
  p.field("pressed", pressed_);
  p.field("value", value_);
  p.field("sensitivity", sensitivity);
  p.field("axis", axis);
  p.field("axisValue", axisValue);
  p.handler("Press", this, &ThrottlePedal::Press);
  p.handler("Release", this, &ThrottlePedal::Release);
}

}  // namespace eng

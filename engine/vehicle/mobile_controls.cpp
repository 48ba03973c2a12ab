#include "engine/vehicle/mobile_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/vehicle/truck_controller.h"

namespace eng {

namespace {
float valueOf(const Ref<ThrottlePedal>& p) {
  const ThrottlePedal* t = p.get();
  return t ? t->value() : 0.f;
}
}  // namespace

float MobileControls::throttle() const { return std::clamp(valueOf(gas) - valueOf(brake), -1.f, 1.f); }

float MobileControls::steer() const {
  switch (shown_) {
    case TouchMode::Buttons:
      return std::clamp(valueOf(steerRight) - valueOf(steerLeft), -1.f, 1.f);
    case TouchMode::SteeringWheel: {
      const SteeringWheel* w = wheel.get();
      return w ? std::clamp(w->steer(), -1.f, 1.f) : 0.f;
    }
    case TouchMode::Tilt: {
      float t = std::clamp(Input::of(engine()).axis(tiltAxis), -1.f, 1.f);
      if (std::fabs(t) <= tiltDeadZone) return 0.f;
      // The dead zone is taken off, so the steer still runs all the way to 1.
      return (t - std::copysign(tiltDeadZone, t)) / (1.f - tiltDeadZone);
    }
  }
  return 0.f;
}

void MobileControls::show(TouchMode m) {
  // The lean steers only in its own mode.
  if (shown_ == TouchMode::Tilt && m != TouchMode::Tilt) dropTilt();
  shown_ = m;
  shownOnce_ = true;
  // Switched off first, so a finger on the old set lets go before the new one shows.
  auto set = [](const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->setActive(on);
  };
  if (m != TouchMode::Buttons) set(buttonsSet, false);
  if (m != TouchMode::SteeringWheel) set(wheelSet, false);
  if (m != TouchMode::Tilt) set(tiltSet, false);
  set(m == TouchMode::Buttons ? buttonsSet : m == TouchMode::SteeringWheel ? wheelSet : tiltSet, true);
}

void MobileControls::start() {
  auto drive = [](const Ref<ThrottlePedal>& p, std::string_view axis, float full) {
    if (ThrottlePedal* t = p.get()) {
      t->axis = std::string(axis);
      t->axisValue = full;
    }
  };
  drive(gas, kThrottleAxis, 1.f);
  drive(brake, kThrottleAxis, -1.f);
  drive(steerLeft, kSteerAxis, -1.f);
  drive(steerRight, kSteerAxis, 1.f);
  if (SteeringWheel* w = wheel.get()) w->axis = std::string(kSteerAxis);
  show(TruckController::touchMode());
}

void MobileControls::update() {
  if (!shownOnce_ || TruckController::touchMode() != shown_) show(TruckController::touchMode());
  Input& in = Input::of(engine());
  in.setTiltInUse(shown_ == TouchMode::Tilt);
  if (shown_ != TouchMode::Tilt) return;
  // The lean is never held: any key, pad or finger that steers wins over it.
  in.setAxis(InputSource::tilt(), kSteerAxis, steer(), false);
  if (GameObject* n = tiltNeedle.get()) n->setLocalPosition({steer() * tiltNeedleTravel, 0.f, 0.f});
}

void MobileControls::dropTilt() { Input::of(engine()).dropValue(InputSource::tilt(), kSteerAxis); }

void MobileControls::onDisable() {
  Input::of(engine()).setTiltInUse(false);
  dropTilt();
}

void MobileControls::publish(Publisher& p) {
  p.field("mode", std::string(touchModeName(shown_)));
  p.field("throttle", throttle());
  p.field("steer", steer());
}

}  // namespace eng

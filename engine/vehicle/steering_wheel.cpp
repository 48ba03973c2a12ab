/*
 * Turns pointer drags round an element's centre into a clamped angle and feeds it to an input
 * axis. Pointer events change the angle as they come. The per-frame update springs it back while
 * nothing holds it, then turns the element and writes the axis.
 */
#include "engine/vehicle/steering_wheel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect.h"

namespace eng {

namespace {
// Wraps a difference of angles into -180..180.
float wrap(float d) {
  while (d > 180.f) d -= 360.f;
  while (d < -180.f) d += 360.f;
  return d;
}
}  // namespace

void SteeringWheel::awake() {
  area_ = object().getComponent<ui::PointerEvents>();
  if (!area_) area_ = object().addComponent<ui::PointerEvents>();
  area_->onDown.add([this] { grab(area_->pointerPosition()); });
  area_->onDrag.add([this](Vec2 at) { turnTo(at); });
}

bool SteeringWheel::held() const { return area_ && area_->pressed(); }

Vec2 SteeringWheel::centre() const {
  auto* r = object().getComponent<ui::RectElement>();
  if (!r) return Vec2(object().position());
  auto c = r->worldCorners();
  return (c[0] + c[2]) * 0.5f;
}

void SteeringWheel::grab(Vec2 at) {
  Vec2 d = at - centre();
  tracking_ = glm::length(d) > 4.f;  // a press dead on the hub has no angle yet
  if (tracking_) lastPointer_ = glm::degrees(std::atan2(d.y, d.x));
}

void SteeringWheel::turnTo(Vec2 at) {
  Vec2 d = at - centre();
  // Over the hub lastPointer_ stays as it was, so the next drag outside takes the whole change as
  // one step.
  if (glm::length(d) <= 4.f) return;
  float a = glm::degrees(std::atan2(d.y, d.x));  // counter-clockwise on screen
  if (!tracking_) {
    tracking_ = true;
    lastPointer_ = a;
    return;
  }
  // From 170 to -170 the raw difference is -340; wrapped it is 20, the short way round.
  float step = wrap(a - lastPointer_);
  lastPointer_ = a;
  // Pointer angles grow counter-clockwise but angle_ clockwise, hence the minus.
  angle_ = std::clamp(angle_ - step, -maxAngle, maxAngle);
}

void SteeringWheel::update() {
  if (!held()) {
    tracking_ = false;
    // At 540 degrees per second a 1/60 s frame takes off 9; the bounds at 0 keep it from
    // overshooting the centre.
    float step = std::max(0.f, returnSpeed) * engine().time().unscaledDeltaTime;
    angle_ = angle_ > 0.f ? std::max(0.f, angle_ - step) : std::min(0.f, angle_ + step);
  }
  if (auto* r = object().getComponent<ui::RectElement>()) r->setLocalRotation(-angle_);
  if (!axis.empty()) Input::of(engine()).setAxis(InputSource::control(object().id()), axis, steer(), held());
}

void SteeringWheel::onDisable() {
  if (!axis.empty()) Input::of(engine()).dropSource(InputSource::control(object().id()));
}

void SteeringWheel::publish(Publisher& p) {
  p.field("angle", angle_);
  p.field("steer", steer());
  p.field("held", held());
  p.field("maxAngle", maxAngle);
}

}  // namespace eng

#pragma once
// The on-screen steering wheel: a UI element with a press area that the finger
// turns by dragging round its centre. It turns as far as `maxAngle` either way
// and springs back to the centre once let go. Its steer runs -1 (full left) to
// 1 (full right); the element is drawn turned by the same angle. With an
// `axis` set it writes its steer there as a source of its own, held while a
// finger holds it.
#include <string>

#include "engine/core/object.h"

namespace eng {

namespace ui {
class PointerEvents;
}

class SteeringWheel : public Behaviour {
 public:
  float maxAngle = 135.f;      // degrees either way at full lock
  float returnSpeed = 540.f;   // degrees per second back to the centre once let go
  std::string axis;            // the axis it steers; empty: none

  // Degrees, positive turned clockwise on screen (to the right).
  float angle() const { return angle_; }
  float steer() const { return maxAngle > 0.f ? angle_ / maxAngle : 0.f; }
  bool held() const;

  void awake() override;
  // Springs back (unscaled time: an input device, not game state) and turns the element.
  void update() override;
  void onDisable() override;
  void publish(Publisher& p) override;

 private:
  void grab(Vec2 at);
  void turnTo(Vec2 at);
  Vec2 centre() const;

  ui::PointerEvents* area_ = nullptr;
  float angle_ = 0.f;
  float lastPointer_ = 0.f;  // the pointer's angle round the centre at the last drag
  bool tracking_ = false;    // the pointer is far enough from the centre to have an angle
};

}  // namespace eng

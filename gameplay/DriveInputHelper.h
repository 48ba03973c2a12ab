#pragma once
// On the arena's driving controls: relays an on-screen button's press and
// release to the throttle pedal control.
#include "engine/core/object.h"

namespace eng {
class ThrottlePedal;
namespace ui {
class Button;
}
}  // namespace eng

namespace gameplay {

class DriveInputHelper : public eng::Behaviour {
 public:
  eng::Ref<eng::ThrottlePedal> gasBtn;  // receives the press state
  eng::Ref<eng::ui::Button> gas;        // laid out with it; not used

  void OnPress();
  void onRelease();
  void publish(eng::Publisher& p) override;
};

}  // namespace gameplay

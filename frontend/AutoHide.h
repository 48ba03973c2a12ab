#pragma once
// Switches its own object off a while after each time it is shown. The animated
// loading overlay carries one: the menu's handlers only ever show that overlay.
#include "engine/core/object.h"

namespace frontend {

class AutoHide : public eng::Behaviour {
 public:
  float showSeconds = 1.f;  // setting; real time, so a frozen game cannot keep the overlay up

  void onEnable() override;
  void publish(eng::Publisher& p) override;

 private:
  eng::Routine HideLater();
};

}  // namespace frontend

#pragma once
// Switches its own object off a while after each time it is shown. The animated
// loading overlay carries one: the menu's handlers only ever show that overlay.
// Its optional progress bar fills over the time the overlay is up.
#include "engine/core/object.h"
#include "engine/ui/controls.h"

namespace frontend {

class AutoHide : public eng::Behaviour {
 public:
  float showSeconds = 1.f;  // setting; real time, so a frozen game cannot keep the overlay up
  eng::Ref<eng::ui::Slider> progress;  // optional: 0 when shown, full when it hides

  void onEnable() override;
  void update() override;
  void publish(eng::Publisher& p) override;

 private:
  eng::Routine HideLater();
  double shownAt_ = 0.0;
};

}  // namespace frontend

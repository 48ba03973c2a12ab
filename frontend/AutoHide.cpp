#include "frontend/AutoHide.h"

namespace frontend {

void AutoHide::onEnable() { startRoutine(HideLater(), "HideLater"); }

eng::Routine AutoHide::HideLater() {
  co_await eng::secondsRealtime(showSeconds);
  object().setActive(false);
}

void AutoHide::publish(eng::Publisher& p) { p.field("showSeconds", showSeconds); }

}  // namespace frontend

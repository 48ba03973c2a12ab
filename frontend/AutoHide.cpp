#include "frontend/AutoHide.h"

#include "engine/core/engine.h"

namespace frontend {

void AutoHide::onEnable() {
  shownAt_ = engine().time().unscaledTime;
  if (progress) progress->setNormalizedValue(0.f);
  startRoutine(HideLater(), "HideLater");
}

void AutoHide::update() {
  if (!progress || showSeconds <= 0.f) return;
  progress->setNormalizedValue(static_cast<float>((engine().time().unscaledTime - shownAt_) / showSeconds));
}

eng::Routine AutoHide::HideLater() {
  co_await eng::secondsRealtime(showSeconds);
  object().setActive(false);
}

void AutoHide::publish(eng::Publisher& p) {
  p.field("showSeconds", showSeconds);
  p.field("progress", progress);
}

}  // namespace frontend

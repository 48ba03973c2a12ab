/*
 * Measures the radar face from its own rectangle, which is looked up on first use and kept for
 * later calls.
 */
#include "gameplay/InnerMap.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect.h"

namespace gameplay {

eng::ui::RectElement* InnerMap::InnerMapRect() {
  if (!_innerMapRect) _innerMapRect = object().getComponent<eng::ui::RectElement>();
  return _innerMapRect.get();
}

float InnerMap::getMapRadius() {
  eng::Ref<eng::ui::RectElement> r = InnerMapRect();
  eng::Vec2 lowerLeft = r->rect().min;
  // A 200 by 120 face with a centred pivot has its minimum at (-100, -60), which gives 60.
  return std::min(std::fabs(lowerLeft.x), std::fabs(lowerLeft.y));
}

void InnerMap::publish(eng::Publisher& p) { p.field("_innerMapRect", _innerMapRect); }

}  // namespace gameplay

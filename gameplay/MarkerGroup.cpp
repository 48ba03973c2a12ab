/*
 * Finds the rectangle on its own object at the first request and returns the kept reference
 * afterwards.
 */
#include "gameplay/MarkerGroup.h"

#include "engine/ui/rect.h"

namespace gameplay {

eng::ui::RectElement* MarkerGroup::MarkerGroupRect() {
  if (!_groupRect) _groupRect = object().getComponent<eng::ui::RectElement>();
  return _groupRect.get();
}

void MarkerGroup::publish(eng::Publisher& p) { p.field("_groupRect", _groupRect); }

}  // namespace gameplay

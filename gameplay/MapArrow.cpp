/*
 * Turns the arrow's rectangle, which is looked up on first need and then kept.
 */
#include "gameplay/MapArrow.h"

#include "engine/core/log.h"
#include "engine/ui/rect.h"

namespace gameplay {

eng::ui::RectElement* MapArrow::ArrowRect() {
  if (!_arrowRect) {
    _arrowRect = object().getComponent<eng::ui::RectElement>();
    if (!_arrowRect)
      eng::log::error("MapArrow must sit on an image element with a rectangle, and \"" + object().name() +
                      "\" has none");
  }
  return _arrowRect.get();
}

void MapArrow::rotate(const eng::Quat& rotation) {
  // With no rectangle the turn is skipped; ArrowRect has already logged the reason.
  if (auto* r = ArrowRect()) r->setAbsoluteRotation(rotation);
}

void MapArrow::publish(eng::Publisher& p) { p.field("_arrowRect", _arrowRect); }

}  // namespace gameplay

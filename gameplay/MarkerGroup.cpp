#include "gameplay/MarkerGroup.h"

#include "engine/ui/rect.h"

namespace gameplay {

eng::ui::RectElement* MarkerGroup::MarkerGroupRect() {
  if (!_groupRect) _groupRect = object().getComponent<eng::ui::RectElement>();
  return _groupRect.get();
}

}  // namespace gameplay

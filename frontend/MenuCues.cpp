#include "frontend/MenuCues.h"

namespace frontend {

void CaptionWhileText::lateUpdate() {
  const bool shown = !label->text.empty();
  if (caption->activeSelf() != shown) caption->setActive(shown);
}

void CaptionWhileText::publish(eng::Publisher& p) {
  p.field("label", label);
  p.field("caption", caption);
}

void BrowseEnds::lateUpdate() {
  left->interactable = !first->activeSelf();
  right->interactable = !last->activeSelf();
}

void BrowseEnds::publish(eng::Publisher& p) {
  p.field("left", left);
  p.field("right", right);
  p.field("first", first);
  p.field("last", last);
}

}  // namespace frontend

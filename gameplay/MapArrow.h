#pragma once
// The radar's heading arrow: an image whose picture points up at rest.
#include "engine/core/object.h"

namespace eng::ui {
class RectElement;
}

namespace gameplay {

class MapArrow : public eng::Behaviour {
 public:
  // The arrow's rectangle; none (with an error line) when the arrow sits on no element.
  eng::ui::RectElement* ArrowRect();
  // Sets the arrow's absolute rotation.
  void rotate(const eng::Quat& rotation);

  void publish(eng::Publisher& p) override;

 private:
  eng::Ref<eng::ui::RectElement> _arrowRect;
};

}  // namespace gameplay

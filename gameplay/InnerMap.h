#pragma once
// The radar's map face: a rectangle with its pivot in its centre.
#include "engine/core/object.h"

namespace eng::ui {
class RectElement;
}

namespace gameplay {

class InnerMap : public eng::Behaviour {
 public:
  eng::ui::RectElement* InnerMapRect();
  // Radius available for blips: the smaller distance from the pivot to the
  // lower-left corner; half the shorter side for a centred pivot.
  float getMapRadius();

  void publish(eng::Publisher& p) override;

 private:
  eng::Ref<eng::ui::RectElement> _innerMapRect;
};

}  // namespace gameplay

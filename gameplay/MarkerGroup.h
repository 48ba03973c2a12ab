#pragma once
// The element under the map face that the blips hang from: centred on the
// face, unrotated and unscaled, so blip positions are in the face's units.
#include "engine/core/object.h"

namespace eng::ui {
class RectElement;
}

namespace gameplay {

class MarkerGroup : public eng::Behaviour {
 public:
  eng::ui::RectElement* MarkerGroupRect();

  void publish(eng::Publisher& p) override;

 private:
  eng::Ref<eng::ui::RectElement> _groupRect;
};

}  // namespace gameplay

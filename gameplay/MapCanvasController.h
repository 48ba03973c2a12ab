#pragma once
// The radar minimap of the arena. Only the piece the mission controller needs
// lives here so far: the player's truck that the radar centres on, handed over
// when the truck is created. The radar's ranges, blips and heading belong with
// the rest of the radar behaviours and extend this class.
#include "engine/core/object.h"

namespace gameplay {

class MapCanvasController : public eng::Behaviour {
 public:
  // Centre of the radar and source of its heading; the mission controller sets it.
  eng::Ref<eng::GameObject> playerTransform;

  void publish(eng::Publisher& p) override { p.field("playerTransform", playerTransform); }
};

}  // namespace gameplay

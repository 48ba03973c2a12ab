#pragma once
// The arena's walls on the radar: an outline element on the face, beside the marker group,
// placed and sized on the same scale as the blips (centred on the player, north
// up), so the player sees where the walls are. The client clips it to the face.
#include "engine/core/object.h"

namespace gameplay {

class MapCanvasController;

class RadarArena : public eng::Behaviour {
 public:
  eng::Ref<MapCanvasController> map;
  eng::Vec3 floorCentre{0.f};  // world position of the floor's middle
  eng::Vec2 floorSize{0.f};    // x and z extents inside the walls

  void lateUpdate() override;
  void publish(eng::Publisher& p) override;
};

}  // namespace gameplay

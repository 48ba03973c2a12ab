#pragma once
// The radar minimap of the arena: the controller on the radar's root element.
// It centres on the player's truck (handed over by the mission controller when
// the truck is created), places each marked object's blip, and turns either the
// whole map (heading up) or the heading arrow (north up).
#include "engine/core/object.h"
#include "gameplay/radar_placement.h"

namespace eng::ui {
class RectElement;
}

namespace gameplay {

class InnerMap;
class MarkerGroup;
class MapArrow;
class MapMarker;

// Angles on screen turn about this axis; positive is counter-clockwise.
inline constexpr eng::Vec3 kScreenNormal{0.f, 0.f, 1.f};

class MapCanvasController : public eng::Behaviour {
 public:
  // The scene's radar: found on first use and kept while its object lives.
  // None (with an error line) when the scene has no radar or more than one.
  static MapCanvasController* Instance();

  // Centre of the radar and source of its heading; the mission controller sets it.
  eng::Ref<eng::GameObject> playerTransform;
  float radarDistance = 10.f;     // full-opacity range, world units, before `scale`
  bool hideOutOfRadius = true;    // hide every blip beyond the range
  bool useOpacity = true;         // fade rim blips between the range and the maximum range
  float maxRadarDistance = 10.f;  // outer range, before `scale`
  bool rotateMap = false;         // turn the map with the player instead of the arrow
  float scale = 1.f;              // multiplier on both ranges
  float minimalOpacity = 0.3f;    // lowest opacity of a fading blip

  gameplay::InnerMap* InnerMapComponent() const { return innerMap.get(); }
  gameplay::MarkerGroup* MarkerGroup() const { return markerGroup.get(); }
  // The marker group's rectangle: where blips hang.
  eng::ui::RectElement* MarkerGroupRect() const;

  // Places, fades, shows or hides one blip for this frame.
  void checkIn(gameplay::MapMarker& marker);
  // Horizontal distance from the player: height is left out.
  float distanceToPlayer(const eng::Vec3& other) const;

  void awake() override;
  void update() override;
  void publish(eng::Publisher& p) override;

  // Taken at set-up.
  eng::Ref<eng::ui::RectElement> mapRect;
  eng::Ref<gameplay::InnerMap> innerMap;
  eng::Ref<gameplay::MapArrow> mapArrow;
  eng::Ref<gameplay::MarkerGroup> markerGroup;
  float innerMapRadius = 0.f;

 private:
  RadarSettings settings() const;
  static eng::Ref<MapCanvasController> _instance;
};

}  // namespace gameplay

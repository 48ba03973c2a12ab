#include "gameplay/RadarArena.h"

#include <algorithm>

#include "engine/fx/particles.h"
#include "engine/ui/rect.h"
#include "gameplay/MapCanvasController.h"

namespace gameplay {

void RadarArena::lateUpdate() {
  // The floor's outline moves only where someone looks at the radar.
  if (!eng::fx::watched(engine())) return;
  MapCanvasController* m = map.get();
  auto* rect = object().getComponent<eng::ui::RectElement>();
  eng::GameObject* player = m->playerTransform.get();
  const float range = m->radarDistance * m->scale;
  if (!rect || !player || range <= 0.f || m->innerMapRadius <= 0.f) return;
  const float k = m->innerMapRadius / range;  // interface units per metre, as for the blips
  const eng::Vec3 offset = floorCentre - player->position();
  rect->setAnchoredPosition({offset.x * k, offset.z * k});
  rect->setSizeDelta(floorSize * k);
}

void RadarArena::publish(eng::Publisher& p) {
  p.field("map", map);
  p.field("floorCentre", floorCentre);
  p.field("floorSize", floorSize);
}

}  // namespace gameplay

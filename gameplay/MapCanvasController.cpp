#include "gameplay/MapCanvasController.h"

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/particles.h"
#include "engine/ui/rect.h"
#include "gameplay/InnerMap.h"
#include "gameplay/MapArrow.h"
#include "gameplay/MapMarker.h"
#include "gameplay/MarkerGroup.h"

namespace gameplay {

eng::Ref<MapCanvasController> MapCanvasController::_instance;

MapCanvasController* MapCanvasController::Instance() {
  if (auto* kept = _instance.get()) return kept;
  // Only while none is kept: the search walks the whole scene.
  auto found = eng::engine().findObjectsOfType<MapCanvasController>();
  if (found.empty()) {
    eng::log::error("You should add Map prefab to your canvas");
    return nullptr;
  }
  if (found.size() > 1) {
    eng::log::error("You have more than one MapCanvasController in the scene.");
    return nullptr;
  }
  _instance = found.front();
  return found.front();
}

namespace {
// The first component of type T on an active object of the subtree, root first.
// Reads the objects' own flags, so it also works while the tree is still being
// brought to life (set-up runs before the children are awake).
template <class T>
T* firstActiveInSubtree(eng::GameObject* o) {
  if (!o->activeSelf() || o->destroyed()) return nullptr;
  if (auto* t = o->getComponent<T>()) return t;
  for (auto* ch : o->children())
    if (auto* t = firstActiveInSubtree<T>(ch)) return t;
  return nullptr;
}
}  // namespace

void MapCanvasController::awake() {
  mapRect = object().getComponent<eng::ui::RectElement>();
  innerMap = firstActiveInSubtree<gameplay::InnerMap>(gameObject());
  if (!innerMap) eng::log::error("InnerMap component is missing from children");
  mapArrow = firstActiveInSubtree<gameplay::MapArrow>(gameObject());
  if (!mapArrow) eng::log::error("MapArrow component is missing from children");
  markerGroup = firstActiveInSubtree<gameplay::MarkerGroup>(gameObject());
  if (!markerGroup) eng::log::error("MerkerGroup component is missing. It must be a child of InnerMap");
  // Measured once: a later resize of the face is not seen.
  if (innerMap) innerMapRadius = innerMap->getMapRadius();
}

eng::ui::RectElement* MapCanvasController::MarkerGroupRect() const { return markerGroup->MarkerGroupRect(); }

float MapCanvasController::distanceToPlayer(const eng::Vec3& other) const {
  return flatDistance(other, playerTransform->position());
}

RadarSettings MapCanvasController::settings() const {
  RadarSettings s;
  s.radarRange = radarDistance * scale;
  s.maxRange = maxRadarDistance * scale;
  s.hideOutOfRadius = hideOutOfRadius;
  s.useOpacity = useOpacity;
  s.minimalOpacity = minimalOpacity;
  s.innerMapRadius = innerMapRadius;
  return s;
}

void MapCanvasController::checkIn(gameplay::MapMarker& marker) {
  eng::GameObject* player = playerTransform.get();
  if (!player) return;  // no truck yet: blips keep their last state
  if (!marker.isActive) {
    if (marker.isVisible()) marker.hide();
    return;
  }
  BlipPlacement at = placeBlip(marker.getPosition() - player->position(), settings(), marker.markerSize);
  if (!at.shown) {
    if (marker.isVisible()) marker.hide();
    return;
  }
  if (!marker.isVisible()) marker.show();
  marker.setLocalPos(eng::Vec3(at.position, 0.f));
  marker.setOpacity(at.opacity);
}

void MapCanvasController::update() {
  eng::GameObject* player = playerTransform.get();
  // The map turns only where someone looks at it.
  if (!player || !eng::fx::watched(engine())) return;
  const float h = player->heading();
  if (rotateMap) {
    // The world turns under a fixed heading-up view; the arrow stays upright.
    mapRect->setAbsoluteRotation(glm::angleAxis(glm::radians(h), kScreenNormal));
    mapArrow->rotate(eng::identityQuat());
  } else {
    // North stays up; the arrow turns clockwise by the heading.
    mapArrow->rotate(glm::angleAxis(glm::radians(-h), kScreenNormal));
  }
}

void MapCanvasController::publish(eng::Publisher& p) {
  p.field("playerTransform", playerTransform);
  p.field("radarDistance", radarDistance);
  p.field("hideOutOfRadius", hideOutOfRadius);
  p.field("useOpacity", useOpacity);
  p.field("maxRadarDistance", maxRadarDistance);
  p.field("rotateMap", rotateMap);
  p.field("scale", scale);
  p.field("minimalOpacity", minimalOpacity);
  p.field("mapRect", mapRect);
  p.field("innerMap", innerMap);
  p.field("mapArrow", mapArrow);
  p.field("markerGroup", markerGroup);
  p.field("innerMapRadius", innerMapRadius);
}

}  // namespace gameplay

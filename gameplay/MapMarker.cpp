#include "gameplay/MapMarker.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/fx/particles.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "gameplay/MapCanvasController.h"

namespace gameplay {

void MapMarker::start() {
  if (markerSprite.empty()) eng::log::error(" Please, specify the marker sprite.");
  eng::GameObject* blip = engine().createObject("Marker");
  blip_ = blip;
  auto* rect = blip->addComponent<eng::ui::RectElement>();
  auto* image = blip->addComponent<eng::ui::Image>();
  MapCanvasController* radar = MapCanvasController::Instance();
  if (!radar) {
    // Nothing to show it on: the marked object goes (and takes its stray blip along).
    engine().destroy(gameObject());
    return;
  }
  blip->setParent(radar->MarkerGroupRect()->gameObject(), false);
  markerImage = image;
  image->sprite = markerSprite;
  blip->setLocalPosition(eng::Vec3(0.f));
  blip->setLocalScale(eng::Vec3(1.f));
  rect->setSize(eng::Vec2(markerSize, markerSize));
  // Hidden until the radar shows it.
  blip->setActive(false);
}

void MapMarker::update() {
  MapCanvasController* radar = MapCanvasController::Instance();
  // The blip is placed only where someone looks at the radar.
  if (!radar || !eng::fx::watched(engine())) return;
  radar->checkIn(*this);
  // The picture stays upright however the map turns.
  markerImage->gameObject()->getComponent<eng::ui::RectElement>()->setAbsoluteRotation(eng::identityQuat());
}

void MapMarker::onDestroy() {
  if (eng::GameObject* b = blip_.get()) engine().destroy(b);
}

void MapMarker::show() { markerImage->gameObject()->setActive(true); }
void MapMarker::hide() { markerImage->gameObject()->setActive(false); }
bool MapMarker::isVisible() const { return markerImage->gameObject()->activeSelf(); }
eng::Vec3 MapMarker::getPosition() const { return object().position(); }
void MapMarker::setLocalPos(const eng::Vec3& pos) { markerImage->gameObject()->setLocalPosition(eng::Vec3(pos.x, pos.y, 0.f)); }
void MapMarker::setOpacity(float opacity) { markerImage->setColor(eng::Vec4(markerColour, opacity)); }

void MapMarker::publish(eng::Publisher& p) {
  p.field("markerSprite", markerSprite);
  p.field("markerSize", markerSize);
  p.field("isActive", isActive);
  p.field("markerColour", markerColour);
  p.field("markerImage", markerImage);
}

}  // namespace gameplay

/*
 * Converts between screen pixels and canvas units through one uniform scale, sizes the root
 * element, and walks from an object towards the root to find its group alpha, interaction locks
 * and canvas. A canvas goes on the engine's draw list when activated and comes off it when
 * deactivated or removed; canvasesInOrder sorts a copy of that list.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/vector_relational.hpp>

#include "engine/core/engine.h"
#include "engine/render/draw_list.h"
#include "engine/ui/rect.h"

namespace eng::ui {

void Canvas::setReferenceResolution(Vec2 r) {
  resolution_ = r;
  if (auto* rect = gameObject()->getComponent<RectElement>()) rect->setSizeDelta(r);
}

float Canvas::scaleFactor(Vec2 screen) const {
  if (resolution_.x <= 0.f || resolution_.y <= 0.f) return 1.f;
  // With a 1280x720 reference on a 1920x1440 screen the ratios are 1.5 and 2, so the scale is 1.5
  // and the reference covers 1920x1080, centred.
  return std::min(screen.x / resolution_.x, screen.y / resolution_.y);
}

Vec2 Canvas::screenToCanvas(Vec2 screen, Vec2 screenSize) const {
  float s = scaleFactor(screenSize);
  Vec2 fromCentre = screen - screenSize * 0.5f;
  // Needs a positive screen size, since the scale divides. At scale 1.5 on 1920x1080, pixel (0, 0)
  // is (-960, -540) from the centre and becomes (-640, 360) here.
  Vec2 local(fromCentre.x / s, -fromCentre.y / s);
  Vec3 origin = gameObject()->position();
  return local + Vec2(origin.x, origin.y);
}

Vec2 Canvas::canvasToScreen(Vec2 canvas, Vec2 screenSize) const {
  float s = scaleFactor(screenSize);
  Vec3 origin = gameObject()->position();
  Vec2 local = canvas - Vec2(origin.x, origin.y);
  return screenSize * 0.5f + Vec2(local.x * s, -local.y * s);
}

void Canvas::fitScreen(Vec2 screen) {
  if (!expandToScreen || screen.x <= 0.f || screen.y <= 0.f) return;
  auto* rect = gameObject()->getComponent<RectElement>();
  if (!rect) return;
  // The scale fits the reference whole, so the screen in canvas units is at least as large.
  Vec2 size = glm::max(resolution_, screen / scaleFactor(screen));
  // The 0.01 tolerance keeps rounding noise from resizing the root on each call. For a 1280x720
  // reference on 1920x1440, the size becomes 1280x960.
  if (glm::any(glm::greaterThan(glm::abs(size - rect->sizeDelta()), Vec2(0.01f)))) rect->setSizeDelta(size);
}

void Canvas::publish(Publisher& p) {
  p.field("referenceResolution", resolution_);
  p.field("expandToScreen", expandToScreen);
  p.field("sortOrder", sortOrder);
}

void Group::setAlpha(float a) { alpha_ = std::clamp(a, 0.f, 1.f); }

void Group::publish(Publisher& p) {
  p.field("alpha", alpha_);
  p.field("interactable", interactable);
  p.field("blocksPointer", blocksPointer);
}

float groupAlpha(const GameObject* o) {
  float a = 1.f;
  for (; o; o = o->parent())
    for (auto* g : o->getComponents<Group>()) a *= g->alpha();
  return a;
}

bool groupsAllowInteraction(const GameObject* o) {
  for (; o; o = o->parent())
    for (auto* g : o->getComponents<Group>())
      if (!g->interactable) return false;
  return true;
}

void Canvas::onActivated() { render::listLive(&render::DrawList::canvases, this, *this); }
void Canvas::onDeactivated() { render::unlistLive(&render::DrawList::canvases, this, *this); }
void Canvas::onRemoved() { render::unlistLive(&render::DrawList::canvases, this, *this); }

std::vector<Canvas*> canvasesInOrder(Engine& e) {
  std::vector<Canvas*> out;
  if (auto* list = render::DrawList::find(e)) out = list->canvases.items();
  // The sort must be stable: canvases with equal sortOrder keep their place in the list.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

Canvas* canvasOf(const GameObject* o) {
  for (; o; o = o->parent())
    if (auto* c = o->getComponent<Canvas>()) return c;
  return nullptr;
}

}  // namespace eng::ui

/*
 * Wraps the engine's object and UI factories so that one call gives an element already placed and,
 * for a button, wired. Each call hands back the new object or component, ready to be the parent of
 * the next or to go through pin. Buttons also take the click sound and sprite set on the builder
 * at the moment they are made.
 */
#include "content/scene_builder.h"

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace content {

using eng::GameObject;
using eng::Ref;
namespace ui = eng::ui;

GameObject* SceneBuilder::full(GameObject* parent, const std::string& name, ui::Color colour) {
  ui::Image* img = ui::makeImage(parent, name, {0.f, 0.f}, {}, colour);
  ui::stretch(img->gameObject()->getComponent<ui::RectElement>());
  return img->gameObject();
}

GameObject* SceneBuilder::pin(GameObject* o, int axes) {
  auto* r = o->getComponent<ui::RectElement>();
  eng::Vec2 p = r->anchoredPosition(), lo = r->anchorMin(), hi = r->anchorMax();
  const eng::Vec2 size = r->parentSize();
  // The position is taken as measured from the parent's centre: its sign picks the edge, and 0
  // counts as the far one. On a parent 1280 wide, x = -500 becomes 140 from the left edge. Pinning
  // the same axis twice would misread that 140 as an offset from the centre.
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axes & (1 << axis))) continue;
    const float side = p[axis] < 0.f ? 0.f : 1.f;
    lo[axis] = hi[axis] = side;
    p[axis] -= (side - 0.5f) * size[axis];
  }
  r->setAnchors(lo, hi);
  r->setAnchoredPosition(p);
  return o;
}

GameObject* SceneBuilder::group(GameObject* parent, const std::string& name) {
  GameObject* o = ui::makeElement(parent, name)->gameObject();
  ui::stretch(o->getComponent<ui::RectElement>());
  return o;
}

ui::Text* SceneBuilder::label(GameObject* parent, const std::string& name, const std::string& text, eng::Vec2 pos,
                              int size, eng::Vec2 box) {
  ui::Text* t = ui::makeText(parent, name, text, box, size, pos);
  t->raycastTarget = false;
  return t;
}

ui::Button* SceneBuilder::button(GameObject* parent, const std::string& name, const std::string& label,
                                 eng::Vec2 pos, eng::Vec2 size, GameObject* target, const std::string& method,
                                 eng::HandlerArg arg) {
  ui::Button* b = ui::makeButton(parent, name, size, label, buttonSprite_, pos);
  // Added before the caller's handler, and also when the button has no target.
  if (clickSound_) b->onClick.add(eng::bindHandler(Ref<GameObject>(clickSound_), "OnBtnClickSound"));
  if (target) b->onClick.add(eng::bindHandler(Ref<GameObject>(target), method, std::move(arg)));
  return b;
}

GameObject* SceneBuilder::marker(const std::string& name, GameObject* parent, const eng::Vec3& pos,
                                 const eng::Quat& rot) {
  GameObject* o = e_.createObject(name, parent);
  o->setPositionAndRotation(pos, rot);
  return o;
}

GameObject* SceneBuilder::box(const std::string& name, GameObject* parent, const eng::Vec3& centre,
                              const eng::Vec3& size, float heading) {
  GameObject* o = e_.createObject(name, parent);
  o->setLocalPosition(centre);
  o->setLocalRotation(eng::headingToQuat(heading));
  o->addComponent<eng::BoxCollider>(size);
  return o;
}

}  // namespace content

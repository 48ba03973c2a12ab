#include "engine/ui/pointer.h"

#include <algorithm>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace eng::ui {

namespace {

// Objects that can be hit, in draw order (parent first, siblings in order).
void collectTargets(GameObject* o, std::vector<GameObject*>& out) {
  if (!o->activeInHierarchy()) return;
  for (auto* g : o->getComponents<Group>())
    if (!g->blocksPointer) return;
  for (auto* g : o->getComponents<Graphic>())
    if (g->raycastTarget && o->getComponent<RectElement>()) {
      out.push_back(o);
      break;
    }
  for (auto* ch : o->children()) collectTargets(ch, out);
}

}  // namespace

PointerRouter& PointerRouter::of(Engine& e) {
  PointerRouter& r = e.ownedSystem<PointerRouter>();
  r.engine_ = &e;
  return r;
}

void PointerRouter::update(float) {
  Engine& en = engine_ ? *engine_ : Engine::current();
  Input& in = Input::of(en);
  // Copied: a click may press keys or report pointer events of its own.
  auto events = in.pointerEvents();
  for (auto& ev : events) {
    if (ev.kind == PointerEvent::Kind::Down)
      down(ev.position, in.screenSize());
    else
      up(ev.position, in.screenSize());
  }
}

GameObject* PointerRouter::hitTest(Vec2 screen, Vec2 screenSize) const {
  Engine& en = engine_ ? *engine_ : Engine::current();
  std::vector<Canvas*> canvases = en.findObjectsOfType<Canvas>();
  // Higher sort order first; on a tie, the later canvas is on top.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* c = *it;
    Vec2 p = c->screenToCanvas(screen, screenSize);
    std::vector<GameObject*> targets;
    collectTargets(c->gameObject(), targets);
    for (auto t = targets.rbegin(); t != targets.rend(); ++t)
      if ((*t)->getComponent<RectElement>()->containsWorldPoint(p)) return *t;
  }
  return nullptr;
}

Component* PointerRouter::controlFor(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->parent()) {
    if (auto* b = o->getComponent<Button>()) return b;
    if (auto* t = o->getComponent<Toggle>()) return t;
    if (auto* p = o->getComponent<PointerEvents>()) return p;
    if (o->getComponent<Canvas>()) break;
  }
  return nullptr;
}

void PointerRouter::down(Vec2 screen, Vec2 screenSize) {
  pressedControl_ = nullptr;
  Component* c = controlFor(hitTest(screen, screenSize));
  if (!c) return;
  if (auto* area = dynamic_cast<PointerEvents*>(c)) {
    if (area->press()) pressedArea_ = area;
    return;
  }
  pressedControl_ = c;
}

void PointerRouter::up(Vec2 screen, Vec2 screenSize) {
  if (auto* area = pressedArea_.get()) {
    pressedArea_ = nullptr;
    area->release();
  }
  Component* pressed = pressedControl_.get();
  pressedControl_ = nullptr;
  if (!pressed || controlFor(hitTest(screen, screenSize)) != pressed) return;
  if (auto* b = dynamic_cast<Button*>(pressed))
    b->click();
  else if (auto* t = dynamic_cast<Toggle*>(pressed))
    t->click();
}

void bindAxis(PointerEvents* area, std::string axis, float downValue, float upValue) {
  Engine* en = &area->engine();
  area->onDown.add([en, axis, downValue] { Input::of(*en).setAxis(axis, downValue); });
  area->onUp.add([en, axis, upValue] { Input::of(*en).setAxis(axis, upValue); });
}

}  // namespace eng::ui

/*
 * Routes queued pointer events to controls: a press finds the topmost hit object, climbs to the
 * nearest control and records the hold under the pointer's id; moves and the release then go by
 * that record. The update first fits expanding canvases to the screen, then routes what is
 * pending. Events can also be routed between updates through routeArrivedPointers, and the shared
 * routed_ index keeps one from being handled twice. Listeners run in the middle of routing, so
 * queue entries and holds are copied or moved out before use.
 */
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
  // Returning here drops the whole subtree, as does a group that lets the pointer through.
  if (!o->activeInHierarchy()) return;
  for (auto* g : o->getComponents<Group>())
    if (!g->blocksPointer) return;
  for (auto* g : o->getComponents<Graphic>())
    if (g->raycastTarget && o->getComponent<RectElement>()) {
      // Listed once however many graphics it has. The RectElement is required because hitTest
      // dereferences it unchecked.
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
  // Expanding canvases take the screen's shape first, so presses and drawing both see it.
  Engine& en = engine_ ? *engine_ : Engine::current();
  const Vec2 screen = Input::of(en).screenSize();
  // Walking every object for the few expanding canvases each frame cost more than
  // the rest of the UI: the list is found again only when the scene may have changed.
  bool stale = screen != fitScreen_ || en.objectCount() != fitObjects_;
  // A dead reference must force a rebuild, because the loop below dereferences the entries without
  // checking.
  for (auto& c : expanding_) stale = stale || !c.alive();
  if (stale) {
    expanding_.clear();
    // Every canvas, inactive ones too: one may be shown or switched to expand later.
    en.forEachObject([&](GameObject* o) {
      for (Canvas* c : o->getComponents<Canvas>()) expanding_.emplace_back(c);
    });
    fitScreen_ = screen;
    fitObjects_ = en.objectCount();
  }
  for (auto& c : expanding_)
    if (c->expandToScreen) c->fitScreen(screen);
  routePending();
}

void PointerRouter::routePending() {
  Engine& en = engine_ ? *engine_ : Engine::current();
  Input& in = Input::of(en);
  // routed_ counts into the list of one epoch, so a new epoch starts again from 0. Within the same
  // epoch it carries over between calls.
  if (in.pointerEventsEpoch() != epoch_) {
    epoch_ = in.pointerEventsEpoch();
    routed_ = 0;
  }
  // By index, copying each event: a control's listener may report pointer events of its own.
  while (routed_ < in.pointerEvents().size()) {
    PointerEvent ev = in.pointerEvents()[routed_++];
    switch (ev.kind) {
      case PointerEvent::Kind::Down:
        down(ev.id, ev.position, in.screenSize());
        break;
      case PointerEvent::Kind::Move:
        move(ev.id, ev.position, in.screenSize());
        break;
      case PointerEvent::Kind::Up:
        up(ev.id, ev.position, in.screenSize());
        break;
    }
  }
  in.pointerEventsRouted();
}

void routeArrivedPointers(Engine& e) {
  // Avoids creating a router when there is none and nothing waits. An existing router still runs,
  // to keep its epoch current.
  if (!e.system<PointerRouter>() && Input::of(e).pointerEvents().empty()) return;
  PointerRouter::of(e).routePending();
}

GameObject* PointerRouter::hitTest(Vec2 screen, Vec2 screenSize) const {
  Engine& en = engine_ ? *engine_ : Engine::current();
  // Top first: the canvas drawn last gets the pointer first.
  std::vector<Canvas*> canvases = canvasesInOrder(en);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* c = *it;
    // Converted per canvas, since each has its own scale and origin.
    Vec2 p = c->screenToCanvas(screen, screenSize);
    std::vector<GameObject*> targets;
    collectTargets(c->gameObject(), targets);
    // Reverse draw order: children are tried before their parent, and later siblings before
    // earlier ones.
    for (auto t = targets.rbegin(); t != targets.rend(); ++t)
      if ((*t)->getComponent<RectElement>()->containsWorldPoint(p)) return *t;
  }
  return nullptr;
}

PointerRouter::Target PointerRouter::targetFor(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->parent()) {
    Target t;
    t.object = o;
    t.area = o->getComponent<PointerEvents>();
    // A Button wins over a Toggle on the same object. An area beside either is returned together
    // with it, so one press can both hold and tap.
    if (auto* b = o->getComponent<Button>())
      t.tap = b;
    else if (auto* tg = o->getComponent<Toggle>())
      t.tap = tg;
    if (t.area || t.tap) return t;
    // Tested after the object's own controls, so a control on the canvas object still counts, but
    // the climb never leaves the canvas.
    if (o->getComponent<Canvas>()) break;
  }
  return {};
}

// The result points into held_, so adding or erasing a hold invalidates it.
PointerRouter::Held* PointerRouter::held(int id) {
  for (auto& h : held_)
    if (h.id == id) return &h;
  return nullptr;
}

const PointerRouter::Press* PointerRouter::lastPress(int id) const {
  for (auto& [pid, p] : presses_)
    if (pid == id) return &p;
  return nullptr;
}

GameObject* PointerRouter::heldBy(int id) const {
  for (auto& h : held_)
    if (h.id == id) return h.object.get();
  return nullptr;
}

namespace {
Vec2 canvasPoint(const GameObject* o, Vec2 screen, Vec2 screenSize) {
  const Canvas* c = canvasOf(o);
  return c ? c->screenToCanvas(screen, screenSize) : Vec2(0.f);
}
}  // namespace

void PointerRouter::down(int id, Vec2 screen, Vec2 screenSize) {
  if (held(id)) up(id, screen, screenSize);  // a press without the release of the last one
  GameObject* hit = hitTest(screen, screenSize);
  Target t = targetFor(hit);
  Press report;
  report.hit = Ref<GameObject>(hit);
  report.control = Ref<GameObject>(t.object);
  if (!t) report.result = InputResult{false, hit ? "no control" : "nothing there"};
  // The tap is recorded even if the control refuses input now; click checks again on release.
  Held h{id, Ref<GameObject>(t.object), {}, Ref<Component>(t.tap)};
  if (t.area) {
    report.result = t.area->press(canvasPoint(t.object, screen, screenSize));
    // Recorded only if this press was accepted. A second finger on a pressed pedal is refused, and
    // lifting it must not release the first finger's hold.
    if (report.result) h.area = Ref<PointerEvents>(t.area);
  } else if (t.tap) {
    report.result = t.tap->canInteract();
  }
  // Keeps one report per id, the latest, for lastPress.
  std::erase_if(presses_, [id](const auto& p) { return p.first == id; });
  presses_.emplace_back(id, std::move(report));
  if (t) held_.push_back(std::move(h));
}

void PointerRouter::move(int id, Vec2 screen, Vec2 screenSize) {
  Held* h = held(id);
  if (!h) return;
  // There is no bounds check: the area keeps receiving drags after the pointer slides outside it.
  if (PointerEvents* area = h->area.get()) area->drag(canvasPoint(area->gameObject(), screen, screenSize));
}

void PointerRouter::up(int id, Vec2 screen, Vec2 screenSize) {
  Held* h = held(id);
  if (!h) return;
  // Taken out and erased before any listener runs, since a listener that leads to another press or
  // release would change held_ and leave h dangling.
  Held was = std::move(*h);
  std::erase_if(held_, [id](const Held& x) { return x.id == id; });
  // The area is released wherever the pointer ends up, and before the tap, so onUp precedes
  // onClick on an object with both.
  if (PointerEvents* area = was.area.get()) area->release();
  Component* tap = was.tap.get();
  // A tap counts only if the release resolves to the same control. Sliding off a button cancels
  // it; ending on its label does not.
  if (!tap || targetFor(hitTest(screen, screenSize)).tap != tap) return;
  if (auto* b = dynamic_cast<Button*>(tap))
    b->click();
  else if (auto* t = dynamic_cast<Toggle*>(tap))
    t->click();
}

void bindAxis(PointerEvents* area, std::string axis, float downValue, float upValue) {
  // The listeners capture the engine and copies of the axis and values, not the area. Their
  // handles are dropped, so binding again adds to the earlier binding. With values 1 and 0, hiding
  // a held pedal sets the axis to 0, because deactivation runs onUp.
  Engine* en = &area->engine();
  area->onDown.add([en, axis, downValue] { Input::of(*en).setAxis(axis, downValue); });
  area->onUp.add([en, axis, upValue] { Input::of(*en).setAxis(axis, upValue); });
}

}  // namespace eng::ui

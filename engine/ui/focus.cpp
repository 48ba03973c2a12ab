#include "engine/ui/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect.h"

namespace eng::ui {

FocusNavigator& FocusNavigator::of(Engine& e) {
  FocusNavigator& n = e.ownedSystem<FocusNavigator>();
  n.engine_ = &e;
  return n;
}

Vec4 FocusNavigator::boxOf(const Selectable* s) const {
  auto* r = s->gameObject()->getComponent<RectElement>();
  const Canvas* c = canvasOf(s->gameObject());
  if (!r || !c) return Vec4(0.f);
  const Vec2 screen = Input::of(*engine_).screenSize();
  auto corners = r->worldCorners();
  Vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const Vec2& corner : corners) {
    const Vec2 p = c->canvasToScreen(corner, screen);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Vec4(lo.x, lo.y, hi.x, hi.y);
}

Vec2 FocusNavigator::centreOf(const Selectable* s) const {
  const Vec4 b = boxOf(s);
  return Vec2((b.x + b.z) * 0.5f, (b.y + b.w) * 0.5f);
}

std::vector<Selectable*> FocusNavigator::candidates() const {
  std::vector<Selectable*> out;
  const Vec2 screen = Input::of(*engine_).screenSize();
  const auto& router = PointerRouter::of(*engine_);
  for (Selectable* s : engine_->findObjectsOfType<Selectable>()) {
    if (!s->canInteract() || !s->gameObject()->getComponent<RectElement>() || !canvasOf(s->gameObject())) continue;
    // Only what a finger could tap: nothing drawn over its centre takes the tap instead.
    GameObject* hit = router.hitTest(centreOf(s), screen);
    if (!hit || PointerRouter::targetFor(hit).tap != s) continue;
    out.push_back(s);
  }
  std::sort(out.begin(), out.end(), [&](Selectable* a, Selectable* b) {
    const Vec2 pa = centreOf(a), pb = centreOf(b);
    // Rows: centres within a few pixels of height count as one row.
    if (std::abs(pa.y - pb.y) > 8.f) return pa.y < pb.y;
    return pa.x < pb.x;
  });
  return out;
}

Selectable* FocusNavigator::focused() const {
  auto* s = static_cast<Selectable*>(focused_.get());
  if (!s) return nullptr;
  const auto all = candidates();
  return std::find(all.begin(), all.end(), s) != all.end() ? s : nullptr;
}

void FocusNavigator::move(Move m) {
  const auto all = candidates();
  if (all.empty()) {
    focused_ = Ref<Component>();
    return;
  }
  Selectable* from = focused();
  if (!from) {
    focused_ = Ref<Component>(all.front());
    return;
  }
  const auto at = std::find(all.begin(), all.end(), from) - all.begin();
  const long n = static_cast<long>(all.size());
  if (m == Move::Next || m == Move::Previous) {
    const long next = (at + (m == Move::Next ? 1 : n - 1)) % n;
    focused_ = Ref<Component>(all[size_t(next)]);
    return;
  }
  const Vec2 dir = m == Move::Up ? Vec2(0, -1) : m == Move::Down ? Vec2(0, 1) : m == Move::Left ? Vec2(-1, 0) : Vec2(1, 0);
  const Vec2 origin = centreOf(from);
  Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Selectable* s : all) {
    if (s == from) continue;
    const Vec2 d = centreOf(s) - origin;
    const float along = glm::dot(d, dir);
    if (along <= 1.f) continue;
    // Nearest along the way, straying sideways counts double.
    const float across = std::abs(d.x * dir.y - d.y * dir.x);
    const float score = along + 2.f * across;
    if (score < bestScore) {
      bestScore = score;
      best = s;
    }
  }
  if (best) focused_ = Ref<Component>(best);
}

bool FocusNavigator::press() {
  Selectable* s = focused();
  if (!s) return false;
  Input& in = Input::of(*engine_);
  const Vec2 at = centreOf(s);
  auto held = in.heldPointers();
  int id = 100;  // clear of the mouse (0) and of fingers, which count up from 1
  while (std::find(held.begin(), held.end(), id) != held.end()) ++id;
  in.pointerDown(id, at);
  in.pointerUp(id, at);
  return true;
}

}  // namespace eng::ui

/*
 * Moves a focus between tappable controls by keyboard or gamepad and turns Enter or the pad's A
 * into a pointer tap at the focused control's centre. Input events arrive in heard, which moves,
 * reveals or hides the focus, or calls press. The candidate list is rebuilt from the live scene
 * whenever it is asked for, so a control that gets covered, locked or hidden stops counting as
 * focused at once. The navigator has to be obtained through of, which sets the engine pointer the
 * other methods rely on.
 */
#include "engine/ui/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect.h"

namespace eng::ui {

FocusNavigator& FocusNavigator::of(Engine& e) {
  FocusNavigator& n = e.ownedSystem<FocusNavigator>();
  n.engine_ = &e;
  // The flag keeps repeated calls from adding a second listener, which would move the focus twice
  // for one key.
  if (!n.listening_) {
    n.listening_ = true;
    // Both belong to the engine and go with it: the listener is never removed.
    Input::of(e).addEventListener([&n](const InputEvent& ev) { n.heard(ev); });
  }
  return n;
}

namespace {
using Move = FocusNavigator::Move;

// Which way a key or a pad's button moves the focus, if any.
std::optional<Move> moveFor(const InputEvent& ev, const Input& in) {
  if (ev.kind == InputEvent::Kind::KeyDown) {
    if (ev.name == "tab") return in.keyHeld("left shift") || in.keyHeld("right shift") ? Move::Previous : Move::Next;
    if (ev.name == "up") return Move::Up;
    if (ev.name == "down") return Move::Down;
    if (ev.name == "left") return Move::Left;
    if (ev.name == "right") return Move::Right;
  }
  if (ev.kind == InputEvent::Kind::PadDown) {
    if (ev.name == "dpup") return Move::Up;
    if (ev.name == "dpdown") return Move::Down;
    if (ev.name == "dpleft") return Move::Left;
    if (ev.name == "dpright") return Move::Right;
  }
  return std::nullopt;
}
}  // namespace

void FocusNavigator::heard(const InputEvent& ev) {
  Input& in = Input::of(*engine_);
  if (ev.kind == InputEvent::Kind::PointerDown) {
    // Hides the focus but keeps which control it was on, so the next key can bring it back there.
    shown_ = false;
    return;
  }
  if (auto m = moveFor(ev, in)) {
    const bool tab = ev.kind == InputEvent::Kind::KeyDown && ev.name == "tab";
    if (!tab && candidates().size() < 2) return;
    // A hidden focus that is still valid is merely revealed by the first key; the next key moves
    // it. With nothing focused, Next stands in for the direction, and move picks the first
    // candidate.
    if (shown_ || !focused()) move(focused() ? *m : Move::Next);
    shown_ = focused() != nullptr;
    if (tab) in.consumeKeyPress(ev.name);  // the focus's alone
    return;
  }
  const bool enter = ev.kind == InputEvent::Kind::KeyDown && (ev.name == "return" || ev.name == "keypad enter");
  const bool padA = ev.kind == InputEvent::Kind::PadDown && ev.name == "a";
  // press comes last because it has an effect: it runs when the key fits and a visible focus
  // exists. Otherwise the key is left unconsumed.
  if (!(enter || padA) || !shown_ || !focused() || !press()) return;
  if (enter)
    in.consumeKeyPress(ev.name);
  else
    in.consumePadPress(ev.name);
}

Vec4 FocusNavigator::boxOf(const Selectable* s) const {
  auto* r = s->gameObject()->getComponent<RectElement>();
  const Canvas* c = canvasOf(s->gameObject());
  if (!r || !c) return Vec4(0.f);
  const Vec2 screen = Input::of(*engine_).screenSize();
  auto corners = r->worldCorners();
  // The extremes start inverted so the first corner replaces both. All four corners are scanned
  // because canvasToScreen flips y and a rotated element has no fixed top-left corner.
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
  for (Selectable* s : Selectable::live(*engine_)) {
    if (!s->canInteract() || !s->gameObject()->getComponent<RectElement>() || !canvasOf(s->gameObject())) continue;
    // A button that is also held (a press area on it: NITRO, GAS) drives; it is no menu entry.
    if (s->gameObject()->getComponent<PointerEvents>()) continue;
    // Only what a finger could tap: nothing drawn over its centre takes the tap instead.
    GameObject* hit = router.hitTest(centreOf(s), screen);
    // targetFor climbs from the hit object, so a hit on a button's label still counts as the
    // button. Sliders drop out here, since a tap target is a Button or a Toggle.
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
  // The cast holds because move, the one writer of focused_, stores Selectables or an empty
  // reference.
  auto* s = static_cast<Selectable*>(focused_.get());
  if (!s) return nullptr;
  const auto all = candidates();
  // focused_ itself is left alone when the control is not tappable, so a control covered for a
  // moment has the focus again afterwards unless move has replaced it.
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
    // Adding n - 1 steps back without going negative: with 4 controls, Previous from index 0 gives
    // (0 + 3) % 4 = 3.
    const long next = (at + (m == Move::Next ? 1 : n - 1)) % n;
    focused_ = Ref<Component>(all[size_t(next)]);
    return;
  }
  // Centres are in screen pixels with y growing downwards, so Up is negative y.
  const Vec2 dir = m == Move::Up ? Vec2(0, -1) : m == Move::Down ? Vec2(0, 1) : m == Move::Left ? Vec2(-1, 0) : Vec2(1, 0);
  const Vec2 origin = centreOf(from);
  Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Selectable* s : all) {
    if (s == from) continue;
    const Vec2 d = centreOf(s) - origin;
    const float along = glm::dot(d, dir);
    // Skips controls behind the current one or level with it; the one-pixel margin absorbs
    // rounding.
    if (along <= 1.f) continue;
    // Nearest along the way, straying sideways counts double.
    const float across = std::abs(d.x * dir.y - d.y * dir.x);
    // Going right, a control at offset (100, 0) scores 100 and beats one at (60, 30), which scores
    // 60 + 2 * 30 = 120.
    const float score = along + 2.f * across;
    if (score < bestScore) {
      bestScore = score;
      best = s;
    }
  }
  // With no control that way the focus stays where it is; directions do not wrap as Next and
  // Previous do.
  if (best) focused_ = Ref<Component>(best);
}

bool FocusNavigator::press() {
  Selectable* s = focused();
  if (!s) return false;
  Input& in = Input::of(*engine_);
  const Vec2 at = centreOf(s);
  // The tap needs an id no pointer is holding: PointerRouter::down releases an id it already holds
  // before pressing, which would end a real finger's hold.
  auto held = in.heldPointers();
  int id = 100;  // clear of the mouse (0) and of fingers, which count up from 1
  while (std::find(held.begin(), held.end(), id) != held.end()) ++id;
  in.tapUnheard(id, at);
  return true;
}

}  // namespace eng::ui

/*
 * Works out an element's rectangle on demand from the parent chain, storing only the anchors,
 * pivot and size delta; position and rotation stay in the object's transform. Since the reference
 * point for a position depends on those stored values and on the parent's size, the layout setters
 * go through relayout, which records the anchored positions of the subtree, applies the change and
 * writes them back. The corner and hit tests map between that rectangle and world units through
 * the transform. Elements without a canvas are also listed for world drawing while active.
 */
#include "engine/ui/rect.h"

#include <cmath>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/ui/canvas.h"

namespace eng::ui {

namespace {
using SavedPlaces = std::vector<std::pair<RectElement*, Vec2>>;

// Walks on through objects that have no RectElement, so elements deeper down are saved too. The
// pointers are raw: nothing in the subtree may be destroyed before relayout has written the
// positions back.
void collectSubtree(GameObject* o, SavedPlaces& out) {
  // RectElement is final: its own type is the only one that casts.
  for (auto& c : o->components()) {
    const Component& component = *c;
    if (typeid(component) == typeid(RectElement)) {
      auto* r = static_cast<RectElement*>(c.get());
      out.emplace_back(r, r->anchoredPosition());
    }
  }
  for (auto* ch : o->children()) collectSubtree(ch, out);
}

// One list reused by every layout change: some elements are resized every frame.
SavedPlaces& savedPlaces() {
  thread_local SavedPlaces saved;
  return saved;
}

// Angle of a rotation about the screen normal, in [0, 360).
float zAngle(const Quat& q) { return wrapDegrees(glm::degrees(2.f * std::atan2(q.z, q.w))); }
Quat zRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 0, 1)); }
}  // namespace

// Keeps every anchored position below (and of) this element across a layout change.
template <class F>
void RectElement::relayout(F&& change) {
  SavedPlaces& saved = savedPlaces();
  const size_t base = saved.size();  // by index: a nested change appends after ours
  collectSubtree(gameObject(), saved);
  change();
  for (size_t i = base; i < saved.size(); ++i) saved[i].first->setAnchoredPosition(saved[i].second);
  // Drops only this call's entries, leaving those of an enclosing relayout, and keeps the capacity
  // for the next change.
  saved.resize(base);
}

void RectElement::setAnchorMin(Vec2 a) {
  relayout([&] { anchorMin_ = a; });
}
void RectElement::setAnchorMax(Vec2 a) {
  relayout([&] { anchorMax_ = a; });
}
void RectElement::setAnchors(Vec2 min, Vec2 max) {
  // Both anchors change inside one relayout, so the subtree is saved and restored once rather than
  // twice.
  relayout([&] {
    anchorMin_ = min;
    anchorMax_ = max;
  });
}
void RectElement::setPivot(Vec2 p) {
  relayout([&] { pivot_ = p; });
}
void RectElement::setSizeDelta(Vec2 d) {
  relayout([&] { sizeDelta_ = d; });
}
// With anchors 0 to 1 under a parent 800 wide, a width of 300 stores a delta of -500. The size
// still follows the parent if that is resized later.
void RectElement::setSize(Vec2 size) { setSizeDelta(size - (anchorMax_ - anchorMin_) * parentSize()); }

RectElement* RectElement::parentRect() const {
  GameObject* p = gameObject()->parent();
  return p ? p->getComponent<RectElement>() : nullptr;
}

Vec2 RectElement::parentSize() const {
  RectElement* p = parentRect();
  return p ? p->size() : Vec2(0.f);
}

Vec2 RectElement::size() const { return (anchorMax_ - anchorMin_) * parentSize() + sizeDelta_; }

Rect RectElement::rect() const {
  Vec2 s = size();
  return Rect{-pivot_ * s, s};
}

Vec2 RectElement::anchorReference() const {
  RectElement* p = parentRect();
  if (!p) return Vec2(0.f);
  Vec2 ps = p->size();
  Vec2 parentMin = -p->pivot() * ps;
  // For a parent 200 wide with pivot 0.5, parentMin is -100; anchors 0 to 1 and an own pivot of
  // 0.25 put the reference at -100 + 0.25 * 200 = -50.
  return parentMin + (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_) * ps;
}

Vec2 RectElement::anchoredPosition() const {
  const Vec3& lp = gameObject()->localPosition();
  return Vec2(lp.x, lp.y) - anchorReference();
}

void RectElement::setAnchoredPosition(Vec2 a) {
  Vec2 xy = anchorReference() + a;
  const Vec3& lp = gameObject()->localPosition();
  // An unchanged position leaves the transform untouched, which matters because relayout comes
  // through here for every saved element.
  if (lp.x == xy.x && lp.y == xy.y) return;
  gameObject()->setLocalPosition(Vec3(xy.x, xy.y, lp.z));
}

float RectElement::absoluteRotation() const { return zAngle(gameObject()->rotation()); }
void RectElement::setAbsoluteRotation(float degrees) { gameObject()->setRotation(zRotation(degrees)); }
// Takes the rotation whole, including any tilt out of the screen plane, while absoluteRotation
// reads only its z and w parts.
void RectElement::setAbsoluteRotation(const Quat& world) { gameObject()->setRotation(world); }
float RectElement::localRotation() const { return zAngle(gameObject()->localRotation()); }
void RectElement::setLocalRotation(float degrees) { gameObject()->setLocalRotation(zRotation(degrees)); }

std::array<Vec2, 4> RectElement::worldCorners() const {
  Rect r = rect();
  Vec2 local[4] = {r.min, {r.min.x, r.max().y}, r.max(), {r.max().x, r.min.y}};
  std::array<Vec2, 4> out;
  for (int i = 0; i < 4; ++i) {
    Vec3 w = gameObject()->transformPoint(Vec3(local[i], 0.f));
    out[i] = Vec2(w.x, w.y);
  }
  return out;
}

bool RectElement::containsWorldPoint(Vec2 p) const {
  Vec3 local = gameObject()->inverseTransformPoint(Vec3(p, 0.f));
  Rect r = rect();
  // A little slack so a point on an edge counts after the round trip through the transform.
  const float eps = 1e-3f;
  // The slack is in local units, so on an element scaled by 2 it covers 0.002 world units. The
  // local z is ignored.
  return local.x >= r.min.x - eps && local.y >= r.min.y - eps && local.x <= r.max().x + eps &&
         local.y <= r.max().y + eps;
}

void RectElement::onActivated() {
  if (!canvasOf(gameObject())) render::listLive(&render::DrawList::worldRects, this, *this);
}
// Unlists without asking for the canvas, as the answer may differ from the one at activation.
void RectElement::onDeactivated() { render::unlistLive(&render::DrawList::worldRects, this, *this); }
void RectElement::onRemoved() { render::unlistLive(&render::DrawList::worldRects, this, *this); }

void RectElement::publish(Publisher& p) {
  p.field("anchorMin", anchorMin_);
  p.field("anchorMax", anchorMax_);
  p.field("pivot", pivot_);
  p.field("sizeDelta", sizeDelta_);
  p.field("anchoredPosition", anchoredPosition());
  p.field("size", size());
  p.field("absoluteRotation", absoluteRotation());
  p.field("localScale", gameObject()->localScale());
}

}  // namespace eng::ui

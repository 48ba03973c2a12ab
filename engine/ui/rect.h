#pragma once
// Screen-space layout. A UI tree hangs under a Canvas; every element carries a
// RectElement. Units are canvas units (the canvas's reference resolution), x to
// the right, y up. Angles are degrees about the screen normal, positive
// counter-clockwise on screen.
//
// The object's transform is the truth for position, rotation and scale, so the
// move/scale/rotate tweens work on UI objects too. The anchored position is the
// pivot's offset from the anchor reference point in the parent's rectangle:
//   localPosition.xy = parentRectMin + lerp(anchorMin, anchorMax, pivot) * parentSize + anchoredPosition
//   size             = (anchorMax - anchorMin) * parentSize + sizeDelta
// Changing anchors, pivot or size keeps the anchored positions of the element
// and of everything below it.
#include <array>
#include <string>

#include "engine/core/object.h"

namespace eng::ui {

// A rectangle in an element's own coordinates, relative to its pivot.
struct Rect {
  Vec2 min{0.f};   // lower-left corner
  Vec2 size{0.f};  // width, height
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

class RectElement final : public Component {
 public:
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  void setAnchorMin(Vec2 a);
  void setAnchorMax(Vec2 a);
  void setAnchors(Vec2 min, Vec2 max);
  void setPivot(Vec2 p);
  void setSizeDelta(Vec2 d);
  // Sets sizeDelta so that the rectangle has this size under the current anchors.
  void setSize(Vec2 size);

  Vec2 anchoredPosition() const;
  void setAnchoredPosition(Vec2 p);

  // Width and height, and the rectangle relative to the pivot.
  Vec2 size() const;
  Rect rect() const;

  // Rotation about the screen normal in world terms, in [0, 360).
  float absoluteRotation() const;
  void setAbsoluteRotation(float degrees);
  void setAbsoluteRotation(const Quat& world);
  float localRotation() const;
  void setLocalRotation(float degrees);

  // The element on the parent object, nullptr at a root or under a plain object.
  RectElement* parentRect() const;
  // The parent's size, (0, 0) without a parent element.
  Vec2 parentSize() const;
  // The four corners in world (canvas) units: lower-left, upper-left, upper-right, lower-right.
  std::array<Vec2, 4> worldCorners() const;
  // Whether a point in world (canvas) units lies on the element, rotation and scale included.
  bool containsWorldPoint(Vec2 p) const;

  // An element under no canvas hangs in the world: it lists itself for the world's draw.
  void onActivated() override;
  void onDeactivated() override;
  void onRemoved() override;
  void publish(Publisher& p) override;

 private:
  Vec2 anchorReference() const;
  template <class F>
  void relayout(F&& change);

  Vec2 anchorMin_{0.5f};
  Vec2 anchorMax_{0.5f};
  Vec2 pivot_{0.5f};
  Vec2 sizeDelta_{100.f, 100.f};
};

}  // namespace eng::ui

#pragma once
// Routes the pointer (mouse as touch, one finger) from eng::Input to the UI.
//
// Each frame, in the update phase, the router takes the frame's pointer
// presses and releases in order and hit-tests them against every active
// canvas (higher sortOrder first) and, within a canvas, against the Images
// and Texts whose raycastTarget is on, topmost first (later in the hierarchy
// draws on top). The hit element's nearest control up the tree takes it:
// - PointerEvents: pressed on the press; released on the next release,
//   wherever the pointer is then;
// - Button / Toggle: clicked when press and release both hit the same control.
// A hit with no control above it swallows the pointer (a full-screen overlay
// blocks what lies under it). A Group with blocksPointer off lets the pointer
// through its whole subtree. makeCanvas creates the router.
#include <optional>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"

namespace eng::ui {

class PointerRouter : public System {
 public:
  static PointerRouter& of(Engine& e);
  void update(float dt) override;

  // The topmost element under a screen point (pixels, origin top-left), nullptr when none.
  GameObject* hitTest(Vec2 screen, Vec2 screenSize) const;
  // The control that would take a pointer on that object: the nearest Button,
  // Toggle or PointerEvents from it up to its canvas.
  static Component* controlFor(GameObject* hit);

  void down(Vec2 screen, Vec2 screenSize);
  void up(Vec2 screen, Vec2 screenSize);

 private:
  Engine* engine_ = nullptr;
  Ref<Component> pressedControl_;  // Button or Toggle pressed, awaiting its release
  Ref<PointerEvents> pressedArea_;
};

// Wires a press area to a virtual axis: `down` while pressed, `up` once
// released (the boost control: +1 held, -1 released).
void bindAxis(PointerEvents* area, std::string axis, float down = 1.f, float up = -1.f);

}  // namespace eng::ui

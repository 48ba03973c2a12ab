#pragma once
// The root of a UI tree, and a group that fades or locks a whole subtree.
#include "engine/core/object.h"

namespace eng::ui {

// Sits on the root object of a UI tree, next to its RectElement (makeCanvas
// builds both). The tree is laid out in the reference resolution; the client
// scales it to the window, keeping the aspect (see screenToCanvas).
class Canvas : public Component {
 public:
  Vec2 referenceResolution() const { return resolution_; }
  // Also sizes the root element to match.
  void setReferenceResolution(Vec2 r);
  int sortOrder = 0;  // higher draws on top and gets the pointer first
  // When on, the root element grows to the screen's shape around the reference
  // rectangle (which stays whole inside it), so elements anchored to its edges
  // sit at the screen's edges on a phone of any aspect. The pointer router fits
  // it to the input's screen size each frame; off, the root keeps the reference size.
  bool expandToScreen = false;
  void fitScreen(Vec2 screenSize);

  // Uniform scale from canvas units to screen pixels: the tree fits the screen
  // whole (the smaller of the two ratios), centred.
  float scaleFactor(Vec2 screenSize) const;
  // Screen pixels (origin top-left, y down) to canvas world units (origin at
  // the canvas centre, y up), and back.
  Vec2 screenToCanvas(Vec2 screen, Vec2 screenSize) const;
  Vec2 canvasToScreen(Vec2 canvas, Vec2 screenSize) const;

  void onActivated() override;
  void onDeactivated() override;
  void onRemoved() override;
  void publish(Publisher& p) override;

 private:
  Vec2 resolution_{1280.f, 720.f};
};

// Multiplies the alpha of every Image and Text below it (itself included), and
// can lock every control below it.
class Group : public Component {
 public:
  float alpha() const { return alpha_; }
  void setAlpha(float a);  // clamped to 0..1
  bool interactable = true;    // false: buttons, sliders and toggles below ignore input
  bool blocksPointer = true;   // false: the pointer passes through the subtree

  void publish(Publisher& p) override;

 private:
  float alpha_ = 1.f;
};

// Product of the Group alphas from the object up to the root.
float groupAlpha(const GameObject* o);
// False when any Group from the object up to the root is not interactable.
bool groupsAllowInteraction(const GameObject* o);
// The canvas the object belongs to (nearest up the tree), nullptr when none.
Canvas* canvasOf(const GameObject* o);
// The live canvases bottom to top: by sort order, and of equal ones the one made
// first lowest. Drawing walks it forwards, the pointer backwards.
std::vector<Canvas*> canvasesInOrder(Engine& e);

}  // namespace eng::ui

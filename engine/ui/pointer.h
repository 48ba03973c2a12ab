#pragma once
// Routes the pointers (fingers by id, the mouse as pointer 0) from eng::Input
// to the UI.
//
// The router takes the presses, drags and releases in order as soon as they
// arrive (routeArrivedPointers, below), and what is still waiting in each
// frame's update phase, and hit-tests presses against every active canvas
// (higher sortOrder first) and, within a canvas, against the Images and Texts
// whose raycastTarget is on, topmost first (later in the hierarchy draws on
// top). The nearest object up the tree that carries a control takes the press:
// - its PointerEvents is pressed on the press, dragged while that pointer
//   moves, and released when that pointer goes up, wherever it is then;
// - its Button / Toggle is clicked when that pointer goes up on it again.
// One object may carry both (a button that is also a press area): both work.
// Every pointer keeps its own pressed control, so a pedal held by one finger
// stays held while another finger taps a button. A hit with no control above
// it swallows the press (a panel or overlay blocks what lies under it). A Group
// with blocksPointer off lets the pointer through its whole subtree.
// makeCanvas creates the router.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"

namespace eng::ui {

class PointerRouter : public System {
 public:
  static PointerRouter& of(Engine& e);
  void update(float dt) override;
  // Routes the input's pointer events not routed yet (the frame's update does
  // it too); a script calls it to learn at once what its press reached.
  void routePending();

  // The topmost element under a screen point (pixels, origin top-left), nullptr when none.
  GameObject* hitTest(Vec2 screen, Vec2 screenSize) const;

  // What a pointer on an object reaches: the nearest object from it up to its
  // canvas that carries a control, with that object's press area and tap control.
  struct Target {
    GameObject* object = nullptr;
    PointerEvents* area = nullptr;
    Selectable* tap = nullptr;  // Button or Toggle
    explicit operator bool() const { return object != nullptr; }
  };
  static Target targetFor(GameObject* hit);

  // What the last press of a pointer reached.
  struct Press {
    Ref<GameObject> hit;      // the element under the pointer (none: nothing there)
    Ref<GameObject> control;  // the object whose control took it (none: swallowed)
    InputResult result;       // the press area's answer, or whether the tap control can take input
  };
  const Press* lastPress(int id) const;
  // Whether pointer `id` holds a control now, and which object's.
  GameObject* heldBy(int id) const;

  void down(int id, Vec2 screen, Vec2 screenSize);
  void move(int id, Vec2 screen, Vec2 screenSize);
  void up(int id, Vec2 screen, Vec2 screenSize);

 private:
  struct Held {
    int id;
    Ref<GameObject> object;
    Ref<PointerEvents> area;  // set while this pointer holds it pressed
    Ref<Component> tap;
  };
  Held* held(int id);
  Engine* engine_ = nullptr;
  std::vector<Held> held_;
  std::vector<std::pair<int, Press>> presses_;
  uint64_t epoch_ = 0;
  size_t routed_ = 0;  // events of this frame's list already routed
  std::vector<Ref<Canvas>> expanding_;  // the scene's canvases, for those that take the screen's shape
  Vec2 fitScreen_{-1.f, -1.f};
  size_t fitObjects_ = 0;
};

// Routes the pointer events that arrived since the last routing, as soon as
// they arrive (between frames), rather than in the next frame's update: the
// window after polling its devices and the console after each input command,
// so a run and its replay route at the same moment. The router is made on the
// first pointer event, as the console's pointer commands make it.
void routeArrivedPointers(Engine& e);

// Wires a press area to a virtual axis: `down` while pressed, `up` once
// released (the boost control: +1 held, -1 released).
void bindAxis(PointerEvents* area, std::string axis, float down = 1.f, float up = -1.f);

}  // namespace eng::ui

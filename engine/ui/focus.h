#pragma once
// Keyboard and gamepad focus over the on-screen controls: the one control that
// Enter (or a pad's A) presses, moved between the controls a finger could tap
// now. A press goes through the pointer router as a finger's tap at the
// control's centre does, so whatever would take the finger (a fade, an
// overlay) takes it too.
//
// It hears the engine's input events (eng::Input's listeners), so the window's
// keys and pad, the console's `key`/`pad` commands and a replay all move it:
// Tab (Shift+Tab back) and the arrows or the pad's d-pad move the focus, Enter
// (the keypad's too) or the pad's A taps it. Arrows also steer, so they move
// the focus only where a screen offers two controls or more (the arena's pause
// button alone is not a menu) and still reach the game; the press of a Tab, and
// of an Enter or A that tapped, is taken (Input::consumeKeyPress). A pointer
// pressed hides the focus. makeCanvas creates the navigator.
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/controls.h"

namespace eng {
struct InputEvent;
}

namespace eng::ui {

class FocusNavigator : public System {
 public:
  static FocusNavigator& of(Engine& e);
  enum class Move { Up, Down, Left, Right, Next, Previous };

  // The Buttons and Toggles a tap at their centre would reach now, in reading
  // order (top row first, left to right); not those that are held as well (a
  // press area on the same object, the arena's NITRO and GAS).
  std::vector<Selectable*> candidates() const;
  // Moves the focus to the nearest control that way (Next and Previous: in
  // reading order, round). With nothing focused, the first control takes it.
  void move(Move m);
  // Taps the focused control; false when nothing is focused or it cannot be tapped.
  bool press();
  // The focused control while it can still be tapped, else null.
  Selectable* focused() const;
  // A control's centre on the screen (pixels from the top left), and its box:
  // left, top, right, bottom.
  Vec2 centreOf(const Selectable* s) const;
  Vec4 boxOf(const Selectable* s) const;
  // Whether the focus is to be shown: after a key or pad moved it, until the
  // pointer is used again.
  bool shown() const { return shown_; }
  void setShown(bool on) { shown_ = on; }

 private:
  void heard(const InputEvent& ev);
  Engine* engine_ = nullptr;
  bool listening_ = false;
  Ref<Component> focused_;
  bool shown_ = false;
};

}  // namespace eng::ui

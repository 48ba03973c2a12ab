#pragma once
// Virtual input: named axes, named keys (the back key among them) and the
// pointers (fingers by id; the mouse is pointer 0). One Input per engine, created on first use and kept for the engine's
// whole life, so axes and held keys survive scene loads.
//
// Game code reaches the current engine's input through the free functions in
// eng::input (eng::input::getAxis("Thruster")); tests and the client may hold
// the Input of a given engine (eng::Input::of(engine)).
//
// Frame rule for presses: a key press, key release, the back key or a pointer
// press/release reported between frames is visible during the whole next frame;
// one reported inside a frame is visible for the rest of that frame. Either way
// it is cleared at the end of that frame (after a pending scene load).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace eng {

// Name of the back key (Android back, Escape on the desktop, `key back` in the console).
inline constexpr std::string_view kBackKey = "back";

struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind;
  Vec2 position;  // screen pixels, origin top-left, y down
  int id = 0;     // which finger; the mouse is 0
};

class Input : public System {
 public:
  // The engine's input, created on first use. Always reach it this way (not
  // through Engine::ownedSystem directly): this also hooks the end-of-frame clearing.
  static Input& of(Engine& e);

  // ---- axes: 32-bit floats, created at 0 on first use, never reset
  float axis(std::string_view name);
  void setAxis(std::string_view name, float value);
  bool hasAxis(std::string_view name) const;
  const std::map<std::string, float, std::less<>>& axes() const { return axes_; }

  // ---- keys
  void keyDown(std::string_view name);  // ignored while already held
  void keyUp(std::string_view name);    // ignored while not held
  bool keyHeld(std::string_view name) const;
  bool keyPressed(std::string_view name) const;   // went down this frame
  bool keyReleased(std::string_view name) const;  // went up this frame
  // The keys that went down this frame.
  const std::set<std::string, std::less<>>& keysPressed() const { return pressed_; }
  // A tap of the back key: down and up at once, so keyPressed("back") is true
  // for one frame and nothing stays held.
  void pressBack();
  bool backPressed() const { return keyPressed(kBackKey); }

  // ---- pointers: each finger by its id, the mouse as pointer 0.
  // A press of a pointer already down counts as its release and a new press;
  // a release or a move of a pointer that is not down only moves it.
  void pointerDown(int id, Vec2 screen);
  void pointerMove(int id, Vec2 screen);
  void pointerUp(int id, Vec2 screen);
  void pointerDown(Vec2 screen) { pointerDown(0, screen); }
  void pointerMove(Vec2 screen) { pointerMove(0, screen); }
  void pointerUp(Vec2 screen) { pointerUp(0, screen); }
  bool pointerHeld(int id = 0) const { return held(id) != nullptr; }
  Vec2 pointerPosition(int id = 0) const;
  // The ids of the pointers down now, in the order they went down.
  std::vector<int> heldPointers() const;
  bool pointerPressed() const;   // some pointer went down this frame
  bool pointerReleased() const;  // some pointer went up this frame
  // This frame's presses, drags (moves while down; one per pointer in a row)
  // and releases, in the order they came.
  const std::vector<PointerEvent>& pointerEvents() const { return pointerEvents_; }
  // Counts the ends of frames, so a reader of pointerEvents() knows when the list started afresh.
  uint64_t pointerEventsEpoch() const { return epoch_; }
  // The reader has taken every pointer event so far; a move after them is an event of its own.
  void pointerEventsRouted() { routedUpTo_ = pointerEvents_.size(); }

  // Screen size in pixels (the client sets the window's); headless it is the
  // default canvas resolution, so console positions are canvas units.
  Vec2 screenSize() const { return screenSize_; }
  void setScreenSize(Vec2 size) { screenSize_ = size; }
  // The same screen in the units outside drivers aim with (the window's own
  // coordinates, which xdotool and SDL's mouse use; CSS pixels in a page). It
  // differs from screenSize only on a high-density screen; unset, the same.
  Vec2 windowSize() const { return windowSize_.x > 0.f ? windowSize_ : screenSize_; }
  void setWindowSize(Vec2 size) { windowSize_ = size; }

 private:
  void attach(Engine& e);
  void endOfFrame();

  Engine* engine_ = nullptr;
  std::map<std::string, float, std::less<>> axes_;
  std::set<std::string, std::less<>> held_;
  std::set<std::string, std::less<>> pressed_;
  std::set<std::string, std::less<>> released_;
  struct Pointer {
    int id;
    Vec2 position;
    bool down;
  };
  const Pointer* held(int id) const;
  Pointer& pointer(int id);
  std::vector<Pointer> pointers_;  // every pointer seen, in the order it last went down
  std::vector<PointerEvent> pointerEvents_;
  uint64_t epoch_ = 0;
  size_t routedUpTo_ = 0;
  Vec2 screenSize_{1280.f, 720.f};
  Vec2 windowSize_{0.f, 0.f};
};

// The current engine's input.
namespace input {
Input& get();
inline float getAxis(std::string_view name) { return get().axis(name); }
inline void setAxis(std::string_view name, float value) { get().setAxis(name, value); }
inline void pressBack() { get().pressBack(); }
inline bool backPressed() { return get().backPressed(); }
inline bool keyHeld(std::string_view name) { return get().keyHeld(name); }
inline bool keyPressed(std::string_view name) { return get().keyPressed(name); }
}  // namespace input

}  // namespace eng

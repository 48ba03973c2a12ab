#pragma once
// Virtual input: named axes, named keys (the back key among them), gamepad
// buttons and sticks, and the pointers (fingers by id; the mouse is pointer 0).
// One Input per engine, created on first use and kept for the engine's whole
// life, so axes and held keys survive scene loads.
//
// Game code reaches the current engine's input through the free functions in
// eng::input (eng::input::getAxis("Thruster")); tests and the client may hold
// the Input of a given engine (eng::Input::of(engine)).
//
// One owner for every value: each axis keeps one value per source (the
// keyboard, the gamepad, each on-screen control, the tilt, the bot, the
// console, the game) and reading it resolves them by one rule (resolve()
// below; docs/controls.md):
//   - a source that is held wins over every released one; of several held,
//     the one pressed last;
//   - with none held, the value the last source to change left behind
//     (a boost control let go leaves -1, a pedal let go falls back to 0).
// Devices reach the game as input events (keyDown, padDown, padAxis,
// pointerDown, ...): the keys and pad controls bound to an axis write the
// keyboard's or the gamepad's source; nothing else does.
//
// Frame rule for presses: a key press, key release, the back key or a pointer
// press/release reported between frames is visible during the whole next frame;
// one reported inside a frame is visible for the rest of that frame. Either way
// it is cleared at the end of that frame (after a pending scene load).
#include <cstdint>
#include <functional>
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
// The keys and the pad button that are the back key: pressing one taps it.
inline constexpr std::string_view kBackKeys[] = {"escape", "ac back"};
inline constexpr std::string_view kBackPadButton = "b";

// The virtual input's stock axes: sideways and forwards on the keys, the pads
// and the screen's controls (the truck's steer and throttle), and the device's lean.
inline constexpr std::string_view kHorizontalAxis = "Horizontal";
inline constexpr std::string_view kVerticalAxis = "Vertical";
inline constexpr std::string_view kTiltAxis = "Tilt";

struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind;
  Vec2 position;  // screen pixels, origin top-left, y down
  int id = 0;     // which finger; the mouse is 0
};

// Who wrote an axis value.
enum class SourceKind : uint8_t { Keyboard, Gamepad, Control, Tilt, Bot, Console, Game };
const char* sourceKindName(SourceKind k);  // "keyboard", "gamepad", "control", ...

struct InputSource {
  SourceKind kind = SourceKind::Game;
  uint64_t id = 0;  // which on-screen control (its object's id); 0 for the others
  static InputSource keyboard() { return {SourceKind::Keyboard, 0}; }
  static InputSource gamepad() { return {SourceKind::Gamepad, 0}; }
  static InputSource control(uint64_t objectId) { return {SourceKind::Control, objectId}; }
  static InputSource tilt() { return {SourceKind::Tilt, 0}; }
  static InputSource bot() { return {SourceKind::Bot, 0}; }
  static InputSource console() { return {SourceKind::Console, 0}; }
  static InputSource game() { return {SourceKind::Game, 0}; }
  friend bool operator==(const InputSource&, const InputSource&) = default;
};

// One source's value of one axis.
struct AxisValue {
  InputSource source;
  float value = 0.f;
  bool held = false;
  uint64_t pressedAt = 0;  // when it last went from released to held
  uint64_t changedAt = 0;  // when its value or held state last changed
};

// The single resolution rule: held beats released, the latest press among the
// held, else the latest change. No values: 0.
float resolve(const std::vector<AxisValue>& values);

// An input event as the devices (and the console, and a replay) report it.
struct InputEvent {
  enum class Kind { KeyDown, KeyUp, Back, PadDown, PadUp, PadAxis, PointerDown, PointerMove, PointerUp, Tilt };
  Kind kind = Kind::KeyDown;
  std::string name;  // the key, pad button or pad axis
  float value = 0.f; // a pad axis's or the tilt's value
  int id = 0;        // the pointer
  Vec2 position{0.f};
};

// What a device's key, button or stick does to an axis of its own source.
// Keys and buttons add `down` while held; a stick adds its value times `down`.
// The source's value is the sum of what is held, clamped to -1..1; once none
// is held, the `up` of the one let go last.
struct AxisBinding {
  std::string input;  // "space", "up"; pad "a", "leftx", "righttrigger"
  std::string axis;
  float down = 1.f;
  float up = 0.f;
};

class Input : public System {
 public:
  // The engine's input, created on first use. Always reach it this way (not
  // through Engine::ownedSystem directly): this also hooks the end-of-frame clearing.
  static Input& of(Engine& e);

  // ---- axes: 32-bit floats, created at 0 on first use, never reset
  // The resolved value (the rule above).
  float axis(std::string_view name);
  // One source's value: `held` while a finger, key or driver holds it on.
  void setAxis(InputSource source, std::string_view name, float value, bool held);
  // The game's own value (the intro's ThrusterAI): a released value, so any held device wins.
  void setAxis(std::string_view name, float value) { setAxis(InputSource::game(), name, value, false); }
  bool hasAxis(std::string_view name) const;
  // Every source's value of an axis, in the order they first wrote.
  const std::vector<AxisValue>& axisValues(std::string_view name);
  // Every axis by name, resolved.
  std::map<std::string, float, std::less<>> axes() const;
  // Forgets every value a source wrote (a control switched off, a pad unplugged).
  void dropSource(InputSource source);
  // Forgets one source's value of one axis.
  void dropValue(InputSource source, std::string_view axis);

  // ---- bindings of the keyboard's keys and the gamepad's controls to axes
  void bindKey(AxisBinding b);
  void bindPad(AxisBinding b);

  // ---- keys (SDL's key names in lower case: "space", "up", "w")
  void keyDown(std::string_view name);  // ignored while already held
  void keyUp(std::string_view name);    // ignored while not held
  // Takes this frame's press of a key, so no later reader sees it (a menu's
  // focus moving on "down"). False when there was none.
  bool consumeKeyPress(std::string_view name);
  bool keyHeld(std::string_view name) const;
  bool keyPressed(std::string_view name) const;   // went down this frame
  bool keyReleased(std::string_view name) const;  // went up this frame
  // The keys that went down this frame.
  const std::set<std::string, std::less<>>& keysPressed() const { return pressed_; }
  // A tap of the back key: down and up at once, so keyPressed("back") is true
  // for one frame and nothing stays held.
  void pressBack();
  bool backPressed() const { return keyPressed(kBackKey); }

  // ---- the gamepad (SDL's game controller names: "a", "b", "start", "dpup";
  // axes "leftx", "lefty", "righttrigger", ... -1..1 after the device's dead zone)
  void padDown(std::string_view button);
  void padUp(std::string_view button);
  void padAxis(std::string_view name, float value);
  bool padHeld(std::string_view button) const;
  bool padPressed(std::string_view button) const;
  bool consumePadPress(std::string_view button);
  float padAxisValue(std::string_view name) const;
  // The pad went away: its buttons let go, its sticks at rest.
  void padLost();

  // ---- the device's lean, -1 (left) .. 1 (right): the axis "Tilt" of the tilt source
  void setTilt(float lean);
  // Whether anything reads the lean now (the tilt mode's controls say so), so
  // a device reads its sensor only then.
  bool tiltInUse() const { return tiltInUse_; }
  void setTiltInUse(bool on) { tiltInUse_ = on; }

  // Every input event, as it arrives (a recorder writes them down). Returns a
  // handle for removeEventListener.
  int addEventListener(std::function<void(const InputEvent&)> fn);
  void removeEventListener(int handle);

  // ---- pointers: each finger by its id, the mouse as pointer 0.
  // A press of a pointer already down counts as its release and a new press;
  // a release or a move of a pointer that is not down only moves it.
  void pointerDown(int id, Vec2 screen);
  void pointerMove(int id, Vec2 screen);
  void pointerUp(int id, Vec2 screen);
  void pointerDown(Vec2 screen) { pointerDown(0, screen); }
  void pointerMove(Vec2 screen) { pointerMove(0, screen); }
  void pointerUp(Vec2 screen) { pointerUp(0, screen); }
  // A tap the engine makes itself in answer to an input event (Enter on the
  // menus' focus): a press and a release at `screen` that the event listeners
  // do not hear, as a replay of the event that made it makes it again.
  void tapUnheard(int id, Vec2 screen);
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

  void report(const InputEvent& ev);
  void applyBindings(const std::vector<AxisBinding>& bindings, InputSource source, std::string_view input,
                     const std::set<std::string, std::less<>>& held,
                     const std::map<std::string, float, std::less<>>& sticks);
  AxisValue* valueOf(std::string_view axis, InputSource source);

  Engine* engine_ = nullptr;
  std::map<std::string, std::vector<AxisValue>, std::less<>> axes_;
  uint64_t clock_ = 0;  // counts changes, so "latest" needs no wall clock
  std::vector<AxisBinding> keyBindings_, padBindings_;
  // The `up` of the binding let go last, per source and axis.
  std::map<std::pair<SourceKind, std::string>, float> lastUp_;
  std::map<std::string, float, std::less<>> noSticks_;
  std::set<std::string, std::less<>> padHeld_, padPressed_;
  std::map<std::string, float, std::less<>> padAxes_;
  std::map<int, std::function<void(const InputEvent&)>> listeners_;
  int nextListener_ = 1;
  bool tiltInUse_ = false;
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
inline void setAxis(InputSource source, std::string_view name, float value, bool held) {
  get().setAxis(source, name, value, held);
}
inline void pressBack() { get().pressBack(); }
inline bool backPressed() { return get().backPressed(); }
inline bool keyHeld(std::string_view name) { return get().keyHeld(name); }
inline bool keyPressed(std::string_view name) { return get().keyPressed(name); }
}  // namespace input

}  // namespace eng

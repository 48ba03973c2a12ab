#pragma once
// The window's devices as engine input events: touch fingers by id and the
// mouse as pointer 0 (eng::Input's pointers, which the UI's pointer router
// takes), keys by SDL's key name in lower case ("space", "up", "w",
// "escape"), the gamepad's buttons and sticks by SDL's game controller names
// ("a", "start", "leftx", "righttrigger"), and the accelerometer as the tilt.
// What a key or a button does is the engine's and the game's business (the
// bindings in eng::Input, docs/controls.md); this adapter names no game type.
//
// Two keys stay with the window itself: P (and the pad's Start) pauses the
// client (frames stop; the game is not told), F12 saves a screenshot.
//
// Tilt: while something reads the tilt (eng::Input::tiltInUse: the tilt mode's
// controls are shown), the accelerometer's lean (through SDL's sensor API) is
// the input's tilt, -1 leaning left to 1 leaning right at kTiltFullLean
// degrees. Without an accelerometer (a desktop) the log says so once and a
// stand-in leans: the keyboard's or the pad's steering while one is held, else
// the mouse's horizontal position (the window's left edge full left, its right
// edge full right) while the mouse holds no control, else level, so holding
// GAS with the mouse does not steer.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/core/engine.h"

union SDL_Event;
struct SDL_KeyboardEvent;
typedef struct _SDL_GameController SDL_GameController;
struct _SDL_Sensor;
typedef struct _SDL_Sensor SDL_Sensor;

namespace client {

class HostOverlay;

// The lean that counts as full steering, in degrees.
inline constexpr float kTiltFullLean = 30.f;
// Stick travel that counts as at rest (worn sticks never quite centre).
inline constexpr float kStickDeadZone = 0.15f;

class InputMapper {
 public:
  explicit InputMapper(eng::Engine& e);
  ~InputMapper();
  InputMapper(const InputMapper&) = delete;
  InputMapper& operator=(const InputMapper&) = delete;

  // One SDL event. `scale` turns window coordinates into drawable pixels;
  // `screen` is the drawable size; `now` the host time for the overlay.
  void handle(const SDL_Event& ev, eng::Vec2 scale, eng::Vec2 screen, HostOverlay& overlay, double now);
  // Reads the devices that are polled rather than heard (the tilt); call before each frame.
  void beforeFrame();
  // Lets go of everything held (the window lost focus).
  void releaseAll();

  // Requests the client reads and clears.
  bool takePauseToggle();
  bool takeScreenshotRequest();

  // Whether tilt comes from a real accelerometer (false: the stand-in leans).
  bool hasAccelerometer() const { return sensor_ != nullptr; }

 private:
  // A key pressed (down) or released.
  void key(const SDL_KeyboardEvent& key, bool down);
  void tilt();
  float standInLean();
  int pointerFor(int64_t finger, bool create);
  eng::Engine& e_;
  std::set<std::string> keyNames_;  // names reported to eng::Input as held
  bool pauseToggle_ = false, screenshot_ = false;
  // Every connected pad, by joystick instance id: any of them drives the one pad source.
  std::map<int32_t, SDL_GameController*> pads_;
  std::map<int64_t, int> fingers_;  // SDL finger id -> pointer id (1 and up; the mouse is 0)
  std::set<int> overlayFingers_;    // pointers whose press the host's overlay took
  bool sensorTried_ = false, sensorSubsystem_ = false;
  SDL_Sensor* sensor_ = nullptr;
  bool tiltNoted_ = false;
};

}  // namespace client

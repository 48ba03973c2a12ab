#pragma once
// Desktop and phone input to the game: touch fingers by id and the mouse as
// pointer 0 (through eng::Input, so the UI's pointer routing sees them), the
// accelerometer as the "Tilt" axis, the keyboard and a gamepad.
//
//   arrows / WASD   drive the player's truck (throttle, brake or reverse, steer);
//                   also the "Horizontal" and "Vertical" axes
//   space           boost: axis "Thruster" +1 while held, -1 once released
//   Escape          the back key
//   P               pause the client (frames stop; the game is not told)
//   F12             save a screenshot
// A gamepad: left stick steers, right trigger drives, left trigger brakes and
// reverses, A boosts, B is back, Start pauses.
//
// The keyboard drives the truck only while a driving key is held (and once
// more on release, to let go), so on-screen controls keep working beside it.
//
// Tilt: while the tilt mode is chosen, the accelerometer's lean (through SDL's
// sensor API) is written to the axis "Tilt", -1 leaning left to 1 leaning
// right at kTiltFullLean degrees. Without an accelerometer (a desktop) the log
// says so once and the mouse's horizontal position stands in: the left edge
// of the window is full left, the right edge full right.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/core/engine.h"
#include "engine/vehicle/truck_controller.h"

union SDL_Event;
struct SDL_KeyboardEvent;
typedef struct _SDL_GameController SDL_GameController;
struct _SDL_Sensor;
typedef struct _SDL_Sensor SDL_Sensor;

namespace client {

class HostOverlay;

// The lean that counts as full steering, in degrees.
inline constexpr float kTiltFullLean = 30.f;

class InputMapper {
 public:
  explicit InputMapper(eng::Engine& e);
  ~InputMapper();
  InputMapper(const InputMapper&) = delete;
  InputMapper& operator=(const InputMapper&) = delete;

  // One SDL event. `scale` turns window coordinates into drawable pixels;
  // `screen` is the drawable size; `now` the host time for the overlay.
  void handle(const SDL_Event& ev, eng::Vec2 scale, eng::Vec2 screen, HostOverlay& overlay, double now);
  // Drives the player's truck from what is held; call before each frame.
  void beforeFrame();
  // Lets go of everything held (the window lost focus).
  void releaseAll();

  // Requests the client reads and clears.
  bool takePauseToggle();
  bool takeScreenshotRequest();

  // The truck the keys drive this frame (null when none).
  eng::TruckController* drivenTruck();

  // Whether tilt comes from a real accelerometer (false: the mouse stands in).
  bool hasAccelerometer() const { return sensor_ != nullptr; }

 private:
  void boost(bool on);
  // A key pressed (down) or released: the back key, pause, screenshot, driving keys, boost.
  void key(const SDL_KeyboardEvent& key, bool down);
  void tilt();
  int pointerFor(int64_t finger, bool create);
  eng::Engine& e_;
  std::set<int> held_;        // SDL keycodes held
  std::set<std::string> keyNames_;  // names reported to eng::Input as held
  bool driving_ = false;
  bool boostKey_ = false, boostPad_ = false, boosting_ = false;
  bool pauseToggle_ = false, screenshot_ = false;
  eng::Ref<eng::TruckController> truck_;
  SDL_GameController* pad_ = nullptr;
  std::map<int64_t, int> fingers_;  // SDL finger id -> pointer id (1 and up; the mouse is 0)
  std::set<int> overlayFingers_;    // pointers whose press the host's overlay took
  bool sensorTried_ = false, sensorSubsystem_ = false;
  SDL_Sensor* sensor_ = nullptr;
  bool tiltNoted_ = false;
};

}  // namespace client

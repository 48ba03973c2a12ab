#pragma once
// Desktop input to the game: the mouse as one finger (through eng::Input, so
// the UI's pointer routing sees it), the keyboard and a gamepad.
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
#include <set>
#include <string>

#include "engine/core/engine.h"
#include "engine/vehicle/truck_controller.h"

union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace client {

class HostOverlay;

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

 private:
  void boost(bool on);
  eng::Engine& e_;
  std::set<int> held_;        // SDL keycodes held
  std::set<std::string> keyNames_;  // names reported to eng::Input as held
  bool driving_ = false;
  bool boostKey_ = false, boostPad_ = false, boosting_ = false;
  bool pauseToggle_ = false, screenshot_ = false;
  eng::Ref<eng::TruckController> truck_;
  SDL_GameController* pad_ = nullptr;
};

}  // namespace client

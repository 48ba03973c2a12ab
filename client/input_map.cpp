#include "client/input_map.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include <glm/trigonometric.hpp>
#include <utility>

#include "client/host_overlay.h"
#include "client/web_page.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/pointer.h"

namespace client {

namespace {

std::string keyName(SDL_Keycode k) {
  std::string s = SDL_GetKeyName(k);
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

float stick(int16_t raw) {
  float v = raw / 32767.f;
  return std::abs(v) < kStickDeadZone ? 0.f : std::clamp(v, -1.f, 1.f);
}

}  // namespace

InputMapper::InputMapper(eng::Engine& e) : e_(e) {}

InputMapper::~InputMapper() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  if (sensor_) SDL_SensorClose(sensor_);
  if (sensorSubsystem_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

int InputMapper::pointerFor(int64_t finger, bool create) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  // The smallest id no finger holds, so ids stay small and are reused.
  auto taken = [&](int k) {
    for (auto& [f, p] : fingers_)
      if (p == k) return true;
    return false;
  };
  int id = 1;
  while (taken(id)) ++id;
  fingers_[finger] = id;
  return id;
}

void InputMapper::handle(const SDL_Event& ev, eng::Vec2 scale, eng::Vec2 screen, HostOverlay& overlay, double now) {
  eng::Input& in = eng::Input::of(e_);
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // A touch also arrives as a mouse event; the finger events carry it.
      if (ev.button.button != SDL_BUTTON_LEFT || ev.button.which == SDL_TOUCH_MOUSEID) break;
      eng::Vec2 p(ev.button.x * scale.x, ev.button.y * scale.y);
      if (ev.type == SDL_MOUSEBUTTONDOWN) {
        if (!overlay.pointerDown(p, screen, now)) in.pointerDown(0, p);
      } else {
        overlay.pointerUp(p, screen, now);
        // The game hears the release of every press it heard, and of no other.
        in.pointerUp(0, p);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
      in.pointerMove(0, eng::Vec2(ev.motion.x * scale.x, ev.motion.y * scale.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse, already pointer 0
      // Finger positions are fractions of the window.
      eng::Vec2 p(ev.tfinger.x * screen.x, ev.tfinger.y * screen.y);
      int id = pointerFor(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
      if (id < 0) break;
      if (ev.type == SDL_FINGERDOWN) {
        if (overlay.pointerDown(p, screen, now))
          overlayFingers_.insert(id);
        else
          in.pointerDown(id, p);
      } else if (ev.type == SDL_FINGERMOTION) {
        in.pointerMove(id, p);
      } else {
        if (overlayFingers_.erase(id)) overlay.pointerUp(p, screen, now);
        in.pointerUp(id, p);
        fingers_.erase(ev.tfinger.fingerId);
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      key(ev.key, ev.type == SDL_KEYDOWN);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // `which` is a device index here; pads plugged in before the window opened arrive this way too.
      if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
        const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (!pads_.emplace(id, pad).second) SDL_GameControllerClose(pad);  // already open: drop the extra reference
        else if (const char* name = SDL_GameControllerName(pad)) eng::log::info(std::string("gamepad connected: ") + name);
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      // `which` is the instance id. A pad pulled out lets go of what it held, so nothing stays pressed.
      auto it = pads_.find(ev.cdevice.which);
      if (it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        in.padLost();
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(ev.cbutton.button));
      if (!name) break;
      if (ev.type == SDL_CONTROLLERBUTTONDOWN) {
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_START) pauseToggle_ = true;
        in.padDown(name);
      } else {
        in.padUp(name);
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(ev.caxis.axis)))
        in.padAxis(name, stick(ev.caxis.value));
      break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
      break;
    default:
      break;
  }
}

void InputMapper::key(const SDL_KeyboardEvent& key, bool down) {
  eng::Input& in = eng::Input::of(e_);
  const SDL_Keycode k = key.keysym.sym;
  if (key.repeat) return;
  std::string name = keyName(k);
  if (down) {
    if (k == SDLK_p) pauseToggle_ = true;
    if (k == SDLK_F12) screenshot_ = true;
    if (!name.empty() && keyNames_.insert(name).second) in.keyDown(name);
    return;
  }
  if (keyNames_.erase(name)) in.keyUp(name);
}

void InputMapper::releaseAll() {
  eng::Input& in = eng::Input::of(e_);
  for (const auto& n : keyNames_) in.keyUp(n);
  keyNames_.clear();
  in.padLost();
  for (int id : in.heldPointers()) in.pointerUp(id, in.pointerPosition(id));
  fingers_.clear();
  overlayFingers_.clear();
}

void InputMapper::tilt() {
  eng::Input& in = eng::Input::of(e_);
  if (!sensorTried_) {
    sensorTried_ = true;
    sensorSubsystem_ = SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
    for (int i = 0; sensorSubsystem_ && i < SDL_NumSensors() && !sensor_; ++i)
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) sensor_ = SDL_SensorOpen(i);
    if (sensor_) eng::log::info(std::string("tilt: accelerometer ") + SDL_SensorGetName(sensor_));
  }
  float lean = 0.f;
  if (sensor_) {
    SDL_SensorUpdate();
    float g[3] = {0.f, 0.f, 0.f};
    if (SDL_SensorGetData(sensor_, g, 3) != 0) return;
    // Gravity along the screen's horizontal, in the way the screen is turned:
    // held sideways, leaning the phone like a wheel moves it along the device's y.
    float across = g[0];
    switch (SDL_GetDisplayOrientation(0)) {
      case SDL_ORIENTATION_LANDSCAPE:
        across = g[1];
        break;
      case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
        across = -g[1];
        break;
      case SDL_ORIENTATION_PORTRAIT_FLIPPED:
        across = g[0];
        break;
      default:
        across = -g[0];
        break;
    }
    float degrees = glm::degrees(std::asin(std::clamp(across / SDL_STANDARD_GRAVITY, -1.f, 1.f)));
    lean = std::clamp(degrees / kTiltFullLean, -1.f, 1.f);
  } else if (auto degrees = pageTilt()) {
    // A browser's device orientation, already measured across the screen.
    lean = std::clamp(*degrees / kTiltFullLean, -1.f, 1.f);
  } else {
    if (!tiltNoted_) {
      tiltNoted_ = true;
      eng::log::info(
          "tilt: no accelerometer on this device; the keyboard's steering or the mouse's horizontal position stands in "
          "for the tilt");
    }
    lean = standInLean();
  }
  in.setTilt(lean);
}

float InputMapper::standInLean() {
  eng::Input& in = eng::Input::of(e_);
  // The keys' or the pad's own steering, while held: the first the bindings steer with.
  for (const eng::AxisValue& v : in.axisValues(eng::kHorizontalAxis))
    if (v.held && (v.source == eng::InputSource::keyboard() || v.source == eng::InputSource::gamepad())) return v.value;
  // The mouse on GAS is not a lean: it counts only while it holds no control.
  if (eng::ui::PointerRouter::of(e_).heldBy(0)) return 0.f;
  float w = std::max(1.f, in.screenSize().x);
  return std::clamp(in.pointerPosition(0).x / w * 2.f - 1.f, -1.f, 1.f);
}

void InputMapper::beforeFrame() {
  if (eng::Input::of(e_).tiltInUse()) tilt();
}

bool InputMapper::takePauseToggle() { return std::exchange(pauseToggle_, false); }
bool InputMapper::takeScreenshotRequest() { return std::exchange(screenshot_, false); }

}  // namespace client

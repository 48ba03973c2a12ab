#include "client/input_map.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include <glm/trigonometric.hpp>
#include <utility>

#include "client/host_overlay.h"
#include "client/web_page.h"
#include "client/world_view.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/vehicle/ai_driver.h"

namespace client {

namespace {

std::string keyName(SDL_Keycode k) {
  std::string s = SDL_GetKeyName(k);
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

float padAxis(SDL_GameController* pad, SDL_GameControllerAxis a) {
  if (!pad) return 0.f;
  float v = SDL_GameControllerGetAxis(pad, a) / 32767.f;
  return std::abs(v) < 0.15f ? 0.f : std::clamp(v, -1.f, 1.f);
}

}  // namespace

InputMapper::InputMapper(eng::Engine& e) : e_(e) {}

InputMapper::~InputMapper() {
  if (pad_) SDL_GameControllerClose(pad_);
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

void InputMapper::boost(bool on) {
  if (on == boosting_) return;
  boosting_ = on;
  eng::Input::of(e_).setAxis("Thruster", on ? 1.f : -1.f);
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
      if (!pad_) pad_ = SDL_GameControllerOpen(ev.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == ev.cdevice.which) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        boostPad_ = false;
        boost(boostKey_);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
        boostPad_ = true;
        boost(true);
      } else if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_B) {
        in.pressBack();
      } else if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
        pauseToggle_ = true;
      }
      break;
    case SDL_CONTROLLERBUTTONUP:
      if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
        boostPad_ = false;
        boost(boostKey_);
      }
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
  if (down) {
    if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
      if (!key.repeat) in.pressBack();
      return;
    }
    if (key.repeat) return;
    if (k == SDLK_p) pauseToggle_ = true;
    if (k == SDLK_F12) screenshot_ = true;
    held_.insert(k);
    std::string name = keyName(k);
    if (!name.empty() && keyNames_.insert(name).second) in.keyDown(name);
    if (k == SDLK_SPACE) {
      boostKey_ = true;
      boost(true);
    }
    return;
  }
  held_.erase(k);
  std::string name = keyName(k);
  if (keyNames_.erase(name)) in.keyUp(name);
  if (k == SDLK_SPACE) {
    boostKey_ = false;
    boost(boostPad_);
  }
}

void InputMapper::releaseAll() {
  eng::Input& in = eng::Input::of(e_);
  for (const auto& n : keyNames_) in.keyUp(n);
  keyNames_.clear();
  held_.clear();
  boostKey_ = boostPad_ = false;
  boost(false);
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
      eng::log::info("tilt: no accelerometer on this device; the mouse's horizontal position stands in for the tilt");
    }
    float w = std::max(1.f, in.screenSize().x);
    lean = std::clamp(in.pointerPosition(0).x / w * 2.f - 1.f, -1.f, 1.f);
  }
  in.setAxis("Tilt", lean);
}

namespace {
// The truck the player drives: the first one tagged "Player" (on its object or
// above), else the first without a computer driver; null when none.
eng::TruckController* playerTruck(eng::Engine& e) {
  auto isPlayer = [](const eng::GameObject* o) {
    for (; o; o = o->parent())
      if (o->compareTag("Player")) return true;
    return false;
  };
  auto trucks = e.findObjectsOfType<eng::TruckController>();
  for (auto* t : trucks)
    if (isPlayer(t->gameObject())) return t;
  for (auto* t : trucks)
    if (!t->gameObject()->getComponent<eng::AIDriver>()) return t;
  return nullptr;
}
}  // namespace

eng::TruckController* InputMapper::drivenTruck() {
  eng::TruckController* t = truck_.get();
  if (!t || !t->gameObject()->activeInHierarchy()) {
    t = playerTruck(e_);
    truck_ = eng::Ref<eng::TruckController>(t);
  }
  return t;
}

void InputMapper::beforeFrame() {
  if (eng::TruckController::touchMode() == eng::TouchMode::Tilt) tilt();
  auto down = [&](SDL_Keycode a, SDL_Keycode b) { return held_.count(a) || held_.count(b) ? 1.f : 0.f; };
  float forward = std::max(down(SDLK_UP, SDLK_w), std::max(0.f, padAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)));
  float backward = std::max(down(SDLK_DOWN, SDLK_s), std::max(0.f, padAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
  float steer = std::clamp(down(SDLK_RIGHT, SDLK_d) - down(SDLK_LEFT, SDLK_a) + padAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX),
                           -1.f, 1.f);
  bool active = forward > 0.f || backward > 0.f || steer != 0.f;
  if (!active && !driving_) return;
  driving_ = active;

  eng::Input& in = eng::Input::of(e_);
  in.setAxis("Horizontal", steer);
  in.setAxis("Vertical", forward - backward);
  try {
    eng::TruckController* t = drivenTruck();
    if (!t) return;
    // Backing keys brake while the truck still rolls forwards, then reverse (and the other way round).
    float fwd = t->forwardSpeed();
    float throttle = 0.f, brake = 0.f;
    if (forward > 0.f && backward > 0.f) {
      brake = 1.f;
    } else if (forward > 0.f) {
      if (fwd < -1.f) brake = forward;
      else throttle = forward;
    } else if (backward > 0.f) {
      if (fwd > 1.f) brake = backward;
      else throttle = -backward;
    }
    t->setInputs(throttle, steer, brake);
  } catch (const std::exception& ex) {
    eng::log::error(std::string("client input: ") + ex.what());
  }
}

bool InputMapper::takePauseToggle() { return std::exchange(pauseToggle_, false); }
bool InputMapper::takeScreenshotRequest() { return std::exchange(screenshot_, false); }

}  // namespace client

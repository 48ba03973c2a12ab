#include "client/input_map.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "client/host_overlay.h"
#include "client/world_view.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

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
      if (ev.button.button != SDL_BUTTON_LEFT) break;
      eng::Vec2 p(ev.button.x * scale.x, ev.button.y * scale.y);
      if (ev.type == SDL_MOUSEBUTTONDOWN) {
        if (!overlay.pointerDown(p, screen, now)) in.pointerDown(p);
      } else {
        overlay.pointerUp(p, screen, now);
        // The game hears the release of every press it heard, and of no other.
        if (in.pointerHeld()) in.pointerUp(p);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      in.pointerMove(eng::Vec2(ev.motion.x * scale.x, ev.motion.y * scale.y));
      break;
    case SDL_KEYDOWN: {
      SDL_Keycode k = ev.key.keysym.sym;
      if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
        if (!ev.key.repeat) in.pressBack();
        break;
      }
      if (ev.key.repeat) break;
      if (k == SDLK_p) pauseToggle_ = true;
      if (k == SDLK_F12) screenshot_ = true;
      held_.insert(k);
      std::string name = keyName(k);
      if (!name.empty() && keyNames_.insert(name).second) in.keyDown(name);
      if (k == SDLK_SPACE) {
        boostKey_ = true;
        boost(true);
      }
      break;
    }
    case SDL_KEYUP: {
      SDL_Keycode k = ev.key.keysym.sym;
      held_.erase(k);
      std::string name = keyName(k);
      if (keyNames_.erase(name)) in.keyUp(name);
      if (k == SDLK_SPACE) {
        boostKey_ = false;
        boost(boostPad_);
      }
      break;
    }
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

void InputMapper::releaseAll() {
  eng::Input& in = eng::Input::of(e_);
  for (const auto& n : keyNames_) in.keyUp(n);
  keyNames_.clear();
  held_.clear();
  boostKey_ = boostPad_ = false;
  boost(false);
  if (in.pointerHeld()) in.pointerUp(in.pointerPosition());
}

eng::TruckController* InputMapper::drivenTruck() {
  eng::TruckController* t = truck_.get();
  if (!t || !t->gameObject()->activeInHierarchy()) {
    t = playerTruck(e_);
    truck_ = eng::Ref<eng::TruckController>(t);
  }
  return t;
}

void InputMapper::beforeFrame() {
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

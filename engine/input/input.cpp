#include "engine/input/input.h"

namespace eng {

Input& Input::of(Engine& e) {
  Input& in = e.ownedSystem<Input>();
  if (!in.engine_) in.attach(e);
  return in;
}

void Input::attach(Engine& e) {
  engine_ = &e;
  // The engine owns this system and outlives its listeners, so the handle is never removed.
  e.addEndOfFrameListener([this] { endOfFrame(); });
}

void Input::endOfFrame() {
  pressed_.clear();
  released_.clear();
  pointerEvents_.clear();
}

float Input::axis(std::string_view name) {
  auto it = axes_.find(name);
  if (it == axes_.end()) it = axes_.emplace(std::string(name), 0.f).first;
  return it->second;
}

void Input::setAxis(std::string_view name, float value) {
  auto it = axes_.find(name);
  if (it == axes_.end())
    axes_.emplace(std::string(name), value);
  else
    it->second = value;
}

bool Input::hasAxis(std::string_view name) const { return axes_.find(name) != axes_.end(); }

void Input::keyDown(std::string_view name) {
  if (held_.find(name) != held_.end()) return;
  held_.emplace(name);
  pressed_.emplace(name);
}

void Input::keyUp(std::string_view name) {
  auto it = held_.find(name);
  if (it == held_.end()) return;
  held_.erase(it);
  released_.emplace(name);
}

bool Input::keyHeld(std::string_view name) const { return held_.find(name) != held_.end(); }
bool Input::keyPressed(std::string_view name) const { return pressed_.find(name) != pressed_.end(); }
bool Input::keyReleased(std::string_view name) const { return released_.find(name) != released_.end(); }

void Input::pressBack() {
  keyDown(kBackKey);
  keyUp(kBackKey);
  pressed_.emplace(kBackKey);  // also when the key was held already
}

void Input::pointerDown(Vec2 screen) {
  pointer_ = screen;
  pointerHeld_ = true;
  pointerEvents_.push_back({PointerEvent::Kind::Down, screen});
}

void Input::pointerMove(Vec2 screen) { pointer_ = screen; }

void Input::pointerUp(Vec2 screen) {
  pointer_ = screen;
  pointerHeld_ = false;
  pointerEvents_.push_back({PointerEvent::Kind::Up, screen});
}

bool Input::pointerPressed() const {
  for (auto& ev : pointerEvents_)
    if (ev.kind == PointerEvent::Kind::Down) return true;
  return false;
}

bool Input::pointerReleased() const {
  for (auto& ev : pointerEvents_)
    if (ev.kind == PointerEvent::Kind::Up) return true;
  return false;
}

namespace input {
Input& get() { return Input::of(Engine::current()); }
}  // namespace input

}  // namespace eng

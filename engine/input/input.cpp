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
  routedUpTo_ = 0;
  ++epoch_;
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

const Input::Pointer* Input::held(int id) const {
  for (auto& p : pointers_)
    if (p.id == id && p.down) return &p;
  return nullptr;
}

Input::Pointer& Input::pointer(int id) {
  for (auto& p : pointers_)
    if (p.id == id) return p;
  return pointers_.emplace_back(Pointer{id, Vec2(0.f), false});
}

void Input::pointerDown(int id, Vec2 screen) {
  if (const Pointer* p = held(id)) pointerUp(id, p->position);  // its release was lost
  // Kept in press order: the last one down goes to the back.
  Pointer moved = pointer(id);
  std::erase_if(pointers_, [id](const Pointer& p) { return p.id == id; });
  moved.position = screen;
  moved.down = true;
  pointers_.push_back(moved);
  pointerEvents_.push_back({PointerEvent::Kind::Down, screen, id});
}

void Input::pointerMove(int id, Vec2 screen) {
  Pointer& p = pointer(id);
  p.position = screen;
  if (!p.down) return;
  // A drag is reported once per run of moves: the router only needs where it ended.
  // A move the router has already taken is left alone (the console routes after
  // each command): one folded into it would never reach the control.
  if (pointerEvents_.size() > routedUpTo_ && pointerEvents_.back().kind == PointerEvent::Kind::Move &&
      pointerEvents_.back().id == id) {
    pointerEvents_.back().position = screen;
    return;
  }
  pointerEvents_.push_back({PointerEvent::Kind::Move, screen, id});
}

void Input::pointerUp(int id, Vec2 screen) {
  Pointer& p = pointer(id);
  p.position = screen;
  if (!p.down) return;
  p.down = false;
  pointerEvents_.push_back({PointerEvent::Kind::Up, screen, id});
}

Vec2 Input::pointerPosition(int id) const {
  for (auto& p : pointers_)
    if (p.id == id) return p.position;
  return Vec2(0.f);
}

std::vector<int> Input::heldPointers() const {
  std::vector<int> out;
  for (auto& p : pointers_)
    if (p.down) out.push_back(p.id);
  return out;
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

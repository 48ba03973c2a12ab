/*
 * Turns what the devices report into state the game can read. A key, pad, pointer or tilt call
 * updates what is held and tells the listeners; keys and pad inputs then go through their bindings
 * into the axes. An axis keeps one value per source, and resolve picks the one that counts.
 * Presses, releases and pointer events last until endOfFrame clears them, so they must be read
 * within the frame, while held inputs and axis values carry over. Some taps empty the listener
 * list for a moment so that they are not heard twice.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <utility>

namespace eng {

const char* sourceKindName(SourceKind k) {
  switch (k) {
    case SourceKind::Keyboard:
      return "keyboard";
    case SourceKind::Gamepad:
      return "gamepad";
    case SourceKind::Control:
      return "control";
    case SourceKind::Tilt:
      return "tilt";
    case SourceKind::Bot:
      return "bot";
    case SourceKind::Console:
      return "console";
    case SourceKind::Game:
      return "game";
  }
  // Reached only by a value outside the enum; without a default case a compiler can warn when a
  // new kind has no name above.
  return "game";
}

namespace {
InputEvent event(InputEvent::Kind kind, std::string_view name = {}, float value = 0.f) {
  InputEvent ev;
  ev.kind = kind;
  ev.name = std::string(name);
  ev.value = value;
  return ev;
}
InputEvent pointerEvent(InputEvent::Kind kind, int id, Vec2 at) {
  InputEvent ev = event(kind);
  ev.id = id;
  ev.position = at;
  return ev;
}
}  // namespace

// A held value beats one not held; between two held the later press wins, between two not held the
// later change. With a key at -1 pressed at 5 and a pad at 1 pressed at 7 the result is 1; once
// the pad is let go, the key's -1 counts again. No values give 0.
float resolve(const std::vector<AxisValue>& values) {
  const AxisValue* best = nullptr;
  for (const AxisValue& v : values) {
    if (!best) {
      best = &v;
    } else if (v.held != best->held) {
      if (v.held) best = &v;
    } else if (v.held ? v.pressedAt > best->pressedAt : v.changedAt > best->changedAt) {
      best = &v;
    }
  }
  return best ? best->value : 0.f;
}

// The first call for an engine attaches the listeners; engine_ being set keeps later calls from
// adding them twice.
Input& Input::of(Engine& e) {
  Input& in = e.ownedSystem<Input>();
  if (!in.engine_) in.attach(e);
  return in;
}

void Input::attach(Engine& e) {
  engine_ = &e;
  // The engine owns this system and outlives its listeners, so the handles are never removed.
  e.addEndOfFrameListener([this] { endOfFrame(); });
  // On-screen controls belong to their scene: what they held ends with it.
  e.addSceneLoadedListener([this](int) {
    // Only the controls' values go. The axis stays known and keeps what other sources said.
    for (auto& [name, values] : axes_)
      std::erase_if(values, [](const AxisValue& v) { return v.source.kind == SourceKind::Control; });
  });
}

void Input::endOfFrame() {
  pressed_.clear();
  released_.clear();
  padPressed_.clear();
  pointerEvents_.clear();
  // Counts into pointerEvents_, so it must go back to 0 together with that list.
  routedUpTo_ = 0;
  ++epoch_;
}

// Asking for an unknown axis creates it without values, so hasAxis is true for it from then on.
const std::vector<AxisValue>& Input::axisValues(std::string_view name) {
  auto it = axes_.find(name);
  if (it == axes_.end()) it = axes_.emplace(std::string(name), std::vector<AxisValue>{}).first;
  return it->second;
}

float Input::axis(std::string_view name) { return resolve(axisValues(name)); }

// Finds the source's value on the axis or adds one. The pointer points into a vector, so it holds
// only until the axis gains or loses a value.
AxisValue* Input::valueOf(std::string_view axis, InputSource source) {
  auto it = axes_.find(axis);
  if (it == axes_.end()) it = axes_.emplace(std::string(axis), std::vector<AxisValue>{}).first;
  for (AxisValue& v : it->second)
    if (v.source == source) return &v;
  AxisValue& v = it->second.emplace_back();
  v.source = source;
  return &v;
}

void Input::setAxis(InputSource source, std::string_view name, float value, bool held) {
  AxisValue* v = valueOf(name, source);
  // Writing the same again is no news: a pedal at rest must not outrank a key
  // let go just now. A source's first word is news, even when it says 0.
  if (v->changedAt != 0 && v->value == value && v->held == held) return;
  // Only the step from not held to held is a press; a new value while held keeps its rank among
  // the held ones. With clock_ at 7, a press gets 8 both here and in changedAt below.
  if (held && !v->held) v->pressedAt = clock_ + 1;
  v->value = value;
  v->held = held;
  v->changedAt = ++clock_;
}

bool Input::hasAxis(std::string_view name) const { return axes_.find(name) != axes_.end(); }

std::map<std::string, float, std::less<>> Input::axes() const {
  std::map<std::string, float, std::less<>> out;
  for (auto& [name, values] : axes_) out.emplace(name, resolve(values));
  return out;
}

// Removes the values instead of setting them to 0, because a 0 would still take part in resolve
// and could win.
void Input::dropSource(InputSource source) {
  for (auto& [name, values] : axes_) std::erase_if(values, [&](const AxisValue& v) { return v.source == source; });
}

void Input::dropValue(InputSource source, std::string_view axis) {
  if (auto it = axes_.find(axis); it != axes_.end())
    std::erase_if(it->second, [&](const AxisValue& v) { return v.source == source; });
}

// The same input on the same axis replaces the earlier binding; with two of them applyBindings
// would add the key twice. One input may still drive several axes.
void Input::bindKey(AxisBinding b) {
  std::erase_if(keyBindings_, [&](const AxisBinding& x) { return x.input == b.input && x.axis == b.axis; });
  keyBindings_.push_back(std::move(b));
}

void Input::bindPad(AxisBinding b) {
  std::erase_if(padBindings_, [&](const AxisBinding& x) { return x.input == b.input && x.axis == b.axis; });
  padBindings_.push_back(std::move(b));
}

// The device's value of each axis `input` is bound to, from everything of it held now.
void Input::applyBindings(const std::vector<AxisBinding>& bindings, InputSource source, std::string_view input,
                          const std::set<std::string, std::less<>>& held,
                          const std::map<std::string, float, std::less<>>& sticks) {
  for (const AxisBinding& changed : bindings) {
    if (changed.input != input) continue;
    // Everything held on the axis is added up. With one key at down -1 and another at 1, both
    // held, the sum is 0 but the axis still counts as held; letting the second go leaves -1. A
    // stick at 0.5 bound with down -1 adds -0.5.
    float sum = 0.f;
    bool any = false;
    for (const AxisBinding& b : bindings) {
      if (b.axis != changed.axis) continue;
      if (held.count(b.input)) {
        sum += b.down;
        any = true;
      } else if (auto it = sticks.find(b.input); it != sticks.end() && it->second != 0.f) {
        sum += it->second * b.down;
        any = true;
      }
    }
    const auto key = std::make_pair(source.kind, changed.axis);
    // A stick counts as released only at exactly 0; no dead zone is applied here. When nothing
    // bound to the axis is held any more, the axis rests at the up value of the input just
    // released.
    const bool released = !held.count(changed.input) &&
                          !(sticks.count(changed.input) && sticks.find(changed.input)->second != 0.f);
    if (released) lastUp_[key] = changed.up;
    if (any)
      setAxis(source, changed.axis, std::clamp(sum, -1.f, 1.f), true);
    else
      setAxis(source, changed.axis, lastUp_.count(key) ? lastUp_[key] : changed.up, false);
  }
}

void Input::report(const InputEvent& ev) {
  // By copy: a listener may add or remove listeners.
  auto listeners = listeners_;
  // A listener removed during this event still hears it, and one added during it hears only later
  // ones.
  for (auto& [h, fn] : listeners) fn(ev);
}

int Input::addEventListener(std::function<void(const InputEvent&)> fn) {
  listeners_.emplace(nextListener_, std::move(fn));
  return nextListener_++;
}

void Input::removeEventListener(int handle) { listeners_.erase(handle); }

void Input::keyDown(std::string_view name) {
  // pressBack itself calls keyDown with kBackKey, so that name must stay out of kBackKeys, or the
  // two would call each other without end.
  for (std::string_view back : kBackKeys)
    if (name == back) return pressBack();
  // A repeated down of a held key is no new press: no event, and its place among the held values
  // stays.
  if (held_.find(name) != held_.end()) return;
  held_.emplace(name);
  pressed_.emplace(name);
  report(event(InputEvent::Kind::KeyDown, name));
  // Comes after the change to held_, because the sum is taken from what is held now.
  applyBindings(keyBindings_, InputSource::keyboard(), name, held_, noSticks_);
}

void Input::keyUp(std::string_view name) {
  auto it = held_.find(name);
  // An up without a down is ignored. That covers the names in kBackKeys too, which keyDown turns
  // into a whole tap and never holds.
  if (it == held_.end()) return;
  held_.erase(it);
  released_.emplace(name);
  report(event(InputEvent::Kind::KeyUp, name));
  applyBindings(keyBindings_, InputSource::keyboard(), name, held_, noSticks_);
}

// Takes the press away so that a later reader in the same frame does not act on it again; the key
// itself stays held.
bool Input::consumeKeyPress(std::string_view name) {
  auto it = pressed_.find(name);
  if (it == pressed_.end()) return false;
  pressed_.erase(it);
  return true;
}

void Input::padDown(std::string_view button) {
  if (padHeld_.count(button)) return;
  padHeld_.emplace(button);
  padPressed_.emplace(button);
  report(event(InputEvent::Kind::PadDown, button));
  if (button == kBackPadButton) {
    // The tap of the back key, without a second event for the listeners.
    auto listeners = std::exchange(listeners_, {});
    pressBack();
    listeners_ = std::move(listeners);
  }
  applyBindings(padBindings_, InputSource::gamepad(), button, padHeld_, padAxes_);
}

void Input::padUp(std::string_view button) {
  auto it = padHeld_.find(button);
  if (it == padHeld_.end()) return;
  padHeld_.erase(it);
  report(event(InputEvent::Kind::PadUp, button));
  applyBindings(padBindings_, InputSource::gamepad(), button, padHeld_, padAxes_);
}

void Input::padAxis(std::string_view name, float value) {
  value = std::clamp(value, -1.f, 1.f);
  auto it = padAxes_.find(name);
  // The same value again is dropped, but a stick's first value is passed on even when it is 0.
  if (it != padAxes_.end() && it->second == value) return;
  if (it == padAxes_.end()) it = padAxes_.emplace(std::string(name), 0.f).first;
  it->second = value;
  report(event(InputEvent::Kind::PadAxis, name, value));
  applyBindings(padBindings_, InputSource::gamepad(), name, padHeld_, padAxes_);
}

bool Input::padHeld(std::string_view button) const { return padHeld_.count(button) > 0; }
bool Input::padPressed(std::string_view button) const { return padPressed_.count(button) > 0; }

bool Input::consumePadPress(std::string_view button) {
  auto it = padPressed_.find(button);
  if (it == padPressed_.end()) return false;
  padPressed_.erase(it);
  return true;
}

float Input::padAxisValue(std::string_view name) const {
  auto it = padAxes_.find(name);
  return it == padAxes_.end() ? 0.f : it->second;
}

void Input::padLost() {
  // Names are copied first because padUp erases from padHeld_, which would break a loop over it.
  // Going through padUp and padAxis lets the listeners and the axes learn of each release.
  std::vector<std::string> buttons(padHeld_.begin(), padHeld_.end());
  for (auto& b : buttons) padUp(b);
  std::vector<std::string> sticks;
  for (auto& [name, v] : padAxes_) sticks.push_back(name);
  for (auto& a : sticks) padAxis(a, 0.f);
}

void Input::setTilt(float lean) {
  lean = std::clamp(lean, -1.f, 1.f);
  const AxisValue* was = nullptr;
  for (const AxisValue& v : axisValues(kTiltAxis))
    if (v.source == InputSource::tilt()) was = &v;
  // Only a changed lean is news; the first one goes through even at 0, as there is no earlier
  // value then.
  if (was && was->value == lean) return;
  report(event(InputEvent::Kind::Tilt, {}, lean));
  // Tilt is never marked as held, so any held key or pad input on this axis outranks it.
  setAxis(InputSource::tilt(), kTiltAxis, lean, false);
}

bool Input::keyHeld(std::string_view name) const { return held_.find(name) != held_.end(); }
bool Input::keyPressed(std::string_view name) const { return pressed_.find(name) != pressed_.end(); }
bool Input::keyReleased(std::string_view name) const { return released_.find(name) != released_.end(); }

void Input::pressBack() {
  report(event(InputEvent::Kind::Back));
  // One event for the tap: the listeners heard it as such, not as a down and an up.
  auto listeners = std::exchange(listeners_, {});
  // Bindings of the back key run through a down and an up at once, and the key ends up not held,
  // even if it was held before.
  keyDown(kBackKey);
  keyUp(kBackKey);
  listeners_ = std::move(listeners);
  pressed_.emplace(kBackKey);  // also when the key was held already
}

// Gives null for a pointer that is unknown or not down. The result points into pointers_ and holds
// only until that list changes.
const Input::Pointer* Input::held(int id) const {
  for (auto& p : pointers_)
    if (p.id == id && p.down) return &p;
  return nullptr;
}

Input::Pointer& Input::pointer(int id) {
  // An unknown id gets a new entry at the origin that is not down, so a move can arrive before any
  // press.
  for (auto& p : pointers_)
    if (p.id == id) return p;
  return pointers_.emplace_back(Pointer{id, Vec2(0.f), false});
}

void Input::pointerDown(int id, Vec2 screen) {
  if (const Pointer* p = held(id)) pointerUp(id, p->position);  // its release was lost
  // Kept in press order: the last one down goes to the back.
  Pointer moved = pointer(id);
  // The entry was copied above because this erase ends any reference to it.
  std::erase_if(pointers_, [id](const Pointer& p) { return p.id == id; });
  moved.position = screen;
  moved.down = true;
  pointers_.push_back(moved);
  pointerEvents_.push_back({PointerEvent::Kind::Down, screen, id});
  report(pointerEvent(InputEvent::Kind::PointerDown, id, screen));
}

void Input::pointerMove(int id, Vec2 screen) {
  Pointer& p = pointer(id);
  p.position = screen;
  report(pointerEvent(InputEvent::Kind::PointerMove, id, screen));
  // A move without a press is told to the listeners but makes no pointer event for the router.
  if (!p.down) return;
  // A drag is reported once per run of moves: the router only needs where it ended.
  // A move the router has already taken is left alone (the console routes after
  // each command): one folded into it would never reach the control.
  if (pointerEvents_.size() > routedUpTo_ && pointerEvents_.back().kind == PointerEvent::Kind::Move &&
      pointerEvents_.back().id == id) {
    // After a Down at index 0 that is already routed (routedUpTo_ 1), moves to 10, 20 and 30 leave
    // a single Move at 30. If that Move has been routed too (routedUpTo_ 2), the next one gets its
    // own entry.
    pointerEvents_.back().position = screen;
    return;
  }
  pointerEvents_.push_back({PointerEvent::Kind::Move, screen, id});
}

void Input::pointerUp(int id, Vec2 screen) {
  Pointer& p = pointer(id);
  p.position = screen;
  // An up for a pointer that is not down only updates its position, so a doubled release makes no
  // second event.
  if (!p.down) return;
  p.down = false;
  pointerEvents_.push_back({PointerEvent::Kind::Up, screen, id});
  report(pointerEvent(InputEvent::Kind::PointerUp, id, screen));
}

void Input::tapUnheard(int id, Vec2 screen) {
  // With the list empty, report calls nobody, so no listener can change the list before it is put
  // back. The pointer events are still queued, so the router gets the tap.
  auto listeners = std::exchange(listeners_, {});
  pointerDown(id, screen);
  pointerUp(id, screen);
  listeners_ = std::move(listeners);
}

// A lifted pointer keeps its last position; an unknown one gives the origin.
Vec2 Input::pointerPosition(int id) const {
  for (auto& p : pointers_)
    if (p.id == id) return p.position;
  return Vec2(0.f);
}

// Oldest press first, since pointerDown moves its pointer to the back of the list.
std::vector<int> Input::heldPointers() const {
  std::vector<int> out;
  for (auto& p : pointers_)
    if (p.down) out.push_back(p.id);
  return out;
}

// Asks the frame's events, not what is down now, so a tap that starts and ends within one frame
// counts as both pressed and released.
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
// Follows the current engine at each call, and sets up its Input on first use.
Input& get() { return Input::of(Engine::current()); }
}  // namespace input

}  // namespace eng

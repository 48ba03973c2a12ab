/*
 * Holds the state of buttons, press areas, sliders and toggles, and runs their listeners when it
 * changes. Taps and presses first check that the object is active and unlocked, and a refusal
 * comes back as an InputResult with its reason; setting a slider or toggle from code skips that
 * check. Changes to a slider's value or range meet in apply, which rounds, clamps, updates the
 * fill and then notifies. State is stored before listeners run, so they read the new value.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/live_list.h"

#include "engine/ui/canvas.h"
#include "engine/ui/rect.h"

namespace eng::ui {

namespace {
std::string where(const Component* c, const char* what) {
  return c->typeName() + "." + what + " of " + c->gameObject()->name();
}
InputResult refused(std::string reason) { return InputResult{false, std::move(reason)}; }
InputResult taken() { return InputResult{true, {}}; }

InputResult reachable(const GameObject* o) {
  if (!o->activeInHierarchy() || o->destroyed()) return refused("inactive");
  if (!groupsAllowInteraction(o)) return refused("locked by a group");
  return taken();
}
}  // namespace

void Selectable::onActivated() { putLive(this); }
void Selectable::onDeactivated() { takeLive(this); }
void Selectable::onRemoved() { takeLive(this); }

std::vector<Selectable*> Selectable::live(Engine& e) { return liveInHierarchyOrder<Selectable>(e); }

InputResult Selectable::canInteract() const {
  const GameObject* o = gameObject();
  // Checked ahead of the control's own flag, so a disabled control in a hidden panel reports
  // "inactive". PointerEvents has no such flag and goes straight to reachable.
  if (!o->activeInHierarchy() || o->destroyed()) return refused("inactive");
  if (!interactable) return refused("not interactable");
  return reachable(o);
}

InputResult Button::click() {
  InputResult r = canInteract();
  if (r) onClick.invoke(where(this, "onClick"));
  return r;
}

void Button::publish(Publisher& p) {
  p.field("interactable", interactable);
  p.field("listeners", onClick.size());
}

InputResult PointerEvents::press() {
  Vec2 centre(0.f);
  if (auto* r = gameObject()->getComponent<RectElement>()) {
    auto c = r->worldCorners();
    // Opposite corners average to the centre even when the rectangle is rotated: (10, 20) and (30,
    // 60) give (20, 40).
    centre = (c[0] + c[2]) * 0.5f;
  }
  return press(centre);
}

InputResult PointerEvents::press(Vec2 at) {
  InputResult r = reachable(gameObject());
  if (!r) return r;
  if (pressed_) return refused("already pressed");
  // Set before onDown runs, so a listener that presses the area again is refused instead of
  // recursing.
  pressed_ = true;
  at_ = at;
  onDown.invoke(where(this, "onDown"));
  return r;
}

InputResult PointerEvents::release() {
  // Activity and group locks are not checked here: a press that began must be able to end after
  // the area is hidden or locked.
  if (!pressed_) return refused("not pressed");
  pressed_ = false;
  onUp.invoke(where(this, "onUp"));
  return taken();
}

void PointerEvents::drag(Vec2 at) {
  if (!pressed_) return;
  at_ = at;
  onDrag.invoke(where(this, "onDrag"), at);
}

void PointerEvents::onDeactivated() {
  if (pressed_) release();
}

void PointerEvents::publish(Publisher& p) {
  p.field("pressed", pressed_);
  p.field("onDown", onDown.size());
  p.field("onDrag", onDrag.size());
  p.field("onUp", onUp.size());
}

// A reversed range (min above max) clamps into the span between the two.
void Slider::apply(float v) {
  // Rounding comes before clamping, so a fractional bound can be the result: in 0..2.5 with whole
  // numbers, 3.2 rounds to 3 and clamps to 2.5.
  if (whole_) v = std::round(v);
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (v == value_) {
    showFill();  // the range may have moved under the same value
    return;
  }
  // Stored before the listeners run, so one that sets the same value again takes the early return
  // above.
  value_ = v;
  showFill();
  onValueChanged.invoke(where(this, "onValueChanged"), v);
}

// The fill is optional: a slider without one only keeps its value.
void Slider::showFill() {
  Image* f = fillRect.get();
  if (!f) return;
  float t = normalizedValue();
  f->setFillAmount(t);
  if (fillShading) {
    Color c = glm::mix(fillShading->empty, fillShading->full, t);
    c.w = f->color().w;  // shading leaves the fill's own alpha alone
    f->setColor(c);
  }
}

void Slider::setFillRect(Image* image) {
  fillRect = Ref<Image>(image);
  showFill();
}

void Slider::setFillShading(const Color& empty, const Color& full) {
  fillShading = Shading{empty, full};
  showFill();
}

void Slider::setValue(float v) { apply(v); }
void Slider::setMinValue(float v) {
  min_ = v;
  apply(value_);
}
void Slider::setMaxValue(float v) {
  max_ = v;
  apply(value_);
}
void Slider::setRange(float lo, float hi) {
  min_ = lo;
  max_ = hi;
  apply(value_);
}
void Slider::setWholeNumbers(bool on) {
  whole_ = on;
  apply(value_);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero. A reversed one works: with min 10 and max 0, value 4
  // gives -6 / -10 = 0.6, and setNormalizedValue(0.6) leads back to 4.
  if (max_ == min_) return 0.f;
  return std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f);
}
void Slider::setNormalizedValue(float t) { apply(min_ + (max_ - min_) * std::clamp(t, 0.f, 1.f)); }

void Slider::publish(Publisher& p) {
  p.field("value", value_);
  p.field("minValue", min_);
  p.field("maxValue", max_);
  p.field("wholeNumbers", whole_);
  p.field("interactable", interactable);
  p.field("fillRect", fillRect);
}

void Toggle::setIsOn(bool on) {
  // Done even when the state stays the same, so a checkmark assigned later can be brought into
  // line by setting the current state again.
  if (auto* c = checkmark.get()) c->setActive(on);
  if (on == on_) return;
  on_ = on;
  onValueChanged.invoke(where(this, "onValueChanged"), on);
}

InputResult Toggle::click() {
  InputResult r = canInteract();
  if (r) setIsOn(!on_);
  return r;
}

void Toggle::publish(Publisher& p) {
  p.field("isOn", on_);
  p.field("interactable", interactable);
}

}  // namespace eng::ui

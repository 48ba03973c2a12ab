#pragma once
// Controls: buttons, press/release areas, sliders and toggles. They carry state
// and listeners only; the pointer reaches them through ui::PointerRouter (or a
// test/console calls click(), press(), release() directly).
#include <string>

#include <optional>

#include "engine/core/object.h"
#include "engine/ui/event.h"
#include "engine/ui/graphic.h"

namespace eng::ui {

// Why an input was or was not taken.
struct InputResult {
  bool ran = false;
  std::string reason;  // when not ran: "inactive", "not interactable", "locked by a group"
  explicit operator bool() const { return ran; }
};

class Selectable : public Component {
 public:
  bool interactable = true;
  // Whether input would be taken now: active in the hierarchy, interactable,
  // and no Group above locks it. The reason names what stops it.
  InputResult canInteract() const;
  // On the engine's list of selectables while its object is live (the focus reads it).
  void onActivated() override;
  void onDeactivated() override;
  void onRemoved() override;
  // The live ones, in hierarchy order (as a scene search finds them).
  static std::vector<Selectable*> live(Engine& e);
};

class Button : public Selectable {
 public:
  Event<> onClick;
  // A tap: runs the listeners when the button can be interacted with.
  InputResult click();
  void publish(Publisher& p) override;
};

// A press/release area (nitro, throttle pedal, steering wheel): onDown when
// pressed, onDrag while the pointer that holds it moves, onUp when released.
// Deactivating a pressed area releases it, so a hidden pedal never stays held.
class PointerEvents : public Component {
 public:
  Event<> onDown;
  Event<Vec2> onDrag;  // the pointer's position in canvas units
  Event<> onUp;
  bool pressed() const { return pressed_; }
  // Where the pointer holding it is (canvas units), last set by the press or a drag.
  Vec2 pointerPosition() const { return at_; }
  // Press: ignored while inactive or already pressed. Release: ignored while not pressed.
  // Without a position the press is at the area's centre.
  InputResult press();
  InputResult press(Vec2 at);
  InputResult release();
  // A move of the holding pointer; ignored while not pressed.
  void drag(Vec2 at);

  void onDeactivated() override;
  void publish(Publisher& p) override;

 private:
  bool pressed_ = false;
  Vec2 at_{0.f};
};

class Slider : public Selectable {
 public:
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  float value() const { return value_; }
  bool wholeNumbers() const { return whole_; }
  // Every set clamps the value into [min, max] (rounded first with wholeNumbers);
  // a range or wholeNumbers change clamps the current value again.
  void setValue(float v);
  void setMinValue(float v);
  void setMaxValue(float v);
  void setRange(float min, float max);
  void setWholeNumbers(bool on);
  // 0 at min, 1 at max (0 when the range is empty).
  float normalizedValue() const;
  void setNormalizedValue(float t);
  // Runs when the value changes, with the new value.
  Event<float> onValueChanged;

  // The image that shows the value: its fill amount follows normalizedValue()
  // on every change of value or range, and when it is set.
  Ref<Image> fillRect;
  void setFillRect(Image* image);
  // When set, the fill's colour runs from `empty` (at min) to `full` (at max).
  struct Shading {
    Color empty;
    Color full;
  };
  std::optional<Shading> fillShading;
  void setFillShading(const Color& empty, const Color& full);

  void publish(Publisher& p) override;

 private:
  void apply(float v);
  void showFill();
  float min_ = 0.f;
  float max_ = 1.f;
  float value_ = 0.f;
  bool whole_ = false;
};

class Toggle : public Selectable {
 public:
  bool isOn() const { return on_; }
  // Runs onValueChanged only when the state changes.
  void setIsOn(bool on);
  // A tap flips the state when the toggle can be interacted with.
  InputResult click();
  Event<bool> onValueChanged;
  Ref<GameObject> checkmark;  // shown while on (optional)

  void publish(Publisher& p) override;

 private:
  bool on_ = false;
};

}  // namespace eng::ui

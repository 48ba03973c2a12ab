#pragma once
// Tweens: move, rotate, scale and fade objects over a duration.
//
//   eng::tween::move(camera, viewpoint->position(), 3.0f);
//   eng::tween::alpha(blackScreen, 255.f, 0.25f).onComplete([] { ... });
//   eng::tween::scale(button, {1, 1, 1}, 0.2f).ease(eng::tween::Ease::OutBack).delay(0.1f);
//
// Rules:
// - Driven by the engine's TweenSystem in the frame's update phase, after the
//   behaviours' updates, in scaled game time: at time scale 0 a tween stands
//   still, unless it was made with ignoreTimeScale(). A tween started in a
//   behaviour's update takes its first step in that same frame.
// - The start value is read at the tween's first step (after its delay), so a
//   tween starts from wherever its object is by then; the last step sets the
//   target exactly. A duration of 0 sets the target at the first step.
// - Linear easing unless ease() says otherwise.
// - One tween per property of an object: a new move/moveLocal, rotate/
//   rotateLocal, scale or alpha on the same target cancels the running one of
//   that property at once (its onComplete never runs).
// - Alpha is written clamped to 0..1: a tween "to 255" is opaque from its first step.
// - A tween whose object is destroyed ends silently: no error, no onComplete.
//   Tweens keep running while their object is inactive.
// - Rotation: from the object's current Euler angles to the target angles,
//   each axis along its shorter way round (350 -> 10 turns +20, not -340).
// - onComplete runs once, after the target is set; errors in it become log lines.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"

namespace eng::ui {
class Graphic;
class Group;
}  // namespace eng::ui

namespace eng::tween {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine, OutBack };
// The eased fraction for t in 0..1.
float applyEase(Ease e, float t);

enum class Property { Position, Rotation, Scale, Alpha, Value };

class TweenSystem;

// A handle on a tween; setters chain. Using a handle of a finished tween does nothing.
class Tween {
 public:
  Tween() = default;
  Tween& delay(float seconds);
  Tween& ease(Ease e);
  Tween& onComplete(std::function<void()> fn);
  Tween& ignoreTimeScale(bool on = true);
  void cancel();
  bool running() const;
  uint64_t id() const { return id_; }

 private:
  friend class TweenSystem;
  Tween(TweenSystem* s, uint64_t id) : sys_(s), id_(id) {}
  TweenSystem* sys_ = nullptr;
  uint64_t id_ = 0;
};

// Targets are references: a missing one throws MissingReference (the caller's
// handler stops there, as with any unset scene reference).
Tween move(const Ref<GameObject>& target, const Vec3& worldPosition, float seconds);
Tween moveLocal(const Ref<GameObject>& target, const Vec3& localPosition, float seconds);
Tween rotate(const Ref<GameObject>& target, const Vec3& worldEulerDegrees, float seconds);
Tween rotateLocal(const Ref<GameObject>& target, const Vec3& localEulerDegrees, float seconds);
Tween scale(const Ref<GameObject>& target, const Vec3& localScale, float seconds);
// Fades the object's Group if it has one, else its Image or Text (the first
// Graphic); an object with none of them is a MissingReference.
Tween alpha(const Ref<GameObject>& target, float to, float seconds);
Tween alpha(const Ref<ui::Graphic>& target, float to, float seconds);
Tween alpha(const Ref<ui::Group>& target, float to, float seconds);
// Any float: apply(v) each step from `from` to `to`. It ends with `owner` when
// one is given (no precedence between value tweens).
Tween value(const Ref<GameObject>& owner, float from, float to, float seconds, std::function<void(float)> apply);

// Cancels every tween of the object (none of their onCompletes runs).
void cancelAll(GameObject* target);
bool isTweening(const GameObject* target);

class TweenSystem : public System {
 public:
  static TweenSystem& of(Engine& e);
  TweenSystem();
  ~TweenSystem() override;
  void update(float dt) override;
  size_t running() const { return active_.size(); }

  struct Entry;
  Tween add(std::unique_ptr<Entry> e);
  Entry* find(uint64_t id) const;
  void cancel(uint64_t id);
  void cancelObject(uint64_t objectId);
  bool tweening(uint64_t objectId) const;

 private:
  Engine* engine_ = nullptr;
  uint64_t next_ = 0;
  std::vector<std::unique_ptr<Entry>> list_;
  std::unordered_map<uint64_t, Entry*> active_;
};

}  // namespace eng::tween

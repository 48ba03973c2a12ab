/*
 * Runs timed changes of scene objects and plain floats. The maker functions at the end pack a
 * change into an entry of closures (read the start, apply a fraction, set the target) and hand it
 * to the engine's TweenSystem, which steps it every update. `list_` owns the entries in the order
 * they were made, while `active_` finds the live ones by id. Cancelling or finishing takes an
 * entry out of `active_` and marks it dead, and the sweep at the end of an update frees it.
 * Handles hold just the id and look it up on each call.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace eng::tween {

// Time is clamped but the result is not: OutBack runs past 1 before it settles, e.g. t = 0.5 gives
// 1 - 0.338 + 0.425 = 1.088, so setters must cope with values beyond the target.
float applyEase(Ease e, float t) {
  t = std::clamp(t, 0.f, 1.f);
  constexpr float pi = std::numbers::pi_v<float>;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.f - std::pow(1.f - t, 3.f);
    case Ease::InOutCubic: return t < 0.5f ? 4.f * t * t * t : 1.f - 4.f * std::pow(1.f - t, 3.f);
    case Ease::InSine: return 1.f - std::cos(t * pi / 2.f);
    case Ease::OutSine: return std::sin(t * pi / 2.f);
    case Ease::InOutSine: return 0.5f - 0.5f * std::cos(t * pi);
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1.f;
      float u = t - 1.f;
      return 1.f + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

struct TweenSystem::Entry {
  uint64_t id = 0;
  Property prop = Property::Value;
  uint64_t keyId = 0;     // what precedence compares: the object, or the faded component
  uint64_t objectId = 0;  // the object, for cancelAll (0: none)
  Ref<GameObject> object;
  Ref<Component> component;
  bool needsObject = false;
  bool needsComponent = false;
  float duration = 0.f;
  float delayLeft = 0.f;
  float elapsed = 0.f;
  Ease ease = Ease::Linear;
  bool realtime = false;
  bool started = false;
  bool dead = false;
  std::function<void()> begin;        // reads the start value
  std::function<void(float)> apply;   // eased fraction 0..1
  std::function<void()> finish;       // sets the target exactly
  std::function<void()> onComplete;

  // The closures capture raw object and component pointers, so this has to be asked before any of
  // them is called.
  bool targetGone() const {
    if (needsObject) {
      GameObject* o = object.get();
      if (!o || o->destroyed()) return true;
    }
    if (needsComponent && !component.alive()) return true;
    return false;
  }
};

// Defined here because destroying the list of unique_ptrs needs the full Entry, which the header
// only declares.
TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::of(Engine& e) {
  TweenSystem& s = e.ownedSystem<TweenSystem>();
  s.engine_ = &e;
  return s;
}

Tween TweenSystem::add(std::unique_ptr<Entry> e) {
  if (e->prop != Property::Value) {
    // Ids are collected first because cancel erases from `active_`, which would break the loop
    // over it. Value tweens skip this and may run side by side.
    std::vector<uint64_t> older;
    for (auto& [id, other] : active_)
      if (other->prop == e->prop && other->keyId == e->keyId) older.push_back(id);
    for (auto id : older) cancel(id);
  }
  // Ids start at 1, so the 0 of a default handle matches no tween.
  e->id = ++next_;
  // The pointer stays good when `list_` grows, since only the unique_ptrs move.
  Entry* raw = e.get();
  list_.push_back(std::move(e));
  active_[raw->id] = raw;
  return Tween(this, raw->id);
}

TweenSystem::Entry* TweenSystem::find(uint64_t id) const {
  auto it = active_.find(id);
  return it == active_.end() ? nullptr : it->second;
}

// The entry is only marked, not freed: the call may come from one of its own closures while update
// is still using it. An unknown or finished id does nothing.
void TweenSystem::cancel(uint64_t id) {
  auto it = active_.find(id);
  if (it == active_.end()) return;
  it->second->dead = true;
  active_.erase(it);
}

void TweenSystem::cancelObject(uint64_t objectId) {
  std::vector<uint64_t> ids;
  for (auto& [id, e] : active_)
    if (e->objectId == objectId) ids.push_back(id);
  for (auto id : ids) cancel(id);
}

bool TweenSystem::tweening(uint64_t objectId) const {
  for (auto& [id, e] : active_)
    if (e->objectId == objectId) return true;
  return false;
}

void TweenSystem::update(float dt) {
  Engine& en = engine_ ? *engine_ : Engine::current();
  const float unscaled = en.time().unscaledDeltaTime;
  // Tweens added while this runs (from an onComplete) take their first step next frame.
  const size_t n = list_.size();
  // Goes by index because a callback may add tweens and so move the vector's storage, which would
  // break iterators.
  for (size_t i = 0; i < n; ++i) {
    Entry* e = list_[i].get();
    if (e->dead) continue;
    // Checked before the delay too, so a waiting tween also ends with its target.
    if (e->targetGone()) {
      cancel(e->id);
      continue;
    }
    float step = e->realtime ? unscaled : dt;
    if (e->delayLeft > 0.f) {
      e->delayLeft -= step;
      if (e->delayLeft > 0.f) continue;
      // Time left over from the delay goes into the tween: with 0.010 s to wait and a step of
      // 0.016 s, the tween starts 0.006 s in. This keeps delayed tweens in step whatever the frame
      // rate.
      step = -e->delayLeft;
      e->delayLeft = 0.f;
    }
    if (!e->started) {
      e->started = true;
      if (e->begin) Engine::guarded("a tween", e->begin);
    }
    e->elapsed += step;
    // The small margin keeps rounding in the summed steps from costing an extra frame. A duration
    // of 0 always ends here, so the division below never sees it.
    if (e->elapsed + 1e-5f >= e->duration) {
      Engine::guarded("a tween", e->finish);
      // The entry stays in list_ until the sweep below, so the callback may add tweens freely.
      auto done = std::move(e->onComplete);
      // Retired before the callback runs, so that a new tween of the same property started there
      // finds nothing to cancel, and the handle already reports it as not running.
      cancel(e->id);
      if (done) Engine::guarded("a tween's onComplete", done);
    } else {
      float t = applyEase(e->ease, e->elapsed / e->duration);
      Engine::guarded("a tween", [&] { e->apply(t); });
    }
  }
  std::erase_if(list_, [](const std::unique_ptr<Entry>& e) { return e->dead; });
}

// ---------------------------------------------------------------- handles

Tween& Tween::delay(float seconds) {
  // Replaces the wait instead of adding to it, and has no effect once the start value has been
  // read.
  if (auto* e = sys_ ? sys_->find(id_) : nullptr)
    if (!e->started) e->delayLeft = std::max(0.f, seconds);
  return *this;
}
// A change while running applies the new curve to the time already elapsed, so the value can jump
// at the next step.
Tween& Tween::ease(Ease ease) {
  if (auto* e = sys_ ? sys_->find(id_) : nullptr) e->ease = ease;
  return *this;
}
Tween& Tween::onComplete(std::function<void()> fn) {
  if (auto* e = sys_ ? sys_->find(id_) : nullptr) e->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::ignoreTimeScale(bool on) {
  if (auto* e = sys_ ? sys_->find(id_) : nullptr) e->realtime = on;
  return *this;
}
void Tween::cancel() {
  if (sys_) sys_->cancel(id_);
}
bool Tween::running() const { return sys_ && sys_->find(id_) != nullptr; }

// ---------------------------------------------------------------- makers

namespace {

using Entry = TweenSystem::Entry;

std::unique_ptr<Entry> entryFor(GameObject* o, Property prop, float seconds) {
  auto e = std::make_unique<Entry>();
  e->prop = prop;
  e->keyId = o->id();
  e->objectId = o->id();
  e->object = o;
  e->needsObject = true;
  e->duration = std::max(0.f, seconds);
  return e;
}

// Shared state of a vector tween: start read at the first step, target fixed.
struct VecState {
  Vec3 from{0.f}, to{0.f};
};

Tween vectorTween(GameObject* o, Property prop, const Vec3& to, float seconds, Vec3 (*get)(GameObject*),
                  void (*set)(GameObject*, const Vec3&)) {
  // The raw `o` in the closures relies on `needsObject`, set by entryFor. The state is shared
  // because begin writes the start that apply reads later.
  auto e = entryFor(o, prop, seconds);
  auto st = std::make_shared<VecState>();
  st->to = to;
  e->begin = [st, o, get] { st->from = get(o); };
  e->apply = [st, o, set](float t) { set(o, st->from + (st->to - st->from) * t); };
  e->finish = [st, o, set] { set(o, st->to); };
  return TweenSystem::of(o->engine()).add(std::move(e));
}

// The shorter signed way from a to b, in degrees within (-180, 180].
float shortestDelta(float a, float b) {
  // fmod keeps the sign of b - a, giving a value between -360 and 360, so one correction is
  // enough: 350 to 10 gives -340, then +20; 10 to 350 gives 340, then -20.
  float d = std::fmod(b - a, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d <= -180.f) d += 360.f;
  return d;
}

Tween rotationTween(GameObject* o, const Vec3& to, float seconds, bool world) {
  auto e = entryFor(o, Property::Rotation, seconds);
  auto st = std::make_shared<VecState>();
  st->to = to;
  auto set = [o, world](const Vec3& deg) {
    if (world)
      o->setRotation(eulerToQuat(deg));
    else
      o->setLocalRotation(eulerToQuat(deg));
  };
  e->begin = [st, o, world] {
    Vec3 from = world ? o->eulerAngles() : o->localEulerAngles();
    // Keep `from` as read and store the way to go in `to - from` per axis.
    Vec3 d(shortestDelta(from.x, st->to.x), shortestDelta(from.y, st->to.y), shortestDelta(from.z, st->to.z));
    // `to` becomes the unwrapped end, so 350 to 10 runs from 350 to 370. The last step therefore
    // uses `target`, the angles as the caller gave them.
    st->from = from;
    st->to = from + d;
  };
  auto target = to;
  e->apply = [st, set](float t) { set(st->from + (st->to - st->from) * t); };
  e->finish = [target, set] { set(target); };
  return TweenSystem::of(o->engine()).add(std::move(e));
}

struct FloatState {
  float from = 0.f, to = 0.f;
};

template <class C>
Tween alphaTween(GameObject* owner, C* c, float to, float seconds) {
  auto e = entryFor(owner, Property::Alpha, seconds);
  // Precedence goes by the component, so fading an object's Group doesn't cancel a fade of its
  // Graphic. `objectId` still names the object, so cancelAll stops both.
  e->keyId = c->id();
  e->component = Ref<Component>(c);
  e->needsComponent = true;
  auto st = std::make_shared<FloatState>();
  st->to = to;
  e->begin = [st, c] { st->from = c->alpha(); };
  e->apply = [st, c](float t) { c->setAlpha(st->from + (st->to - st->from) * t); };
  e->finish = [st, c] { c->setAlpha(st->to); };
  return TweenSystem::of(owner->engine()).add(std::move(e));
}

}  // namespace

Tween move(const Ref<GameObject>& target, const Vec3& to, float seconds) {
  return vectorTween(
      target.checked(), Property::Position, to, seconds, [](GameObject* o) { return o->position(); },
      [](GameObject* o, const Vec3& v) { o->setPosition(v); });
}

Tween moveLocal(const Ref<GameObject>& target, const Vec3& to, float seconds) {
  return vectorTween(
      target.checked(), Property::Position, to, seconds, [](GameObject* o) { return o->localPosition(); },
      [](GameObject* o, const Vec3& v) { o->setLocalPosition(v); });
}

Tween rotate(const Ref<GameObject>& target, const Vec3& deg, float seconds) {
  return rotationTween(target.checked(), deg, seconds, true);
}

Tween rotateLocal(const Ref<GameObject>& target, const Vec3& deg, float seconds) {
  return rotationTween(target.checked(), deg, seconds, false);
}

Tween scale(const Ref<GameObject>& target, const Vec3& to, float seconds) {
  return vectorTween(
      target.checked(), Property::Scale, to, seconds, [](GameObject* o) { return o->localScale(); },
      [](GameObject* o, const Vec3& v) { o->setLocalScale(v); });
}

Tween alpha(const Ref<GameObject>& target, float to, float seconds) {
  GameObject* o = target.checked();
  if (auto* g = o->getComponent<ui::Group>()) return alphaTween(o, g, to, seconds);
  if (auto* g = o->getComponent<ui::Graphic>()) return alphaTween(o, g, to, seconds);
  throw MissingReference("MissingReference: " + o->name() + " has no Image, Text or Group to fade");
}

Tween alpha(const Ref<ui::Graphic>& target, float to, float seconds) {
  ui::Graphic* g = target.checked();
  return alphaTween(g->gameObject(), g, to, seconds);
}

Tween alpha(const Ref<ui::Group>& target, float to, float seconds) {
  ui::Group* g = target.checked();
  return alphaTween(g->gameObject(), g, to, seconds);
}

Tween value(const Ref<GameObject>& owner, float from, float to, float seconds, std::function<void(float)> apply) {
  auto e = std::make_unique<Entry>();
  e->prop = Property::Value;
  e->duration = std::max(0.f, seconds);
  // Without an owner `objectId` stays 0 and no target is watched: cancelAll can't reach the tween,
  // and it runs until it finishes or is cancelled through its handle.
  if (GameObject* o = owner.get()) {
    e->object = o;
    e->objectId = o->id();
    e->needsObject = true;
  }
  // Shared so that the steps and the final call use one function object, and any state it carries
  // lasts from step to step.
  auto fn = std::make_shared<std::function<void(float)>>(std::move(apply));
  e->apply = [fn, from, to](float t) { (*fn)(from + (to - from) * t); };
  e->finish = [fn, to] { (*fn)(to); };
  Engine& en = owner.get() ? owner.get()->engine() : Engine::current();
  return TweenSystem::of(en).add(std::move(e));
}

void cancelAll(GameObject* target) {
  if (target) TweenSystem::of(target->engine()).cancelObject(target->id());
}

// Also true while a tween waits out its delay, and for value tweens owned by the object.
bool isTweening(const GameObject* target) {
  return target && TweenSystem::of(target->engine()).tweening(target->id());
}

}  // namespace eng::tween

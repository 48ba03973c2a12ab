#include "gameplay/WreckCrush.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/wreck_footprint.h"

namespace gameplay {

using namespace wreck_ground;

namespace {
const float kLean = std::cos(0.21f);  // 12 degrees off upright
}  // namespace

void WreckCrush::start() {
  // The trucks are all in the arena by the time anything is wrecked.
  for (auto* t : engine().findObjectsOfType<eng::TruckController>())
    if (auto* ec = t->gameObject()->getComponent<EnemyCollision>(); !ec || !ec->dead) trucks_.emplace_back(t);
}

void WreckCrush::fixedUpdate() {
  if (crushed_) return;
  const Footprint mine = footprintOf(object(), footprint, touchMargin);
  // Trucks ride at a wreck's height (it is a truck's own shape): higher, or
  // leaning, one is up on it.
  const float rideHeight = object().position().y;
  bool stuck = false;
  for (auto& ref : trucks_) {
    eng::TruckController* t = ref.get();
    if (!t || !t->gameObject()->activeInHierarchy() || std::abs(t->throttleApplied()) < 0.1f) continue;
    const eng::GameObject& truck = *t->gameObject();
    const bool lifted = truck.up().y < kLean || truck.position().y > rideHeight + liftedBy;
    if (!lifted && t->speed() >= stuckSpeed) continue;
    if (overlap(mine, footprintOf(truck, truckSize(*t), 0.f))) stuck = true;
  }
  stuckFor_ = stuck ? stuckFor_ + engine().time().deltaTime : 0.f;
  if (stuckFor_ >= yieldAfter) Crush();
}

void WreckCrush::Crush() {
  if (crushed_) return;
  crushed_ = true;
  eng::GameObject& me = object();
  // The body box becomes the slab on the floor at once, so whatever rested on it drops;
  // the chassis and wheel boxes under it go.
  eng::BoxCollider* body = shell.get();
  float top = restHeight;
  for (auto* c : me.getComponentsInChildren<eng::BoxCollider>()) {
    eng::GameObject* o = c->gameObject();
    if (c == body) {
      top = std::max(top, restHeight + o->localPosition().y + c->size().y * 0.5f);
      c->setSize({c->size().x, crushedHeight, c->size().z});
      o->setLocalPosition({o->localPosition().x, crushedHeight * 0.5f - restHeight, o->localPosition().z});
    } else if (o != &me) {
      o->setActive(false);
    }
  }
  flatScale_ = std::clamp(crushedHeight / std::max(top, 0.01f), 0.05f, 1.f);
  // The look folds down about the floor.
  for (auto* ch : me.children())
    if (!ch->getComponent<eng::BoxCollider>() && ch->activeSelf()) looks_.push_back({eng::Ref<eng::GameObject>(ch), ch->localPosition(), ch->localScale()});
  if (auto* s = crunch.get()) s->playOneShot(eng::AudioClip{"impact", 0.8f}, 1.f, 0.6f);
}

void WreckCrush::update() {
  if (!crushed_ || squashed_ >= 1.f) return;
  squashed_ = squashSeconds > 0.f ? std::min(1.f, squashed_ + engine().time().deltaTime / squashSeconds) : 1.f;
  const float k = 1.f + (flatScale_ - 1.f) * squashed_;
  for (auto& part : looks_) {
    eng::GameObject* o = part.object.get();
    if (!o) continue;
    o->setLocalPosition({part.position.x, -restHeight + (part.position.y + restHeight) * k, part.position.z});
    o->setLocalScale({part.scale.x, part.scale.y * k, part.scale.z});
  }
}

void WreckCrush::publish(eng::Publisher& p) {
  p.field("crushed", crushed_);
  p.field("stuckFor", stuckFor_);
  p.handler("Crush", this, &WreckCrush::Crush);
}

}  // namespace gameplay

#include "gameplay/HitFeedback.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/haptics.h"

namespace gameplay {

float HitFeedback::strengthAt(float speed) const {
  if (speed < minSpeed) return 0.f;
  return std::clamp((speed - minSpeed) / std::max(0.1f, fullSpeed - minSpeed), 0.05f, 1.f);
}

void HitFeedback::start() {
  // Nothing is drawn or heard in a headless run: it stays out of the frame and the contacts.
  if (!eng::fx::presented(engine())) {
    setEnabled(false);
    return;
  }
  player_ = object().root()->compareTag("Player");
}

void HitFeedback::update() {
  if (wait_ > 0.f) wait_ -= eng::time().deltaTime;
}

eng::TrailingCamera* HitFeedback::playCamera() {
  // The play camera is switched on after the intro: asked for at the first hit it shakes.
  if (!camera_) camera_ = eng::TrailingCamera::first(engine());
  return camera_.get();
}

void HitFeedback::onContactBegin(const eng::Contact& c) {
  eng::GameObject* hit = c.otherBody ? c.otherBody->gameObject() : c.otherObject.get();
  if (!hit) return;
  const bool otherIsPlayer = hit->root()->compareTag("Player");
  if (!player_ && otherIsPlayer) return;  // the player's truck shows it
  if (std::abs(c.normal.y) > 0.8f) return;  // landing on the floor is not a hit
  const float speed = std::max(c.speed, c.otherSpeed);
  const float k = strengthAt(speed);
  if (k <= 0.f || wait_ > 0.f) return;
  wait_ = coolDown;
  lastSpeed_ = speed;
  lastStrength_ = k;
  ++shown_;
  const bool truckOnTruck = hit->root()->compareTag("Enemy") || otherIsPlayer;
  if (sparks) sparks->burst(static_cast<int>(10 + 50 * k), c.point, eng::kUp, 0.6f + 0.8f * k);
  if (debris && truckOnTruck) debris->burst(static_cast<int>(2 + 12 * k), c.point, eng::kUp, 0.5f + k);
  if (impactSound) impactSound->playOneShot(impactClip, 0.3f + 0.7f * k, 1.15f - 0.3f * k);
  if (player_) {
    if (auto* cam = playCamera()) cam->shake((truckOnTruck ? 0.35f : 0.15f) + 0.65f * k);
    if (truckOnTruck) eng::haptics::pulse(0.35f + 0.65f * k, 0.08f + 0.12f * k);
  }
}

void HitFeedback::publish(eng::Publisher& p) {
  p.field("sparks", sparks);
  p.field("debris", debris);
  p.field("impactSound", impactSound);
  p.field("minSpeed", minSpeed);
  p.field("fullSpeed", fullSpeed);
  p.field("lastSpeed", lastSpeed_);
  p.field("lastStrength", lastStrength_);
  p.field("shown", shown_);
}

}  // namespace gameplay

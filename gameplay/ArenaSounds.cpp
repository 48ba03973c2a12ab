/*
 * Turns changes in the mission's state into sounds by polling the controller and the shared kill
 * count each frame. The first decision seen is latched in outcome_, lowers the music and starts a
 * countdown in unscaled time that ends in the sting. Cheers go on after that.
 */
#include "gameplay/ArenaSounds.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/haptics.h"
#include "gameplay/GamePlayController.h"

namespace gameplay {

void ArenaSounds::start() {
  kills_ = GamePlayController::EnemyKilled;
  if (music) musicVolume_ = music->volume();
}

void ArenaSounds::update() {
  GamePlayController* gc = controller.get();
  if (GamePlayController::EnemyKilled > kills_) {
    if (stings) stings->playOneShot(cheer, 0.8f);
    eng::haptics::pulse(1.f, 0.3f);  // a wreck: the longest, strongest buzz
  }
  // Several kills within one frame give one cheer, and a count that drops is followed without one.
  kills_ = GamePlayController::EnemyKilled;
  if (stingIn_ >= 0.f) {
    stingIn_ -= eng::time().unscaledDeltaTime;
    if (stingIn_ < 0.f && stings) stings->playOneShot(outcome_ == "won" ? winSting : loseSting, 1.f);
  }
  if (!outcome_.empty() || !(gc->won() || gc->lost())) return;
  outcome_ = gc->won() ? "won" : "lost";
  // Clamped because a negative delay would read as no sting waiting.
  stingIn_ = std::max(0.f, stingDelay);
  if (music) music->setVolume(musicVolume_ * musicUnderSting);
}

void ArenaSounds::publish(eng::Publisher& p) {
  p.field("controller", controller);
  p.field("music", music);
  p.field("crowd", crowd);
  p.field("stings", stings);
  p.field("outcome", outcome_);
  p.field("stingDelay", stingDelay);
}

}  // namespace gameplay

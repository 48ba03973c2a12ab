#include "gameplay/ArenaSounds.h"

#include "gameplay/GamePlayController.h"

namespace gameplay {

void ArenaSounds::start() {
  kills_ = GamePlayController::EnemyKilled;
  if (music) musicVolume_ = music->volume();
}

void ArenaSounds::update() {
  GamePlayController* gc = controller.get();
  if (GamePlayController::EnemyKilled > kills_ && stings) stings->playOneShot(cheer, 0.8f);
  kills_ = GamePlayController::EnemyKilled;
  if (!outcome_.empty() || !(gc->won() || gc->lost())) return;
  outcome_ = gc->won() ? "won" : "lost";
  if (stings) stings->playOneShot(outcome_ == "won" ? winSting : loseSting, 1.f);
  if (music) music->setVolume(musicVolume_ * musicUnderSting);
}

void ArenaSounds::publish(eng::Publisher& p) {
  p.field("controller", controller);
  p.field("music", music);
  p.field("crowd", crowd);
  p.field("stings", stings);
  p.field("outcome", outcome_);
}

}  // namespace gameplay

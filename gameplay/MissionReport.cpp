#include "gameplay/MissionReport.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "gameplay/CollisionManager.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/GamePlayController.h"
#include "gameplay/clock_text.h"

namespace gameplay {

void MissionReport::watchHealths() {
  GamePlayController* gc = controller.get();
  bool rammed = false;
  if (auto* cm = gc->cM.get()) {
    if (havePlayer_ && cm->Health < lastPlayer_ - 1e-3f) {
      taken_ += lastPlayer_ - cm->Health;
      rammed = true;
    }
    lastPlayer_ = cm->Health;
    havePlayer_ = true;
  }
  const size_t slots = static_cast<size_t>(gc->AiCars.Length());
  if (rivals_.size() != slots) {
    rivals_.assign(slots, {});
    lastRival_.assign(slots, 0.f);
  }
  for (size_t j = 0; j < slots; ++j) {
    eng::GameObject* rival = gc->AiCars[static_cast<int>(j)].get();
    auto* ec = rival ? rival->getComponent<EnemyCollision>() : nullptr;
    if (!ec) continue;
    if (rivals_[j].get() != ec) {  // a new truck in the slot
      rivals_[j] = eng::Ref<EnemyCollision>(ec);
      lastRival_[j] = ec->Health;
      continue;
    }
    // A wreck's health still drops to below 0 on its last ram: only what it had counts.
    if (ec->started() && ec->Health < lastRival_[j] - 1e-3f) {
      dealt_ += lastRival_[j] - std::max(0.f, ec->Health);
      rammed = true;
    }
    lastRival_[j] = std::max(0.f, ec->Health);
  }
  // Both sides' losses of one ram land in the same contact: one ram.
  if (rammed) ++rams_;
}

void MissionReport::count(float dt) {
  const int total = GamePlayController::kWinCoins;
  counting_ = true;
  countAge_ += dt;
  const float share = std::clamp(countAge_ / std::max(0.01f, countSeconds), 0.f, 1.f);
  const int steps = std::max(1, countSteps);
  const int step = static_cast<int>(share * static_cast<float>(steps));
  if (step > stepsDone_ && ticks) {
    if (step >= steps)
      ticks->playOneShot(chime, 0.8f);
    else
      ticks->playOneShot(tick, 0.5f, 1.f + 0.02f * static_cast<float>(step));
  }
  stepsDone_ = std::max(stepsDone_, step);
  shown_ = total * std::min(step, steps) / steps;
  if (reward) reward->text = "+" + std::to_string(shown_);
  if (step >= steps) counted_ = true;
}

void MissionReport::start() {
  if (reward) reward->text = "+0";  // the count starts from nothing when the panel shows
}

// Written every frame, so the panel shows them from the frame it opens.
void MissionReport::showFigures() {
  // Writes the text `make` gives for `key` into `label`, making it only when the key moved.
  auto writeFigure = [](eng::ui::Text* label, int64_t key, Shown& shown, auto&& make) {
    if (!label) return;
    if (!shown.made || shown.key != key) {
      shown.text = make();
      shown.key = key;
      shown.made = true;
    }
    if (label->text != shown.text) label->text = shown.text;
  };
  const int dealt = static_cast<int>(std::lround(dealt_)), taken = static_cast<int>(std::lround(taken_));
  uint32_t secondsBits = 0;  // the clock's text moves with any change of the float
  std::memcpy(&secondsBits, &seconds_, sizeof secondsBits);
  writeFigure(timeValue.get(), secondsBits, shownTime_, [&] { return formatClock(seconds_); });
  writeFigure(ramsValue.get(), rams_, shownRams_, [&] { return std::to_string(rams_); });
  writeFigure(dealtValue.get(), dealt, shownDealt_, [&] { return std::to_string(dealt); });
  writeFigure(takenValue.get(), taken, shownTaken_, [&] { return std::to_string(taken); });
}

void MissionReport::update() {
  GamePlayController* gc = controller.get();
  watchHealths();
  if (gc->gameStarted && !gc->won() && !gc->lost()) seconds_ += eng::time().deltaTime;
  if (!counting_) showFigures();
  if (counted_ || !panel || !panel->activeInHierarchy()) return;
  count(counting_ ? eng::time().unscaledDeltaTime : 0.f);
}

void MissionReport::publish(eng::Publisher& p) {
  p.field("controller", controller);
  p.field("panel", panel);
  p.field("reward", reward);
  p.field("ticks", ticks);
  p.field("countSeconds", countSeconds);
  p.field("seconds", seconds_);
  p.field("rams", rams_);
  p.field("dealt", dealt_);
  p.field("taken", taken_);
  p.field("shownCoins", shown_);
}

}  // namespace gameplay

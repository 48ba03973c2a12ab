#pragma once
// The result panel's figures: what the mission took (seconds on the clock, the
// player's rams, the damage dealt and taken), counted while it is played, and
// the coins it paid counting up with a tick once the panel shows. It watches
// the healths the damage code leaves and the clock; it changes nothing of them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace gameplay {

class EnemyCollision;
class GamePlayController;

class MissionReport : public eng::Behaviour {
 public:
  eng::Ref<GamePlayController> controller;
  eng::Ref<eng::GameObject> panel;      // the result panel it fills when that shows
  eng::Ref<eng::ui::Text> reward;       // "+150", counted up from "+0"
  eng::Ref<eng::ui::Text> timeValue, ramsValue, dealtValue, takenValue;
  eng::Ref<eng::AudioSource> ticks;     // a tick per step of the count, a chime at its end
  eng::AudioClip tick{"coin_tick", 0.09f};
  eng::AudioClip chime{"coin_total", 0.6f};
  float countSeconds = 1.2f;            // unscaled: the count runs whatever the time scale
  int countSteps = 15;

  float seconds() const { return seconds_; }
  int rams() const { return rams_; }
  float dealt() const { return dealt_; }
  float taken() const { return taken_; }
  // The coins shown now (the whole reward once the count is done).
  int shownCoins() const { return shown_; }

  void start() override;
  void update() override;
  void publish(eng::Publisher& p) override;

 private:
  void watchHealths();
  void count(float dt);
  void showFigures();
  float seconds_ = 0.f;
  int rams_ = 0;
  float dealt_ = 0.f, taken_ = 0.f;
  bool havePlayer_ = false;
  float lastPlayer_ = 0.f;
  std::vector<eng::Ref<EnemyCollision>> rivals_;
  std::vector<float> lastRival_;
  bool counting_ = false, counted_ = false;
  float countAge_ = 0.f;
  int shown_ = 0;
  int stepsDone_ = 0;
  // What the figures were last written from, and the text written: the text
  // is made again only when its figure moves (they are written every frame).
  struct Shown {
    bool made = false;
    int64_t key = 0;
    std::string text;
  };
  Shown shownTime_, shownRams_, shownDealt_, shownTaken_;
};

}  // namespace gameplay

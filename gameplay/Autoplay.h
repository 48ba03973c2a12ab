#pragma once
// The autoplay bot: drives the player's truck for smoke tests, soak runs and
// benchmarks. The computer driver does the driving (nearest opponent, line up,
// ram, back off when stuck); this behaviour adds what a player does besides:
// it closes the briefing and boosts on straight runs at the target.
#include <string>

#include "engine/core/object.h"

namespace eng {
class AIDriver;
class TruckController;
}  // namespace eng

namespace gameplay {

class GamePlayController;

// Switches the bot on or off for the run (the console's --autoplay). The arena
// reads it when it builds the player's truck.
void setAutoplay(bool on);
bool autoplay();

// Fits the bot onto a player's truck: a computer driver hunting the opponents,
// and the Autoplay behaviour. Returns the behaviour.
class Autoplay;
Autoplay* attachAutoplay(eng::GameObject* truck);

class Autoplay : public eng::Behaviour {
 public:
  std::string opponentTag = "Enemy";  // what the bot hunts
  float boostAngle = 25.f;  // degrees off the target within which it boosts, up to the hit
  bool closeBriefing = true;          // close the objective panel as soon as it shows
  // Two trucks hunting each other at full speed circle for ever; slowing down
  // when the target is far off the nose turns the truck inside that circle.
  float sharpTurnAngle = 55.f;  // degrees off the target beyond which it slows down
  float turnThrottle = 0.3f;
  // Targets: the opponent with the best mix of near and straight ahead; a
  // target this many degrees off the nose counts as twice as far away.
  float turnCostAngle = 90.f;
  // After a ram the bot backs away for this long (seconds) and charges again:
  // pushing on at a crawl leaves it the slower truck when the next ram counts.
  float regroupTime = 1.2f;
  float regroupThrottle = -0.8f;

  bool boosting() const { return boosting_; }
  // The opponent the bot goes for next, none when no opponent is left.
  eng::GameObject* chooseTarget();

  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onDisable() override;
  void publish(eng::Publisher& p) override;

 private:
  GamePlayController* controller();
  void setBoost(bool on);

  eng::Ref<GamePlayController> gc_;
  eng::Ref<eng::AIDriver> driver_;
  eng::Ref<eng::TruckController> truck_;
  bool boosting_ = false;
};

}  // namespace gameplay

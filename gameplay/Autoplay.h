#pragma once
// The autoplay bot: drives the player's truck for smoke tests, soak runs and
// benchmarks. The computer driver does the driving (nearest opponent, line up,
// ram, back off when stuck); this behaviour adds what a player does besides:
// it closes the briefing and boosts on straight runs at the target. Its skill
// makes it a person rather than a machine: it steers at where it saw the target
// a moment ago (reaction time), a little off (aim error), from a seeded dice.
#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/math.h"

#include "engine/core/object.h"

namespace eng {
class AIDriver;
class TruckController;
}  // namespace eng

namespace gameplay {

class GamePlayController;

// Skill 1 is an expert (a little delay and error left), 0 a clumsy beginner. The bot of
// --autoplay and the balance sweep play at the middling one.
inline constexpr float kMiddlingSkill = 0.5f;

// Switches the bot on or off for the run (the console's --autoplay). The arena
// reads it when it builds the player's truck, with the skill and seed set here.
void setAutoplay(bool on);
bool autoplay();
void setAutoplaySkill(float skill, uint32_t seed = 1);
float autoplaySkill();
uint32_t autoplaySeed();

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

  // ---- skill (setSkill fills these from one number; at the middling skill the
  // decisions are the ones above, a novice and an expert differ both ways)
  float reactionTime = 0.f;  // seconds: it steers at where the target was this long ago
  float aimError = 0.f;      // degrees: spread of a slowly wandering error in its aim
  // Route and target choice. A novice counts every degree off the nose twice,
  // changes its mind about the target every 0.3 s and crawls through turns; an
  // expert goes for the nearest truck and sticks with it (3 s), keeps the
  // throttle down through turns, goes for the wounded first and leads a
  // moving target.
  float angleWeight = 1.f;       // how much a target off the nose counts as further away (0: not at all)
  float retargetInterval = 1.f;  // seconds between looks for a better target
  float woundedWeight = 0.f;     // a rival with no health left counts as (1 - this) as far
  float leadFactor = 0.f;        // 0..1 of the way to where a moving target will be met
  float huntThrottle = 1.f;      // on the straight: a novice holds back
  uint32_t seed = 1;         // the same seed and start play the same game
  void setSkill(float skill);
  float skill() const { return skill_; }
  float nextNoise();  // a standard normal draw from the bot's own dice (`seed`)
  // Where the bot steers for `target` this step: where it saw it, off by the aim error.
  eng::Vec3 aimPoint(eng::GameObject& target);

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

  // What the bot has seen of its target: game time and position, oldest first.
  struct Sighting {
    double at;
    eng::Vec3 position;
  };
  void watch(eng::GameObject* target);
  eng::Ref<eng::GameObject> watched_;
  std::deque<Sighting> seen_;
  double lastWatch_ = -1.0;
  float skill_ = 1.f;
  uint64_t dice_ = 0;
  bool diceReady_ = false;
  float aimOff_ = 0.f;       // current aim error, degrees
  float aimGoal_ = 0.f;      // where it drifts to
  float aimGoalLeft_ = 0.f;  // seconds until a new goal
};

}  // namespace gameplay

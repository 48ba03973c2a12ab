#include "gameplay/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/vehicle/ai_driver.h"
#include "engine/vehicle/truck_controller.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/controls.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/GamePlayController.h"

namespace gameplay {

namespace {
bool g_autoplay = false;
float g_skill = kMiddlingSkill;
uint32_t g_seed = 1;

// At skill 0: a third of a second late and a 14 degree spread, a beginner's
// wobble; skill 1 keeps a trace of both.
constexpr float kWorstReaction = 0.35f;
constexpr float kWorstAimError = 14.f;
// The decisions at a novice's, the middling and an expert's skill.
constexpr float kNoviceRetarget = 0.3f, kMiddleRetarget = 1.f, kExpertRetarget = 3.f;  // seconds
constexpr float kNoviceTurnThrottle = 0.1f, kMiddleTurnThrottle = 0.3f;
constexpr float kNoviceHuntThrottle = 0.5f;
constexpr float kMiddleRegroup = 1.2f;
constexpr float kExpertWounded = 0.6f;
constexpr float kMiddleReaction = kWorstReaction * (1.f - kMiddlingSkill), kBestReaction = 0.06f;
constexpr float kMiddleAimError = kWorstAimError * (1.f - kMiddlingSkill), kBestAimError = 2.f;
// The aim error drifts towards a new random offset this often, at this rate.
constexpr float kAimHold = 1.2f;
constexpr float kAimDrift = 25.f;  // degrees per second

// Degrees between the truck's nose and the direction to `to`, 0 to 180.
float offNose(const eng::GameObject& truck, const eng::Vec3& to) {
  eng::Vec3 d = to - truck.position();
  return std::fabs(eng::wrapDegrees(eng::headingOf(d) - truck.heading() + 180.f) - 180.f);
}
}  // namespace

void setAutoplay(bool on) { g_autoplay = on; }
bool autoplay() { return g_autoplay; }
void setAutoplaySkill(float skill, uint32_t seed) {
  g_skill = skill;
  g_seed = seed;
}
float autoplaySkill() { return g_skill; }
uint32_t autoplaySeed() { return g_seed; }

Autoplay* attachAutoplay(eng::GameObject* truck) {
  auto* bot = truck->addComponent<Autoplay>();
  bot->setSkill(g_skill);
  bot->seed = g_seed;
  auto* driver = truck->getComponent<eng::AIDriver>();
  if (!driver) driver = truck->addComponent<eng::AIDriver>();
  driver->targetTag = bot->opponentTag;
  eng::Ref<Autoplay> self(bot);
  driver->chooseTarget = [self](eng::AIDriver&) { return self ? self->chooseTarget() : nullptr; };
  driver->aimPoint = [self](eng::AIDriver&, eng::GameObject& t) { return self ? self->aimPoint(t) : t.position(); };
  // Look again now and then: the best opponent changes as they move and die.
  driver->retargetInterval = bot->retargetInterval;
  driver->regroupTime = bot->regroupTime;
  driver->regroupThrottle = bot->regroupThrottle;
  return bot;
}

eng::GameObject* Autoplay::chooseTarget() {
  eng::GameObject* best = nullptr;
  float bestCost = 0.f;
  const eng::GameObject* self = gameObject();
  engine().forEachObject([&](eng::GameObject* o) {
    if (o == self || !o->activeInHierarchy() || !o->compareTag(opponentTag)) return;
    eng::Vec3 d = o->position() - self->position();
    float cost =
        std::sqrt(d.x * d.x + d.z * d.z) * (1.f + angleWeight * offNose(*self, o->position()) / turnCostAngle);
    // The wounded first: one rival fewer is one attacker fewer.
    if (woundedWeight > 0.f)
      if (auto* ec = o->getComponentInChildren<EnemyCollision>())
        if (ec->healthbar && ec->healthbar->maxValue() > 0.f)
          cost *= 1.f - woundedWeight * (1.f - std::clamp(ec->Health / ec->healthbar->maxValue(), 0.f, 1.f));
    if (!best || cost < bestCost) {
      best = o;
      bestCost = cost;
    }
  });
  return best;
}

void Autoplay::setSkill(float skill) {
  skill_ = std::clamp(skill, 0.f, 1.f);
  // Below the middle a player loses the habits, above it gains the tricks.
  const float low = std::min(1.f, skill_ / kMiddlingSkill);                               // 0..1..1
  const float high = std::max(0.f, (skill_ - kMiddlingSkill) / (1.f - kMiddlingSkill));  // 0..0..1
  // An expert is still a person: a little late and a little off, never a machine.
  reactionTime = (1.f - std::min(skill_, kMiddlingSkill)) * kWorstReaction - high * (kMiddleReaction - kBestReaction);
  aimError = (1.f - std::min(skill_, kMiddlingSkill)) * kWorstAimError - high * (kMiddleAimError - kBestAimError);
  const float novice = 1.f - low;  // 1 at skill 0, 0 from the middle up
  angleWeight = 1.f + novice - high;
  retargetInterval = kMiddleRetarget - (kMiddleRetarget - kNoviceRetarget) * novice +
                     (kExpertRetarget - kMiddleRetarget) * high;
  turnThrottle = kMiddleTurnThrottle - (kMiddleTurnThrottle - kNoviceTurnThrottle) * novice +
                 (1.f - kMiddleTurnThrottle) * high;
  regroupTime = kMiddleRegroup;
  huntThrottle = 1.f - (1.f - kNoviceHuntThrottle) * novice;  // a novice is timid on the straight
  woundedWeight = kExpertWounded * high;
  leadFactor = high;
}

float Autoplay::nextNoise() {
  if (!diceReady_) {
    // The seed is scrambled into the starting point: with a plain multiple of
    // it, seed s + 1 would draw the numbers of seed s, one draw later.
    uint64_t z = 0x9E3779B97F4A7C15ull * (uint64_t(seed) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    dice_ = z ^ (z >> 31);
    diceReady_ = true;
  }
  // splitmix64, then Box-Muller: the same numbers on every machine.
  auto next = [this] {
    uint64_t z = (dice_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return double((z ^ (z >> 31)) >> 11) * (1.0 / 9007199254740992.0);
  };
  double u1 = std::max(next(), 1e-12), u2 = next();
  return float(std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2));
}

void Autoplay::watch(eng::GameObject* target) {
  if (target != watched_.get()) {
    watched_ = eng::Ref<eng::GameObject>(target);
    seen_.clear();
  }
  if (!target) return;
  const double now = engine().time().time;
  if (now == lastWatch_) return;  // once per step, whoever asks first
  lastWatch_ = now;
  seen_.push_back({now, target->position()});
  // Keep just enough to look back one reaction time.
  while (seen_.size() > 1 && seen_[1].at <= now - reactionTime) seen_.pop_front();

  const float dt = engine().time().deltaTime;
  if (aimError > 0.f) {
    aimGoalLeft_ -= dt;
    if (aimGoalLeft_ <= 0.f) {
      aimGoal_ = nextNoise() * aimError;
      aimGoalLeft_ = kAimHold;
    }
    float step = kAimDrift * dt;
    aimOff_ += std::clamp(aimGoal_ - aimOff_, -step, step);
  } else {
    aimOff_ = 0.f;
  }
}

eng::Vec3 Autoplay::aimPoint(eng::GameObject& target) {
  if (&target != watched_.get()) watch(&target);
  eng::Vec3 seenAt = seen_.empty() ? target.position() : seen_.front().position;
  if (leadFactor > 0.f) {
    // Where the target will be when we get there, from how it moves.
    if (auto* body = target.getComponentInChildren<eng::RigidBody>()) {
      float mySpeed = truck_ ? std::max(truck_->speed(), 8.f) : 8.f;
      float t = std::min(glm::length(seenAt - object().position()) / mySpeed, 1.5f);
      seenAt += body->linearVelocity() * (t * leadFactor);
    }
  }
  if (aimOff_ == 0.f) return seenAt;
  eng::Vec3 from = object().position();
  eng::Vec3 d = seenAt - from;
  float a = glm::radians(aimOff_);
  float c = std::cos(a), sn = std::sin(a);
  // Turned about the vertical, positive to the right (headings grow clockwise).
  return from + eng::Vec3(d.x * c + d.z * sn, d.y, -d.x * sn + d.z * c);
}

void Autoplay::start() {
  driver_ = object().getComponent<eng::AIDriver>();
  truck_ = object().getComponent<eng::TruckController>();
}

GamePlayController* Autoplay::controller() {
  if (!gc_) gc_ = engine().findObjectOfType<GamePlayController>();
  return gc_.get();
}

// The bot boosts as a source of its own, not through the player's nitro button.
void Autoplay::setBoost(bool on) {
  if (on == boosting_) return;
  boosting_ = on;
  eng::Input::of(engine()).setAxis(eng::InputSource::bot(), "Thruster", on ? 1.f : -1.f, on);
}

void Autoplay::update() {
  if (!closeBriefing) return;
  GamePlayController* gc = controller();
  if (!gc || gc->gameover || gc->gameStarted) return;
  eng::GameObject* panel = gc->objPanal.get();
  if (panel && panel->activeInHierarchy()) gc->SetActiveFalse(panel);
}

void Autoplay::fixedUpdate() {
  bool want = false;
  eng::AIDriver* d = driver_.get();
  eng::TruckController* t = truck_.get();
  // It keeps an eye on its target while it backs off, too.
  if (d) watch(d->target.get());
  if (d && t && t->control && d->mode() == eng::AIDriver::Mode::Hunt) {
    if (eng::GameObject* target = d->target.get()) {
      // Decided on what the bot sees, like the steering.
      float off = offNose(object(), aimPoint(*target));
      want = off < boostAngle;
      d->huntThrottle = off > sharpTurnAngle ? std::min(turnThrottle, huntThrottle) : huntThrottle;
    }
  }
  setBoost(want);
}

void Autoplay::onDisable() { setBoost(false); }

void Autoplay::publish(eng::Publisher& p) {
  p.field("opponentTag", opponentTag);
  p.field("boostAngle", boostAngle);
  p.field("turnCostAngle", turnCostAngle);
  p.field("closeBriefing", closeBriefing);
  p.field("sharpTurnAngle", sharpTurnAngle);
  p.field("turnThrottle", turnThrottle);
  p.field("regroupTime", regroupTime);
  p.field("regroupThrottle", regroupThrottle);
  p.field("boosting", boosting_);
  p.field("skill", skill_);
  p.field("reactionTime", reactionTime);
  p.field("aimError", aimError);
  p.field("seed", static_cast<int>(seed));
}

}  // namespace gameplay

#include "gameplay/Autoplay.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/vehicle/ai_driver.h"
#include "engine/vehicle/truck_controller.h"
#include "gameplay/GamePlayController.h"

namespace gameplay {

namespace {
bool g_autoplay = false;

// Degrees between the truck's nose and the direction to `to`, 0 to 180.
float offNose(const eng::GameObject& truck, const eng::Vec3& to) {
  eng::Vec3 d = to - truck.position();
  return std::fabs(eng::wrapDegrees(eng::headingOf(d) - truck.heading() + 180.f) - 180.f);
}
}  // namespace

void setAutoplay(bool on) { g_autoplay = on; }
bool autoplay() { return g_autoplay; }

Autoplay* attachAutoplay(eng::GameObject* truck) {
  auto* bot = truck->addComponent<Autoplay>();
  auto* driver = truck->getComponent<eng::AIDriver>();
  if (!driver) driver = truck->addComponent<eng::AIDriver>();
  driver->targetTag = bot->opponentTag;
  eng::Ref<Autoplay> self(bot);
  driver->chooseTarget = [self](eng::AIDriver&) { return self ? self->chooseTarget() : nullptr; };
  // Look again now and then: the best opponent changes as they move and die.
  driver->retargetInterval = 1.f;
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
    float cost = std::sqrt(d.x * d.x + d.z * d.z) * (1.f + offNose(*self, o->position()) / turnCostAngle);
    if (!best || cost < bestCost) {
      best = o;
      bestCost = cost;
    }
  });
  return best;
}

void Autoplay::start() {
  driver_ = object().getComponent<eng::AIDriver>();
  truck_ = object().getComponent<eng::TruckController>();
}

GamePlayController* Autoplay::controller() {
  if (!gc_) gc_ = engine().findObjectOfType<GamePlayController>();
  return gc_.get();
}

void Autoplay::setBoost(bool on) {
  if (on == boosting_) return;
  GamePlayController* gc = controller();
  if (!gc) return;
  boosting_ = on;
  if (on)
    gc->OnNosDown();
  else
    gc->OnNosUp();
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
  if (d && t && t->control && d->mode() == eng::AIDriver::Mode::Hunt) {
    if (eng::GameObject* target = d->target.get()) {
      float off = offNose(object(), target->position());
      want = off < boostAngle;
      d->huntThrottle = off > sharpTurnAngle ? turnThrottle : 1.f;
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
}

}  // namespace gameplay

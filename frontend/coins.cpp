/*
 * Shows the saved coin balance on labels and pays out coins for a watched video. A click on the
 * button runs one shared action that looks up the grant object in the scene, and the grant hands
 * the ad bridge a callback that does the crediting. The stored PlayerCoins value is the balance
 * that counts: the labels read it, and the callback adds to it and saves before it touches a
 * label.
 */
#include "frontend/coins.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/controls.h"
#include "hostbridge/AdsMgr.h"
#include "progress/progress.h"

namespace frontend {

// ---------------------------------------------------------------- youhave

void youhave::start() {
  started_ = true;
  startRoutine(Refresh(), "Refresh");
}

void youhave::onEnable() {
  // An enable that comes before start does nothing here and leaves the first launch to start;
  // without the flag both would launch a loop.
  if (started_) startRoutine(Refresh(), "Refresh");
}

eng::Routine youhave::Refresh() {
  for (;;) {
    cointext->text = std::to_string(engine().prefs().getInt(progress::PlayerCoins));
    co_await eng::seconds(0.5);
  }
}

void youhave::publish(eng::Publisher& p) { p.field("cointext", cointext); }

// ---------------------------------------------------------------- LookAdAddCoin

const std::function<void()>& LookAdAddCoin::sharedClick() {
  // Captures nothing and finds the host anew at each click, so the one static action holds no
  // pointer into a scene that may be gone.
  static const std::function<void()> click = [] {
    eng::GameObject* host = eng::engine().find("VideoCoinHost");
    VideoCoinGrant* grant = host ? host->getComponent<VideoCoinGrant>() : nullptr;
    if (!grant)
      throw eng::MissingReference(host ? "MissingReference: there is no VideoCoinGrant attached to \"VideoCoinHost\""
                                       : "MissingReference: no active object named \"VideoCoinHost\"");
    grant->GrantVideoCoins();
    eng::log::info("Add 1000 Coins");
  };
  return click;
}

void LookAdAddCoin::start() {
  auto* button = object().getComponent<eng::ui::Button>();
  if (!button)
    throw eng::MissingReference("MissingReference: there is no Button attached to \"" + object().name() + "\"");
  button->onClick.add(sharedClick());
}

void LookAdAddCoin::publish(eng::Publisher&) {}

// ---------------------------------------------------------------- VideoCoinGrant

void VideoCoinGrant::GrantVideoCoins() {
  // The callback holds a Ref rather than a bare this, because the grant may be destroyed before
  // the video ends.
  eng::Ref<VideoCoinGrant> self(this);
  hostbridge::AdsMgr::ins->RequestRewardVideoAd([self] { credit(self); });
}

void VideoCoinGrant::credit(const eng::Ref<VideoCoinGrant>& grant) {
  auto& prefs = eng::engine().prefs();
  progress::addCoins(prefs, kVideoCoins);
  // The only explicit flush of the game: a watched video must never be lost.
  prefs.flush();
  // The label is display only: whatever stops it, the coins are in and the bridge's chain goes on.
  eng::Engine::guarded("VideoCoinGrant's credit", [&] {
    VideoCoinGrant& g = *grant;
    g.playercoins = prefs.getInt(progress::PlayerCoins);
    g.CashEarn->text = std::to_string(g.playercoins);
  });
}

void VideoCoinGrant::publish(eng::Publisher& p) {
  p.field("CashEarn", CashEarn);
  p.field("playercoins", playercoins);
  p.handler("GrantVideoCoins", this, &VideoCoinGrant::GrantVideoCoins);
}

}  // namespace frontend

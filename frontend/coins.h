#pragma once
// Coin labels and the rewarded-video coins.
#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace frontend {

inline constexpr int32_t kVideoCoins = 1000;

// A coin label that follows PlayerCoins, refreshed every 0.5 s of game time.
class youhave : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Text> cointext;

  void start() override;
  // Both labels sit on panels that are hidden and shown again, and hiding stops
  // the refresh: showing starts it anew, so the label never keeps an old balance.
  void onEnable() override;
  void publish(eng::Publisher& p) override;

 private:
  eng::Routine Refresh();
  bool started_ = false;
};

// The rewarded-video coin button: its click asks VideoCoinHost's grant for a video.
class LookAdAddCoin : public eng::Behaviour {
 public:
  void start() override;
  void publish(eng::Publisher& p) override;

  // The one click action every LookAdAddCoin shares, made on first use.
  static const std::function<void()>& sharedClick();
};

// On the object "VideoCoinHost": asks the bridge for a rewarded video and credits
// 1000 coins when the bridge reports it watched to the end.
class VideoCoinGrant : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Text> CashEarn;

  void GrantVideoCoins();
  void publish(eng::Publisher& p) override;

  // Adds the coins, flushes the store, then shows the balance on `grant` (if it
  // still exists, the coins are kept either way).
  static void credit(const eng::Ref<VideoCoinGrant>& grant);

 private:
  int32_t playercoins = 0;
};

}  // namespace frontend

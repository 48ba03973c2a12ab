#pragma once
// What a player who climbs the missions has to spend: the coins of winning every
// earlier mission once plus two rewarded videos, and the best truck those buy.
// The balance is tuned against it (docs/balance.md).
#include <cstdint>

#include "content/menu_data.h"
#include "frontend/coins.h"

namespace content {

inline constexpr int32_t kWinCoins = 150;        // a won mission pays this
inline constexpr int32_t kProgressVideos = 2;    // rewarded videos a player is assumed to watch

// Coins in hand when mission `mission` (0-based) comes up.
int32_t progressionCoins(int mission);
// The highest truck index whose price those coins cover (trucks are ordered
// from weakest to strongest); truck 0 when nothing else is affordable.
int progressionTruck(int mission, const GarageTable& garage);

}  // namespace content

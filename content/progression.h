#pragma once
// What a player who climbs the missions without rewarded videos drives: a fresh
// install's free truck, then, before each new mission, the next truck up the
// garage as soon as the coins of the wins so far (less what was spent) cover
// it. The balance is tuned against it; tools/balance plays real paths
// (docs/balance.md).
#include <cstdint>

#include "content/menu_data.h"

namespace content {

inline constexpr int32_t kWinCoins = 150;  // a won mission pays this

// Coins in hand when mission `mission` (0-based) comes up, after the purchases.
int32_t progressionCoins(int mission, const GarageTable& garage);
// The truck driven then (trucks are ordered from weakest to strongest).
int progressionTruck(int mission, const GarageTable& garage);

}  // namespace content

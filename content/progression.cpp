#include "content/progression.h"

namespace content {

int32_t progressionCoins(int mission) { return kProgressVideos * frontend::kVideoCoins + kWinCoins * mission; }

int progressionTruck(int mission, const GarageTable& garage) {
  const int32_t coins = progressionCoins(mission);
  int best = 0;
  for (size_t i = 0; i < garage.trucks.size(); ++i)
    if (garage.trucks[i].price <= coins) best = static_cast<int>(i);
  return best;
}

}  // namespace content

#include "content/progression.h"

namespace content {

namespace {
struct Held {
  int32_t coins = 0;
  int truck = 0;
};
// One win per mission before it; the next truck up bought whenever it is paid for.
Held heldAt(int mission, const GarageTable& garage) {
  Held h;
  for (int m = 0;; ++m) {
    while (h.truck + 1 < static_cast<int>(garage.trucks.size()) &&
           garage.trucks[size_t(h.truck) + 1].price <= h.coins) {
      ++h.truck;
      h.coins -= garage.trucks[size_t(h.truck)].price;
    }
    if (m >= mission) return h;
    h.coins += kWinCoins;
  }
}
}  // namespace

int32_t progressionCoins(int mission, const GarageTable& garage) { return heldAt(mission, garage).coins; }
int progressionTruck(int mission, const GarageTable& garage) { return heldAt(mission, garage).truck; }

}  // namespace content

#include "progress/progress.h"

namespace progress {

namespace {
void writeZeroIfAbsent(eng::PrefStore& store, const std::string& key) {
  if (!store.hasKey(key)) store.setInt(key, 0);
}
}  // namespace

std::string vehicleKey(int index) { return "V" + std::to_string(index) + "L"; }

void applyFirstRunDefaults(eng::PrefStore& store) {
  for (const char* key : {Control, Sound, VS, MS, ML}) writeZeroIfAbsent(store, key);
  // Truck 0 is owned after every start, whatever the key held.
  store.setInt(vehicleKey(0), 1);
  for (int i = 1; i < kVehicleCount; ++i) writeZeroIfAbsent(store, vehicleKey(i));
  writeZeroIfAbsent(store, Mission);
  writeZeroIfAbsent(store, PlayerCoins);
}

void unlockAfterCompleting(eng::PrefStore& store, int m) {
  if (store.getInt(Mission) < m + 1) store.setInt(Mission, m + 1);
}

}  // namespace progress

/*
 * Keeps saved progress consistent on top of a plain key store. Defaults fill only missing keys,
 * apart from truck 0, and both mission and coin arithmetic go through one clamped addition.
 */
#include "progress/progress.h"

#include <limits>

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
  const int32_t next = nextMission(m);
  // Replaying mission 2 with 5 unlocked gives next = 3 and leaves 5 alone.
  if (store.getInt(Mission) < next) store.setInt(Mission, next);
}

int32_t saturatingAdd(int32_t a, int32_t b) {
  // The 64-bit sum cannot overflow: 2147483647 + 1 is seen as 2147483648 and held at 2147483647.
  const int64_t s = int64_t(a) + int64_t(b);
  if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(s);
}

int32_t nextMission(int32_t m) { return saturatingAdd(m, 1); }

void addCoins(eng::PrefStore& store, int32_t amount) {
  store.setInt(PlayerCoins, saturatingAdd(store.getInt(PlayerCoins), amount));
}

}  // namespace progress

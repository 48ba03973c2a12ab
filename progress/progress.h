#pragma once
// The game's saved keys and the defaults step run at every start of the main menu.
// Screens read and write the keys on the store directly, at the point of use.
#include <cstdint>
#include <string>

#include "engine/prefs/pref_store.h"

namespace progress {

inline constexpr const char* PlayerCoins = "PlayerCoins";  // coin balance
inline constexpr const char* Mission = "Mission";          // highest unlocked mission (0-based)
inline constexpr const char* MS = "MS";                    // mission to play
inline constexpr const char* VS = "VS";                    // chosen truck
inline constexpr const char* Next = "Next";                // 1: open the garage at the next menu start
inline constexpr const char* Sound = "Sound";              // 0 on, 1 off
inline constexpr const char* Control = "Control";          // 0 buttons, 1 steering wheel, 2 tilt
inline constexpr const char* ML = "ML";                    // created by the defaults, otherwise unused

inline constexpr int kVehicleCount = 8;

// Ownership key of truck `index`: "V3L" for truck 3 (1 owned, 0 locked).
std::string vehicleKey(int index);

// Creates the missing keys in a fixed order; V0L is set to 1 every time, Next is never created.
void applyFirstRunDefaults(eng::PrefStore& store);

// Mission m was completed: open mission m + 1. Never lowers Mission.
void unlockAfterCompleting(eng::PrefStore& store, int m);

// Saved values may hold anything a 32-bit key can: sums are held at the limits
// instead of wrapping round (a rich player stays rich, a last mission stays last).
int32_t saturatingAdd(int32_t a, int32_t b);
// The mission after m, m itself when m is already the largest number a key holds.
int32_t nextMission(int32_t m);
// PlayerCoins += amount, held at the limits.
void addCoins(eng::PrefStore& store, int32_t amount);

}  // namespace progress

#pragma once
// Which opponent trucks take part in each mission and at which start point.
// Slot j of a line-up starts at start point j and is kept in entry j of the
// controller's AiCars; the number in the slot is the index into carsAiObj.
#include <array>

namespace gameplay {

inline constexpr int kFirstMission = 0;
inline constexpr int kLastMission = 10;      // missions 0..10 have a line-up
inline constexpr int kMaxOpponents = 6;      // start points, viewpoints and AiCars slots needed
inline constexpr int kOpponentTemplates = 7;  // carsAiObj entries the table refers to

struct Lineup {
  int count;                              // numberofcars
  std::array<int, kMaxOpponents> slots;   // template index per slot; -1 past count
};

// The mission's line-up, or nullptr for a mission without one (outside 0..10).
const Lineup* lineupFor(int mission);

}  // namespace gameplay

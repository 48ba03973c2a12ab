#pragma once
// Which opponent trucks take part in each mission and at which start point.
// Slot j of a line-up starts at start point j and is kept in entry j of the
// controller's AiCars; the number in the slot is the index into carsAiObj.
#include <array>

namespace gameplay {

inline constexpr int kFirstMission = 0;
inline constexpr int kLastMission = 10;      // missions 0..10 have the fixed line-ups below
// Missions after those take their line-ups from the content tables, up to this
// one: the mission list's buttons 16 to 19 never open the arena.
inline constexpr int kLastTableMission = 15;
inline constexpr int kMaxOpponents = 6;      // start points, viewpoints and AiCars slots needed
inline constexpr int kOpponentTemplates = 7;  // carsAiObj entries the table refers to

struct Lineup {
  int count;                              // numberofcars
  std::array<int, kMaxOpponents> slots;   // template index per slot; -1 past count
  // CarLvl per slot for the copy; 0 keeps the template's own (the fixed table does).
  std::array<int, kMaxOpponents> levels{};
};

// The mission's fixed line-up, or nullptr for a mission outside 0..10.
const Lineup* lineupFor(int mission);

}  // namespace gameplay

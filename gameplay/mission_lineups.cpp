/*
 * Looks up a mission's fixed opponent line-up in a constant table, giving null outside the covered
 * range.
 */
#include "gameplay/mission_lineups.h"

namespace gameplay {

namespace {
// Row 3, for example, puts four trucks at start points 0 to 3 from templates 0, 1, 2 and 2.
constexpr Lineup kLineups[] = {
    /* 0 */ {1, {0, -1, -1, -1, -1, -1}},
    /* 1 */ {2, {0, 0, -1, -1, -1, -1}},
    /* 2 */ {3, {0, 0, 1, -1, -1, -1}},
    /* 3 */ {4, {0, 1, 2, 2, -1, -1}},
    /* 4 */ {4, {2, 2, 3, 3, -1, -1}},
    /* 5 */ {5, {0, 1, 2, 3, 4, -1}},
    /* 6 */ {6, {3, 4, 4, 5, 5, 6}},
    /* 7 */ {5, {3, 3, 4, 5, 5, -1}},
    /* 8 */ {6, {3, 4, 4, 5, 5, 5}},
    /* 9 */ {6, {1, 5, 4, 5, 3, 5}},
    /* 10 */ {6, {1, 5, 4, 5, 3, 5}},
};
static_assert(sizeof(kLineups) / sizeof(kLineups[0]) == kLastMission - kFirstMission + 1);
}  // namespace

const Lineup* lineupFor(int mission) {
  if (mission < kFirstMission || mission > kLastMission) return nullptr;
  return &kLineups[mission - kFirstMission];
}

}  // namespace gameplay

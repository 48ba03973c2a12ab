#pragma once
// The balance sweep: plays missions headless, each run on its own engine in a
// worker process, with the autoplay bot at a set skill or with a passive player
// (briefing closed, nothing touched), and sums the runs up per mission and truck.
// docs/balance.md has what it measures and the targets it checks.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content/arena_tables.h"
#include "content/menu_data.h"

namespace balance {

struct RunOrder {
  int mission = 0;
  int truck = 0;
  uint32_t seed = 1;
  bool passive = false;  // nobody at the wheel
  float skill = 0.5f;    // the bot's, when not passive
};

// What one run came to. Plain data: workers write it into shared memory.
struct RunResult {
  bool done = false;      // the worker got to it
  bool won = false;
  bool lost = false;      // neither: undecided when the run was cut off
  float seconds = 0.f;    // game time from the briefing's close to the outcome (or the cut-off)
  float healthStart = 0.f;
  float healthLeft = 0.f;  // the player's health at the outcome (may be below 0)
  int ramsDealt = 0;       // damaging rams in which the player was the faster truck
  int ramsTaken = 0;       // damaging rams in which the opponent was at least as fast
  int kills = 0;
  float simSeconds = 0.f;  // all the game time the run took, the intro included
};

// Plays one run. A run is cut off `cutOffFactor` times the mission's clock time
// after the briefing closes (the clock decides nothing; a player stops somewhere).
RunResult playOne(const RunOrder& order, const content::ArenaContent& content, float cutOffFactor = 1.5f);

// Runs work(i, slot) for every i below `count` in `jobs` worker processes, each
// taking the next item (in `order`, if given) from a shared counter and
// writing plain data into its slot of `slotBytes`; the slots end up in `out`.
// Throws when a worker fails or an item was not done.
void inWorkers(size_t count, int jobs, size_t slotBytes, const std::function<void(size_t, char*)>& work,
               const std::vector<size_t>& order, char* out);

// Plays every run, `jobs` worker processes at once (each run needs an engine of
// its own, and the game keeps per-program state such as the kill counter).
std::vector<RunResult> playAll(const std::vector<RunOrder>& orders, const content::ArenaContent& content, int jobs,
                               float cutOffFactor = 1.5f);

// ---- summaries

struct Cell {
  int mission = 0, truck = 0;
  int runs = 0, wins = 0, losses = 0;
  double meanSeconds = 0;     // to the outcome, over decided runs
  double meanHealthPct = 0;   // health left at a win, % of the start, over wins
  double maxHealthPct = 0;    // the most health any win kept, %
  double meanRamsDealt = 0, meanRamsTaken = 0;
  double winRate() const { return runs ? double(wins) / runs : 0.0; }
};

struct PassiveRow {
  int mission = 0;
  bool won = false;
  int truck = 0;
  float clock = 0.f;     // the mission's clock time
  bool lost = false;
  float seconds = 0.f;   // when it was lost (or the cut-off)
  int ramsTaken = 0;
};

struct Report {
  float skill = 0.f;
  int seeds = 0;
  int progressionSeeds = 0;
  std::vector<int> missions, trucks;
  std::vector<Cell> cells;           // mission-major, one per mission and truck
  std::vector<PassiveRow> passive;   // per mission, one per passive truck
  std::vector<int> progressionTruck;  // per mission (index into missions): the truck a player has by then
  std::vector<RunOrder> orders;       // every run played, in the order of `results`
  std::vector<RunResult> results;
  size_t runs = 0;          // every run played, passive ones included
  double simSeconds = 0;    // the game time of them all
  const Cell* cell(int mission, int truck) const;
};

struct SweepOptions {
  std::vector<int> missions;
  std::vector<int> trucks;
  int seeds = 5;
  // The truck a player has by then gets at least this many runs: the progression
  // targets are judged on it, and five runs say little about a rate.
  int progressionSeeds = 0;
  bool progressionOnly = false;  // play only the truck a player has by then (quick tuning rounds)
  float skill = 0.5f;
  int jobs = 0;  // 0: every core
  float cutOffFactor = 1.5f;
  uint32_t seedOffset = 0;  // seed s of a cell is seedOffset + s: fresh seeds for a fresh look
  // The passive player sits in each of these trucks on every mission (none
  // given: the truck a player has by then).
  std::vector<int> passiveTrucks;
};

Report sweep(const SweepOptions& o, const content::ArenaContent& content, const content::GarageTable& garage);

// ---- targets (docs/balance.md)
struct Finding {
  bool ok = true;
  std::string text;
};
// Each mission is lost by the passive player within its clock time, in every truck tried.
std::vector<Finding> checkPassiveLoss(const Report& r);
// On each of `missions`, a truck further up the garage never wins less often
// than a weaker one, beyond chance at `confidence` for all the mission's pairs
// together (each pair at z standard errors of the two rates' difference, z for
// 1 - (1 - confidence) / pairs; single runs are compared as they are).
std::vector<Finding> checkTruckOrder(const Report& r, const std::vector<int>& missions, double confidence);
// With the truck a player has by then: a win rate from 40 % to 90 % (outside
// only when its interval at `confidence` lies wholly past an edge), and wins
// keeping at most 80 % of the health on average. (How the rate falls along the
// missions is player_report.h's checkFalling.)
std::vector<Finding> checkProgression(const Report& r, double confidence);

// ---- output
std::string table(const Report& r);
std::string csv(const Report& r);
std::string svg(const Report& r);

}  // namespace balance

#pragma once
// Summaries, targets and charts of the player model's paths (docs/balance.md).
#include <string>
#include <vector>

#include "tools/balance/player.h"
#include "tools/balance/sweep.h"

namespace balance {

// Every kind of player (cheapest better truck or saving for one; no videos or
// two an hour), `players` paths of each, their seeds moved by `seedOffset`.
std::vector<PlayerSetup> playerKinds(int players, uint32_t seedOffset);

// What a player knows of a truck at a mission: the sweep's rate there (as
// evidence: a win and a loss added), smoothed so that a truck further up the
// garage never looks worse (the stat bars say as much), and among equals the
// one further up counts as better; unswept, a truck further up is better.
RateOf knownRates(const Report& r, const content::GarageTable& garage);

struct PathTargets {
  int lastMission = 15;     // the mission a player must reach...
  int playLimit = 60;       // ...within this many plays, without videos
  int maxStreak = 5;        // and never more losses in a row than this
  double confidence = 0.9;  // of every bound stated
  // The failure rate of the no-video paths may be at most this at the
  // confidence above: with every path passing, 15 paths or more are needed.
  double failureBound = 0.1;
};

// Per kind of player (policy and videos), over its seeds: plays, wins, minutes
// and videos to reach each mission (median and most), stuck missions, trucks bought.
std::string pathTable(const std::vector<Path>& paths);
std::string pathCsv(const std::vector<Path>& paths);
// Coins and truck against plays, one line per kind of player (its median path).
std::string pathSvg(const std::vector<Path>& paths);

// Without videos, every path reaches the last mission within the play limit and
// never loses more than maxStreak in a row; the failure rate's bound says how sure.
std::vector<Finding> checkPaths(const std::vector<Path>& paths, const PathTargets& t);
// Every truck but the free one is bought and carries the player through at least
// one new mission on most paths of the cheapest-better player without videos
// (the lower bound of that share at the confidence is above one half).
std::vector<Finding> checkBestBuys(const std::vector<Path>& paths, int trucks, double confidence);

// The bot's runs of a sweep and of the paths, pooled per mission and truck, in
// four blocks of seeds.
struct Pool {
  struct Tally {
    std::vector<int> wins = std::vector<int>(4, 0), runs = std::vector<int>(4, 0);
    int totalRuns() const;
    int totalWins() const;
  };
  std::vector<std::vector<Tally>> cells;  // [mission][truck]
  void add(int mission, int truck, uint32_t seed, bool won);
  const Tally* at(int mission, int truck) const;
};
Pool pool(const Report& sweep, const std::vector<Path>& paths);

// With the truck a player has by then (the report's), along each truck's stretch
// of missions and the mission after it: the win rate never rises above a falling
// (isotonic) fit by more than the tolerance (z at the confidence times the
// block error), and the tolerance is small enough to tell (at most maxTolerance).
std::vector<Finding> checkFalling(const Report& r, const Pool& p, double confidence, double maxTolerance);

// The skill spread: expert minus novice win rate over the missions pooled, with
// its lower bound at the confidence, which must reach `spread`.
Finding checkSkillSpread(const Report& novice, const Report& expert, double spread, double confidence);

}  // namespace balance

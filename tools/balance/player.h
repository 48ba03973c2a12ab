#pragma once
// The player model: plays the game as a player does, from a fresh install (no
// coins, the free truck), one real run per play. It plays the highest open
// mission, replays it when it loses, buys trucks in the garage by a policy, and
// watches rewarded videos at a set pace. docs/balance.md has what it reports.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content/arena_tables.h"
#include "content/menu_data.h"

namespace balance {

enum class BuyPolicy {
  Cheapest,  // the cheapest affordable truck that beats the one it drives at the mission it plays
  Saver,     // saves for the cheapest truck that wins that mission comfortably; settles when stuck
};

struct PlayerSetup {
  BuyPolicy buy = BuyPolicy::Cheapest;
  double videosPerHour = 0;  // rewarded videos watched per hour of play
  uint32_t seed = 1;         // the path's dice: every play's bot seed comes from it
};

std::string describe(const PlayerSetup& s);  // "cheapest, no videos" and so on

// What the player judges a truck by at a mission: its win rate there (the
// sweep's table; what the stat bars, the price and a try or two tell a player).
using RateOf = std::function<double(int mission, int truck)>;

struct PlayerOptions {
  int lastMission = 15;       // the path ends when this mission is won
  int maxPlays = 150;         // a path that has not got there by then gives up
  int stuckAfter = 5;         // more losses than this in a row on one mission: stuck
  float skill = 0.5f;
  double saverGoal = 0.75;    // the win rate the saver wants of the truck it saves for
  int settleAfter = 3;        // losses in a row after which the saver buys the best it can afford
  double menuSeconds = 20;    // garage, mission list, loading and result panel, each play
  double videoSeconds = 30;
  int jobs = 0;
  float cutOffFactor = 1.5f;  // an undecided run counts as a lost play
};

struct Play {
  int mission = 0, truck = 0;
  bool won = false;
  uint32_t seed = 0;        // the bot's seed: `--autoplay --skill S --seed N` replays it
  int coinsAfter = 0;       // after the play's pay and any purchase before it
  int videos = 0;           // watched so far
  double minutes = 0;       // of play so far, this play included
};

struct Purchase {
  int truck = 0, price = 0;
  int beforePlay = 0;  // index of the play it was bought before
  int mission = 0;     // the mission it was bought for
};

struct Path {
  PlayerSetup setup;
  std::vector<Play> plays;
  std::vector<Purchase> bought;
  // Per mission 0..lastMission+1 (the last: the path's end): plays, wins,
  // minutes and videos before the mission first opened; -1 when it never did.
  std::vector<int> playsTo, winsTo, videosTo;
  std::vector<double> minutesTo;
  int longestStreak = 0;      // losses in a row, the most on the path
  int streakMission = -1;     // where that was
  std::vector<int> stuckOn;   // missions where more than stuckAfter losses came in a row
  bool finished = false;      // lastMission was won
  // The missions first won in each truck: the stretch it carried.
  std::vector<std::vector<int>> winsIn;
};

// Plays every path at once, one play of each per round, the runs of a round on
// `jobs` worker processes.
std::vector<Path> playPaths(const std::vector<PlayerSetup>& setups, const PlayerOptions& o, const RateOf& rate,
                            const content::ArenaContent& content, const content::GarageTable& garage);

// The bot seed of play `play` of a path with seed `pathSeed`.
uint32_t playSeed(uint32_t pathSeed, int play);

}  // namespace balance

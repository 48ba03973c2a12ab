#include "tools/balance/player.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <type_traits>

#include "frontend/coins.h"
#include "tools/balance/sweep.h"

namespace balance {

std::string describe(const PlayerSetup& s) {
  std::string out = s.buy == BuyPolicy::Cheapest ? "cheapest better truck" : "saves for a truck";
  if (s.videosPerHour <= 0) return out + ", no videos";
  char b[48];
  std::snprintf(b, sizeof b, ", %g videos an hour", s.videosPerHour);
  return out + b;
}

uint32_t playSeed(uint32_t pathSeed, int play) {
  // splitmix64 of the pair: paths never share a bot seed by construction of a pattern.
  uint64_t z = (uint64_t(pathSeed) << 32 | uint32_t(play)) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return uint32_t((z ^ (z >> 31)) & 0xffffffffu);
}

namespace {

// One player's state between plays.
struct Player {
  Path path;
  int coins = 0;               // a fresh install: PlayerCoins 0
  std::vector<bool> owned;     // V0L is written 1 at every start of the menu
  int truck = 0;               // VS 0
  int mission = 0;             // the highest open one (Mission 0)
  int streak = 0;
  int wins = 0;
  int videos = 0;
  double seconds = 0;
  bool done = false;
};

void buy(Player& p, int t, const content::GarageTable& garage) {
  const int price = garage.trucks[size_t(t)].price;
  p.coins -= price;
  p.owned[size_t(t)] = true;
  p.truck = t;
  p.path.bought.push_back({t, price, static_cast<int>(p.path.plays.size()), p.mission});
}

// The garage visit before a play.
void shop(Player& p, const PlayerOptions& o, const RateOf& rate, const content::GarageTable& garage) {
  const int n = static_cast<int>(garage.trucks.size());
  const int m = p.mission;
  auto beats = [&](int t) { return rate(m, t) > rate(m, p.truck) + 1e-9; };
  if (p.path.setup.buy == BuyPolicy::Cheapest) {
    for (bool bought = true; bought;) {
      bought = false;
      int pick = -1;
      for (int t = 0; t < n; ++t) {
        if (p.owned[size_t(t)] || garage.trucks[size_t(t)].price > p.coins || !beats(t)) continue;
        if (pick < 0 || garage.trucks[size_t(t)].price < garage.trucks[size_t(pick)].price) pick = t;
      }
      if (pick >= 0) {
        buy(p, pick, garage);
        bought = true;
      }
    }
    return;
  }
  // The saver: its goal is the cheapest truck that wins this mission
  // comfortably, else the best there is; it buys the goal once it can.
  int goal = -1;
  for (int t = 0; t < n; ++t)
    if (beats(t) && rate(m, t) >= o.saverGoal &&
        (goal < 0 || garage.trucks[size_t(t)].price < garage.trucks[size_t(goal)].price))
      goal = t;
  if (goal < 0)
    for (int t = 0; t < n; ++t)
      if (beats(t) && (goal < 0 || rate(m, t) > rate(m, goal))) goal = t;
  if (goal >= 0 && !p.owned[size_t(goal)] && garage.trucks[size_t(goal)].price <= p.coins) {
    buy(p, goal, garage);
    return;
  }
  // Coins come only from wins: losing again and again, it settles for the best
  // truck it can afford rather than save for ever.
  if (p.streak < o.settleAfter) return;
  int best = -1;
  for (int t = 0; t < n; ++t)
    if (!p.owned[size_t(t)] && garage.trucks[size_t(t)].price <= p.coins && beats(t) &&
        (best < 0 || rate(m, t) > rate(m, best)))
      best = t;
  if (best >= 0) buy(p, best, garage);
}

// Two videos an hour: one as soon as each half hour of play is full.
void watchVideos(Player& p, const PlayerOptions& o) {
  if (p.path.setup.videosPerHour <= 0) return;
  while (p.seconds / 3600.0 * p.path.setup.videosPerHour >= p.videos + 1.0) {
    ++p.videos;
    p.coins += frontend::kVideoCoins;
    p.seconds += o.videoSeconds;
  }
}

// Marks the missions up to the open one as reached, with what it took.
void reached(Player& p) {
  auto& q = p.path;
  for (int m = 0; m <= p.mission && m < static_cast<int>(q.playsTo.size()); ++m)
    if (q.playsTo[size_t(m)] < 0) {
      q.playsTo[size_t(m)] = static_cast<int>(q.plays.size());
      q.winsTo[size_t(m)] = p.wins;
      q.videosTo[size_t(m)] = p.videos;
      q.minutesTo[size_t(m)] = p.seconds / 60.0;
    }
}

void record(Player& p, const RunOrder& order, const RunResult& r, const PlayerOptions& o) {
  Play play;
  play.mission = order.mission;
  play.truck = order.truck;
  play.seed = order.seed;
  play.won = r.won;
  p.seconds += r.simSeconds + (r.won ? 5.0 : 0.0) + o.menuSeconds;  // a win shows its panel 5 s later
  if (r.won) {
    p.coins += 150;  // every win pays, replays included
    ++p.wins;
    p.streak = 0;
    auto& carried = p.path.winsIn[size_t(order.truck)];
    if (std::find(carried.begin(), carried.end(), order.mission) == carried.end())
      carried.push_back(order.mission);
    if (order.mission == p.mission) ++p.mission;
  } else {
    ++p.streak;
    if (p.streak > p.path.longestStreak) {
      p.path.longestStreak = p.streak;
      p.path.streakMission = order.mission;
    }
    if (p.streak == o.stuckAfter + 1) p.path.stuckOn.push_back(order.mission);
  }
  play.coinsAfter = p.coins;
  play.videos = p.videos;
  play.minutes = p.seconds / 60.0;
  p.path.plays.push_back(play);
  if (r.won && order.mission >= o.lastMission) {
    p.path.finished = true;
    p.done = true;
  }
  if (static_cast<int>(p.path.plays.size()) >= o.maxPlays) p.done = true;
  reached(p);
}

Player fresh(const PlayerSetup& setup, const PlayerOptions& o, size_t trucks) {
  Player p;
  p.path.setup = setup;
  p.owned.assign(trucks, false);
  p.owned[0] = true;
  p.path.winsIn.assign(trucks, {});
  const size_t marks = size_t(o.lastMission) + 2;
  p.path.playsTo.assign(marks, -1);
  p.path.winsTo.assign(marks, -1);
  p.path.videosTo.assign(marks, -1);
  p.path.minutesTo.assign(marks, -1.0);
  reached(p);
  return p;
}

// Plays a path to its end; `play` answers each run.
void advance(Player& p, const PlayerOptions& o, const RateOf& rate, const content::GarageTable& garage,
             const std::function<RunResult(const RunOrder&)>& play) {
  while (!p.done) {
    watchVideos(p, o);
    shop(p, o, rate, garage);
    RunOrder order{p.mission, p.truck, playSeed(p.path.setup.seed, static_cast<int>(p.path.plays.size())), false,
                   o.skill};
    record(p, order, play(order), o);
  }
}

constexpr int kMostPlays = 400;
// A path's runs as a worker hands them back: plain data.
struct PathSlot {
  int count;
  RunResult runs[kMostPlays];
};

}  // namespace

std::vector<Path> playPaths(const std::vector<PlayerSetup>& setups, const PlayerOptions& options, const RateOf& rate,
                            const content::ArenaContent& content, const content::GarageTable& garage) {
  PlayerOptions o = options;
  o.maxPlays = std::clamp(o.maxPlays, 1, kMostPlays);
  const size_t trucks = garage.trucks.size();
  // Each worker plays whole paths: a path is one play after another, and the
  // bookkeeping is the same wherever it runs, so the parent replays it from the runs.
  std::vector<PathSlot> slots(setups.size());
  static_assert(std::is_trivially_copyable_v<PathSlot>);
  inWorkers(
      setups.size(), o.jobs, sizeof(PathSlot),
      [&](size_t i, char* raw) {
        auto* slot = reinterpret_cast<PathSlot*>(raw);
        slot->count = 0;
        Player p = fresh(setups[i], o, trucks);
        advance(p, o, rate, garage, [&](const RunOrder& order) {
          RunResult r = playOne(order, content, o.cutOffFactor);
          slot->runs[slot->count++] = r;
          return r;
        });
      },
      {}, reinterpret_cast<char*>(slots.data()));
  std::vector<Path> out;
  for (size_t i = 0; i < setups.size(); ++i) {
    Player p = fresh(setups[i], o, trucks);
    int next = 0;
    advance(p, o, rate, garage, [&](const RunOrder&) {
      if (next >= slots[i].count) throw std::runtime_error("balance: a path came back short");
      return slots[i].runs[next++];
    });
    out.push_back(std::move(p.path));
  }
  return out;
}

}  // namespace balance

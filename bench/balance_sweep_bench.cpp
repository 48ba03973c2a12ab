// The full balance run (tools/balance): the sweep (every mission with a table,
// every truck, eight seeded bot runs each, 96 on the truck a player has by
// then, the passive player in every truck) and the player model (32 paths of
// each kind of player from a fresh install), as docs/balance.md's command plays
// them, on worker processes over every
// core (MA_BALANCE_JOBS sets how many). The goal: the two within 90 s here.
// Reported:
//   balance_sweep_wall_seconds VALUE   the sweep, wall clock
//   balance_players_wall_seconds VALUE the player model, wall clock
//   balance_total_wall_seconds VALUE   both
//   balance_sweep_runs VALUE, balance_players_runs VALUE, balance_sweep_cores VALUE
//   ratio balance_sweep_throughput VALUE  simulated seconds per wall second of
//     the sweep against one run of mission 8 played in this process, measured
//     in the same run: about how many cores the sweep keeps busy
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "content/arena_tables.h"
#include "content/menu_data.h"
#include "engine/core/log.h"
#include "tools/balance/player.h"
#include "tools/balance/player_report.h"
#include "tools/balance/sweep.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Measured {
  double wall = 0, sim = 0;
  size_t runs = 0;
} g_sweep, g_players, g_single;

int jobs() {
  const char* j = std::getenv("MA_BALANCE_JOBS");
  return j ? std::atoi(j) : 0;
}

void BM_BalanceSweepFull(benchmark::State& state) {
  content::ArenaContent content = content::loadArenaContent();
  content::GarageTable garage = content::loadGarageTable();
  balance::SweepOptions o;
  for (size_t m = 0; m < content.arena.missions.size(); ++m) o.missions.push_back(static_cast<int>(m));
  o.trucks = {0, 1, 2, 3, 4, 5, 6, 7};
  o.passiveTrucks = o.trucks;
  o.seeds = 8;
  o.progressionSeeds = 96;
  o.jobs = jobs();
  for (auto _ : state) {
    auto t0 = Clock::now();
    balance::Report r = balance::sweep(o, content, garage);
    auto t1 = Clock::now();
    balance::PlayerOptions po;
    po.lastMission = o.missions.back();
    po.jobs = o.jobs;
    auto paths = balance::playPaths(balance::playerKinds(32, 0), po, balance::knownRates(r, garage), content, garage);
    g_players.wall = std::chrono::duration<double>(Clock::now() - t1).count();
    g_players.runs = 0;
    for (auto& p : paths) g_players.runs += p.plays.size();
    g_sweep.wall = std::chrono::duration<double>(t1 - t0).count();
    g_sweep.sim = r.simSeconds;
    g_sweep.runs = r.runs;
  }
  state.counters["runs"] = static_cast<double>(g_sweep.runs + g_players.runs);
  state.counters["wall_s"] = g_sweep.wall + g_players.wall;
}
BENCHMARK(BM_BalanceSweepFull)->Iterations(1)->Unit(benchmark::kSecond);

void BM_OneRunInProcess(benchmark::State& state) {
  content::ArenaContent content = content::loadArenaContent();
  for (auto _ : state) {
    auto t0 = Clock::now();
    balance::RunResult r = balance::playOne({8, 5, 1, false, 0.5f}, content);
    g_single.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    g_single.sim = r.simSeconds;
    g_single.runs = 1;
  }
}
BENCHMARK(BM_OneRunInProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  eng::log::addSink([](eng::LogLevel, const std::string&) {});
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("balance_sweep_wall_seconds %.2f\n", g_sweep.wall);
  std::printf("balance_players_wall_seconds %.2f\n", g_players.wall);
  std::printf("balance_total_wall_seconds %.2f\n", g_sweep.wall + g_players.wall);
  std::printf("balance_sweep_runs %zu\n", g_sweep.runs);
  std::printf("balance_players_runs %zu\n", g_players.runs);
  std::printf("balance_sweep_cores %ld\n", ::sysconf(_SC_NPROCESSORS_ONLN));
  if (g_sweep.wall > 0 && g_single.wall > 0 && g_single.sim > 0)
    std::printf("ratio balance_sweep_throughput %.4g\n", (g_sweep.sim / g_sweep.wall) / (g_single.sim / g_single.wall));
  return 0;
}

// The autoplay bot plays missions 0, 6 and 10 headless, from the arena's set-up
// to its outcome panel. Each iteration is one whole mission on a fresh engine
// and store. Reported per mission:
//   - simulated seconds per wall-clock second of the bot's run;
//   - the same for the baseline, measured in the same run: the same mission with
//     nobody at the player's wheel (briefing closed, the truck parked, the rivals
//     hunting it) for the same simulated time, so the ratio shows what the bot
//     and the play it causes cost over the bare arena;
//   - the peak resident memory of the run.
// The end prints, per mission M:
//   autoplay_mission_M_sim_seconds_per_wall_second VALUE
//   ratio autoplay_mission_M VALUE        (bot run speed / parked arena speed)
//   autoplay_mission_M_peak_rss_mib VALUE
//   autoplay_mission_M_outcome won|lost   (and the simulated seconds it took)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "content/arena_scene.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "engine/vehicle/truck_controller.h"
#include "gameplay/Autoplay.h"
#include "gameplay/GamePlayController.h"
#include "progress/progress.h"

namespace {

constexpr float kFrame = 1.f / 60.f;       // a headless frame
constexpr double kOutcomeLimit = 900.0;    // simulated seconds; a mission not decided by then counts as lost
constexpr double kPanelSeconds = 5.2;      // the completion panel shows 5 s after a win

using Clock = std::chrono::steady_clock;
using gameplay::GamePlayController;

// A fresh engine and store with the arena loaded for `mission`.
struct Run {
  std::filesystem::path dir;
  std::unique_ptr<eng::PrefStore> prefs;
  std::unique_ptr<eng::Engine> engine;

  Run(int mission, bool bot) {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() /
          ("monster-arena-autoplay-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    prefs = std::make_unique<eng::PrefStore>(dir / eng::PrefStore::kFileName);
    prefs->setInt(progress::MS, mission);
    gameplay::setAutoplay(bot);
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    engine->registerScene(0, "menu stand-in", [](eng::Engine& e) { e.createObject("Menu"); });
    engine->registerScene(1, "arena", content::buildArenaScene);
    engine->loadSceneNow(1);
  }
  ~Run() {
    gameplay::setAutoplay(false);
    engine.reset();
    prefs.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  GamePlayController& gc() { return *engine->findObjectOfType<GamePlayController>(); }
  double now() const { return engine->time().time; }
};

// Peak resident memory since the last reset, in MiB (VmHWM), or -1 when unreadable.
double peakRssMib() {
  std::ifstream f("/proc/self/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1.0;
}
// Starts a new peak-memory window (Linux: writing 5 to clear_refs resets VmHWM).
void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Result {
  double botRate = 0, baseRate = 0, peakMib = 0, simSeconds = 0;
  bool won = false;
};
std::map<int, Result> g_results;

void BM_AutoplayMission(benchmark::State& state) {
  const int mission = static_cast<int>(state.range(0));
  double botWall = 0, botSim = 0, baseWall = 0, baseSim = 0, peak = 0;
  int wins = 0, runs = 0;
  for (auto _ : state) {
    resetPeakRss();
    // The bot's mission, from set-up to its outcome panel.
    double played = 0;
    {
      Run r(mission, true);
      auto t0 = Clock::now();
      double from = r.now();
      r.engine->step(kFrame);
      while (!r.gc().gameover && r.now() - from < kOutcomeLimit) r.engine->step(kFrame);
      bool won = r.gc().won();
      r.engine->runSeconds(static_cast<float>(kPanelSeconds), kFrame);
      played = r.now() - from;
      botWall += std::chrono::duration<double>(Clock::now() - t0).count();
      botSim += played;
      wins += won;
      peak = std::max(peak, peakRssMib());
    }
    // The baseline: the same arena for the same simulated time, nobody driving.
    {
      Run r(mission, false);
      auto t0 = Clock::now();
      double from = r.now();
      r.engine->step(kFrame);
      bool closed = false;
      while (r.now() - from < played) {
        r.engine->step(kFrame);
        GamePlayController& gc = r.gc();
        if (!closed && gc.objPanal->activeInHierarchy()) {
          gc.SetActiveFalse(gc.objPanal.get());
          closed = true;
        }
      }
      baseWall += std::chrono::duration<double>(Clock::now() - t0).count();
      baseSim += r.now() - from;
    }
    ++runs;
  }
  Result res;
  res.botRate = botWall > 0 ? botSim / botWall : 0;
  res.baseRate = baseWall > 0 ? baseSim / baseWall : 0;
  res.peakMib = peak;
  res.simSeconds = runs ? botSim / runs : 0;
  res.won = wins * 2 > runs;
  g_results[mission] = res;
  state.counters["sim_s_per_wall_s"] = res.botRate;
  state.counters["baseline_sim_s_per_wall_s"] = res.baseRate;
  state.counters["peak_rss_mib"] = res.peakMib;
  state.counters["sim_s_to_outcome"] = res.simSeconds;
  state.counters["won"] = res.won ? 1 : 0;
}
BENCHMARK(BM_AutoplayMission)->Arg(0)->Arg(6)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  eng::log::addSink([](eng::LogLevel, const std::string&) {});  // keep the traces out of the report
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto& [m, r] : g_results) {
    std::printf("autoplay_mission_%d_sim_seconds_per_wall_second %.4g\n", m, r.botRate);
    if (r.baseRate > 0) std::printf("ratio autoplay_mission_%d %.4g\n", m, r.botRate / r.baseRate);
    std::printf("autoplay_mission_%d_peak_rss_mib %.1f\n", m, r.peakMib);
    std::printf("autoplay_mission_%d_outcome %s after %.1f simulated seconds\n", m, r.won ? "won" : "lost",
                r.simSeconds);
  }
  return 0;
}

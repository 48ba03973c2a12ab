// The soak: one headless game session (the real menu and arena, the desktop
// host, one store on disk) plays 300 autoplayed missions (every mission of
// arena.json in turn), each entered from the menu and left through the outcome
// panel's main-menu button, then makes 200
// plain menu <-> arena round trips. Nothing may pile up: the figures of the
// first window of each phase are the baseline of its last window.
//
// Times are the soak's CPU time (it runs on one thread). Printed at the end (ratios are last
// window / first window; flat is 1):
//   soak_missions_first|last_ms_per_sim_second VALUE
//   ratio soak_mission_time VALUE
//   soak_missions_first|last_peak_rss_mib VALUE
//   ratio soak_mission_peak_rss VALUE
//   soak_missions_objects_at_menu first F last L    (objects, bodies, static boxes)
//   soak_missions_objects_after_arena_setup first F last L
//   soak_missions_first|last_ms_per_mission VALUE
//   soak_trips_first|last_ms_per_trip, ratio soak_trip_time, ... the same for the trips
//   soak_falls_through_floor N                       (trucks seen below the floor)
//   soak_missions_won W of 300
//
//   ./build/bench/bench_soak_bench                 the full soak (about a minute)
//   ./build/bench/bench_soak_bench --missions=44 --trips=40   a short one
// It exits 1 when the counts are not flat or a truck fell through the floor.
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "content/arena_tables.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/prefs/pref_store.h"
#include "engine/vehicle/truck_controller.h"
#include "gameplay/GamePlayController.h"
#include "progress/progress.h"

namespace {

using gameplay::GamePlayController;

// The soak's own CPU time: on a busy machine wall time measures the neighbours.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock, duration>;
  // The soak runs on one thread, so the process's CPU clock is the soak's own.
  static time_point now() {
    return time_point(duration(int64_t(double(std::clock()) * 1e9 / CLOCKS_PER_SEC)));
  }
};

constexpr float kFrame = 1.f / 60.f;
constexpr double kOutcomeLimit = 900.0;  // simulated seconds; undecided by then counts as lost
constexpr int kRounds = 2;               // a window is two rounds of every mission
constexpr float kBelowFloor = -2.f;

double statusMib(const char* field) {
  std::ifstream f("/proc/self/status");
  const std::string want = std::string(field) + ":";
  for (std::string line; std::getline(f, line);)
    if (line.rfind(want, 0) == 0) return std::stod(line.substr(want.size())) / 1024.0;
  return -1.0;
}
void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Counts {
  size_t objects = 0, bodies = 0, statics = 0;
  bool operator==(const Counts&) const = default;
};
Counts countsOf(eng::Engine& e) {
  Counts c;
  e.forEachObject([&](eng::GameObject*) { ++c.objects; });
  auto& w = eng::PhysicsWorld::of(e);
  w.flush();
  c.bodies = w.bodyCount();
  c.statics = w.staticColliderCount();
  return c;
}

struct Window {
  double wallSeconds = 0, simSeconds = 0, peakMib = 0;
  int runs = 0;
  Counts atMenu;
  size_t arenaObjects = 0;  // summed over the window, just after each arena's set-up
};

int g_falls = 0;
// Every truck in the arena (anything with a controller) stays above the floor.
void watchFloor(eng::Engine& e) {
  for (auto* t : e.findObjectsOfType<eng::TruckController>())
    if (t->gameObject()->position().y < kBelowFloor) {
      ++g_falls;
      std::fprintf(stderr, "soak: %s fell through the floor at y %.1f\n", t->gameObject()->name().c_str(),
                   t->gameObject()->position().y);
    }
}

int intFlag(int argc, char** argv, const char* name, int fallback) {
  const std::string prefix = std::string("--") + name + "=";
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind(prefix, 0) == 0) return std::atoi(argv[i] + prefix.size());
  return fallback;
}

void report(const char* phase, const char* unit, const Window& first, const Window& last, bool perSim) {
  auto rate = [&](const Window& w) {
    return perSim ? 1000.0 * w.wallSeconds / std::max(w.simSeconds, 1e-9) : 1000.0 * w.wallSeconds / w.runs;
  };
  std::printf("soak_%s_first_%s %.4g\nsoak_%s_last_%s %.4g\nratio soak_%s_time %.4g\n", phase, unit, rate(first),
              phase, unit, rate(last), phase, rate(last) / rate(first));
  std::printf("soak_%s_first_peak_rss_mib %.1f\nsoak_%s_last_peak_rss_mib %.1f\nratio soak_%s_peak_rss %.4g\n", phase,
              first.peakMib, phase, last.peakMib, phase, last.peakMib / first.peakMib);
  std::printf("soak_%s_objects_at_menu first %zu/%zu/%zu last %zu/%zu/%zu (objects/bodies/static boxes)\n", phase,
              first.atMenu.objects, first.atMenu.bodies, first.atMenu.statics, last.atMenu.objects,
              last.atMenu.bodies, last.atMenu.statics);
  std::printf("soak_%s_objects_after_arena_setup first %zu last %zu (summed over the window)\n", phase,
              first.arenaObjects, last.arenaObjects);
  if (perSim)
    std::printf("soak_%s_first_ms_per_mission %.4g\nsoak_%s_last_ms_per_mission %.4g\n", phase,
                1000.0 * first.wallSeconds / first.runs, phase, 1000.0 * last.wallSeconds / last.runs);
}

}  // namespace

int main(int argc, char** argv) {
  const int missions = intFlag(argc, argv, "missions", 300);
  const int trips = intFlag(argc, argv, "trips", 200);
  eng::log::addSink([](eng::LogLevel, const std::string&) {});

  const auto dir = std::filesystem::temp_directory_path() / ("monster-arena-soak-" + std::to_string(::getpid()));
  app::Options options;
  options.headless = true;
  options.autoplay = true;
  options.dataDir = dir;
  int won = 0;
  Window mFirst, mLast, tFirst, tLast;
  const int kinds = static_cast<int>(content::loadArenaContent().arena.missions.size());
  const int kWindow = std::min(kRounds * kinds, missions / 2);
  {
    app::Session session(options, nullptr);
    eng::Engine& e = session.engine();
    session.loadStartScene();
    e.runFrames(30, kFrame);
    auto gc = [&]() -> GamePlayController* { return e.findObjectOfType<GamePlayController>(); };
    auto toMenu = [&] {
      gc()->OnClickMainMenu();
      e.runFrames(30, kFrame);
    };

    const auto start = Clock::now();
    for (int i = 0; i < missions; ++i) {
      Window* w = i < kWindow ? &mFirst : (i >= missions - kWindow ? &mLast : nullptr);
      if (w && (i == 0 || i == missions - kWindow)) resetPeakRss();
      session.prefs().setInt(progress::MS, i % kinds);
      session.prefs().setInt(progress::VS, i % progress::kVehicleCount);
      const auto t0 = Clock::now();
      e.loadScene(GamePlayController::kArenaScene);
      e.step(kFrame);
      GamePlayController* g = gc();
      if (w) w->arenaObjects += countsOf(e).objects;
      const double from = e.time().time;
      while (g && !g->gameover && e.time().time - from < kOutcomeLimit) {
        e.step(kFrame);
        if (e.frameCount() % 30 == 0) watchFloor(e);
      }
      if (g && g->won()) ++won;
      e.runSeconds(5.2f, kFrame);  // the outcome panel
      const double sim = e.time().time - from;
      if (std::getenv("MA_SOAK_TRACE"))
        std::fprintf(stderr, "soak: mission %d %s, %.1f simulated s, scene %d\n", i, g ? (g->gameover ? "over" : "undecided") : "no controller", sim, e.currentScene());
      toMenu();
      if (w) {
        w->wallSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        w->simSeconds += sim;
        w->peakMib = std::max(w->peakMib, statusMib("VmHWM"));
        ++w->runs;
        w->atMenu = countsOf(e);
      }
    }
    std::fprintf(stderr, "soak: %d missions in %.0f s of CPU time\n", missions,
                 std::chrono::duration<double>(Clock::now() - start).count());

    const int tripWindow = std::min(20, trips / 2);
    for (int i = 0; i < trips; ++i) {
      Window* w = i < tripWindow ? &tFirst : (i >= trips - tripWindow ? &tLast : nullptr);
      if (w && (i == 0 || i == trips - tripWindow)) resetPeakRss();
      const auto t0 = Clock::now();
      session.prefs().setInt(progress::MS, i % kinds);
      e.loadScene(GamePlayController::kArenaScene);
      e.step(kFrame);
      if (w) w->arenaObjects += countsOf(e).objects;
      e.runFrames(59, kFrame);
      watchFloor(e);
      toMenu();
      if (w) {
        w->wallSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        w->peakMib = std::max(w->peakMib, statusMib("VmHWM"));
        ++w->runs;
        w->atMenu = countsOf(e);
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);

  if (missions > 0) report("missions", "ms_per_sim_second", mFirst, mLast, true);
  if (trips > 0) report("trips", "ms_per_trip", tFirst, tLast, false);
  std::printf("soak_falls_through_floor %d\n", g_falls);
  std::printf("soak_missions_won %d of %d\n", won, missions);
  const bool flat = mFirst.atMenu == mLast.atMenu && tFirst.atMenu == tLast.atMenu &&
                    mFirst.arenaObjects == mLast.arenaObjects && tFirst.arenaObjects == tLast.arenaObjects;
  std::printf("soak_objects_flat %s\n", flat ? "yes" : "no");
  return flat && g_falls == 0 ? 0 : 1;
}

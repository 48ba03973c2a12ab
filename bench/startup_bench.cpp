// Start-up: from the window being asked for to the first frame shown, for the
// menu and for the arena (a run started with --scene 1), in a real window
// (offscreen under Xvfb here, Mesa's llvmpipe). Each iteration builds the
// scene, opens the window, draws one frame and shows it, then closes it all.
// The baseline is a bare window: opened, cleared and shown. Prints:
//   startup menu_ms X     (mean; goal 150 on a quiet machine)
//   startup arena_ms X    (goal 200)
//   startup arena_after_menu_ms X worst_ms Y
//                         (from the menu, shown for a second, to the arena: its
//                         first frame, and the slowest of its first 60)
//   ratio startup_menu X  (menu / bare window)
//   ratio startup_arena X (arena / bare window)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/ratio_report.h"
#include "client/client.h"
#include "client/gl.h"
#include "client/window.h"
#include "content/scenes.h"
#include "engine/core/engine.h"
#include "engine/prefs/pref_store.h"
#include "hostbridge/run_setup.h"
#include "progress/progress.h"

namespace {

std::map<std::string, double> g_ms;

double sinceMs(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

void BM_BareWindow(benchmark::State& state) {
  if (!client::displayAvailable()) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    client::WindowConfig wc;
    wc.vsync = false;
    client::Window w(wc);
    client::gl::ClearColor(0.f, 0.f, 0.f, 1.f);
    client::gl::Clear(GL_COLOR_BUFFER_BIT);
    w.swap();
    client::gl::Finish();
    total += sinceMs(t);
  }
  g_ms["bare"] = total / double(state.iterations());
}
BENCHMARK(BM_BareWindow)->Iterations(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// A fresh player's run: saved keys in a folder of their own (mission 8 open).
struct FreshRun {
  eng::PrefStore prefs;
  std::unique_ptr<eng::Engine> engine = std::make_unique<eng::Engine>();
  hostbridge::RunSetup setup;
  static std::filesystem::path emptied(const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    return dir / eng::PrefStore::kFileName;
  }
  explicit FreshRun(const std::filesystem::path& dir) : prefs(emptied(dir)) {
    prefs.setInt(progress::MS, 8);
    engine->setPrefs(&prefs);
  }
  // The desktop's host, the scenes, and the first scene loaded.
  void start(int scene) {
    hostbridge::setUpDesktopRun(*engine, setup);
    content::registerScenes(*engine);
    engine->loadSceneNow(scene);
  }
  ~FreshRun() {
    engine.reset();
    hostbridge::tearDownDesktopRun();
  }
};

void BM_FirstFrame(benchmark::State& state) {
  if (!client::displayAvailable()) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  const int scene = static_cast<int>(state.range(0));
  auto dir = std::filesystem::temp_directory_path() / ("monster-arena-startup-" + std::to_string(::getpid()));
  double total = 0;
  for (auto _ : state) {
    FreshRun run(dir);
    auto t = std::chrono::steady_clock::now();
    run.start(scene);
    client::WindowConfig wc;
    wc.vsync = false;
    client::Client c(*run.engine, wc);
    c.step(1.f / 60.f);
    c.present();
    client::gl::Finish();
    total += sinceMs(t);
  }
  std::filesystem::remove_all(dir);
  g_ms[scene == 0 ? "menu" : "arena"] = total / double(state.iterations());
}
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(1)->Iterations(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The way a player comes: the menu shown for a second, then the arena.
void BM_ArenaAfterMenu(benchmark::State& state) {
  if (!client::displayAvailable()) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  auto dir = std::filesystem::temp_directory_path() / ("monster-arena-startup-" + std::to_string(::getpid()));
  double first = 0, worst = 0;
  for (auto _ : state) {
    FreshRun run(dir);
    run.start(0);
    client::WindowConfig wc;
    wc.vsync = false;
    client::Client c(*run.engine, wc);
    for (int i = 0; i < 60; ++i) {
      c.step(1.f / 60.f);
      c.present();
    }
    client::gl::Finish();
    run.engine->loadSceneNow(1);
    double slowest = 0;
    for (int i = 0; i < 60; ++i) {
      auto t = std::chrono::steady_clock::now();
      c.step(1.f / 60.f);
      c.present();
      client::gl::Finish();
      double ms = sinceMs(t);
      if (i == 0) first += ms;
      slowest = std::max(slowest, ms);
    }
    worst += slowest;
  }
  std::filesystem::remove_all(dir);
  g_ms["after_menu"] = first / double(state.iterations());
  g_ms["after_menu_worst"] = worst / double(state.iterations());
}
BENCHMARK(BM_ArenaAfterMenu)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReport report;
  if (!bench::runBenchmarks(argc, argv, report)) return 1;
  for (const char* k : {"menu", "arena"})
    if (g_ms.count(k)) std::printf("startup %s_ms %.1f\n", k, g_ms[k]);
  if (g_ms.count("after_menu"))
    std::printf("startup arena_after_menu_ms %.1f worst_ms %.1f\n", g_ms["after_menu"], g_ms["after_menu_worst"]);
  report.ratio("startup_menu", "BM_FirstFrame/0/iterations:8/real_time", "BM_BareWindow/iterations:8/real_time");
  report.ratio("startup_arena", "BM_FirstFrame/1/iterations:8/real_time", "BM_BareWindow/iterations:8/real_time");
  return 0;
}

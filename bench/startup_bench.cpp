// Start-up: from the window being asked for to the first frame shown, for the
// menu and for the arena (a run started with --scene 1), in a real window
// (offscreen under Xvfb here, Mesa's llvmpipe). Each iteration builds the
// scene, opens the window, draws one frame and shows it, then closes it all.
// The baseline is a bare window: opened, cleared and shown. Prints:
//   startup menu_ms X     (mean; goal 150 on a quiet machine)
//   startup arena_ms X    (goal 200)
//   ratio startup_menu X  (menu / bare window)
//   ratio startup_arena X (arena / bare window)
#include <benchmark/benchmark.h>

#include <unistd.h>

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

void BM_FirstFrame(benchmark::State& state) {
  if (!client::displayAvailable()) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  const int scene = static_cast<int>(state.range(0));
  auto dir = std::filesystem::temp_directory_path() / ("monster-arena-startup-" + std::to_string(::getpid()));
  double total = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    eng::PrefStore prefs(dir / eng::PrefStore::kFileName);
    prefs.setInt(progress::MS, 8);
    auto engine = std::make_unique<eng::Engine>();
    engine->setPrefs(&prefs);
    hostbridge::RunSetup setup;
    auto t = std::chrono::steady_clock::now();
    hostbridge::setUpDesktopRun(*engine, setup);
    content::registerScenes(*engine);
    engine->loadSceneNow(scene);
    {
      client::WindowConfig wc;
      wc.vsync = false;
      client::Client c(*engine, wc);
      c.step(1.f / 60.f);
      c.present();
      client::gl::Finish();
      total += sinceMs(t);
    }
    engine.reset();
    hostbridge::tearDownDesktopRun();
  }
  std::filesystem::remove_all(dir);
  g_ms[scene == 0 ? "menu" : "arena"] = total / double(state.iterations());
}
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(1)->Iterations(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReport report;
  if (!bench::runBenchmarks(argc, argv, report)) return 1;
  for (const char* k : {"menu", "arena"})
    if (g_ms.count(k)) std::printf("startup %s_ms %.1f\n", k, g_ms[k]);
  report.ratio("startup_menu", "BM_FirstFrame/0/iterations:8/real_time", "BM_BareWindow/iterations:8/real_time");
  report.ratio("startup_arena", "BM_FirstFrame/1/iterations:8/real_time", "BM_BareWindow/iterations:8/real_time");
  return 0;
}

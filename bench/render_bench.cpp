// The look's cost: a six-rival arena in play drawn in a real window (offscreen
// under Xvfb here, Mesa's llvmpipe), one frame per iteration: the simulation
// step and the whole draw (shadow pass, sky, batched meshes, world UI, HUD),
// finished on the GPU. The baseline is the same mission stepped without a
// window. The end prints lines the CI log keeps:
//   render draw_calls N        (per frame, shadow pass and UI included; budget 150)
//   render triangles N
//   render frame_ms X          (mean wall time of a drawn frame)
//   ratio render_frame X       (drawn frame / simulated-only frame)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench/ratio_report.h"
#include "client/client.h"
#include "client/gl.h"
#include "client/renderer.h"
#include "content/arena_scene.h"
#include "engine/core/engine.h"
#include "engine/prefs/pref_store.h"
#include "engine/vehicle/ai_driver.h"
#include "gameplay/EnemyCollision.h"
#include "gameplay/GamePlayController.h"
#include "progress/progress.h"

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kMission = 8;  // six rivals

struct Mission {
  std::filesystem::path dir;
  std::unique_ptr<eng::PrefStore> prefs;
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<client::Client> window;

  explicit Mission(bool drawn) {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() /
          ("monster-arena-render-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    prefs = std::make_unique<eng::PrefStore>(dir / eng::PrefStore::kFileName);
    prefs->setInt(progress::MS, kMission);
    engine = std::make_unique<eng::Engine>();
    engine->setPrefs(prefs.get());
    engine->registerScene(0, "menu stand-in", [](eng::Engine& e) { e.createObject("Menu"); });
    engine->registerScene(1, "arena", content::buildArenaScene);
    engine->loadSceneNow(1);
    engine->step(kFrame);
    auto* gc = engine->findObjectOfType<gameplay::GamePlayController>();
    // Past the tour into play, with everyone kept alive and the player hunting.
    engine->runSeconds(5.f * float(gc->numberofcars + 1) + 0.1f, kFrame);
    gc->SetActiveFalse(gc->objPanal.get());
    gc->cM->Health = 1e9f;
    for (auto* ec : engine->findObjectsOfType<gameplay::EnemyCollision>()) ec->Health = 1e9f;
    gc->playerCarObj->addComponent<eng::AIDriver>()->targetTag = "Enemy";
    engine->runSeconds(3.f, kFrame);
    // The window joins once the mission is under way, so the set-up is not drawn.
    if (drawn) {
      client::WindowConfig wc;
      wc.vsync = false;
      wc.title = "Monster Arena render bench";
      window = std::make_unique<client::Client>(*engine, wc);
    }
  }
  ~Mission() {
    window.reset();
    engine.reset();
    prefs.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

client::FrameStats g_stats;
double g_frameMs = 0.0;

void BM_SimulatedFrame(benchmark::State& state) {
  Mission m(false);
  for (auto _ : state) m.engine->step(kFrame);
}
BENCHMARK(BM_SimulatedFrame)->MinTime(1.0)->Unit(benchmark::kMillisecond);

void BM_DrawnFrame(benchmark::State& state) {
  if (!client::displayAvailable()) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  Mission m(true);
  auto began = std::chrono::steady_clock::now();
  long frames = 0;
  for (auto _ : state) {
    m.window->step(kFrame);
    client::gl::Finish();
    m.window->present();
    ++frames;
  }
  g_frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count() /
              double(std::max(1L, frames));
  g_stats = m.window->renderStats();
  state.counters["draw_calls"] = g_stats.drawCalls;
  state.counters["triangles"] = double(g_stats.triangles);
}
BENCHMARK(BM_DrawnFrame)->MinTime(1.0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReport report;
  if (!bench::runBenchmarks(argc, argv, report)) return 1;
  if (g_stats.drawCalls > 0) {
    std::printf("render draw_calls %d\n", g_stats.drawCalls);
    std::printf("render triangles %lld\n", g_stats.triangles);
    std::printf("render frame_ms %.3f\n", g_frameMs);
  }
  report.ratio("render_frame", "BM_DrawnFrame/min_time:1.000", "BM_SimulatedFrame/min_time:1.000");
  return 0;
}

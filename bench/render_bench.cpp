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

#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/endless_mission.h"
#include "bench/ratio_report.h"
#include "client/client.h"
#include "client/gl.h"
#include "client/renderer.h"
#include "engine/core/engine.h"

namespace {

constexpr float kFrame = bench::kHeadlessFrame;

struct Mission : bench::EndlessMission {
  std::unique_ptr<client::Client> window;

  explicit Mission(bool drawn) : EndlessMission(3.f) {
    // The window joins once the mission is under way, so the set-up is not drawn.
    if (drawn) {
      client::WindowConfig wc;
      wc.vsync = false;
      wc.title = "Monster Arena render bench";
      window = std::make_unique<client::Client>(*engine, wc);
    }
  }
  ~Mission() { window.reset(); }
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

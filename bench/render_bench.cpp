// The look's cost: a six-rival arena in play drawn in a real window (offscreen
// under Xvfb here, Mesa's llvmpipe), one frame per iteration: the simulation
// step and the whole draw (shadow pass, sky, batched meshes, world UI, HUD),
// finished on the GPU. The baseline is the same mission stepped without a
// window, at 1280 x 720, at each graphics quality. The end prints lines the CI log keeps:
//   render draw_calls N        (per frame at high quality, shadow pass and UI included; budget 150)
//   render triangles N
//   render frame_ms X          (mean wall time of a drawn frame at high quality)
//   render LEVEL frame_ms X cpu_ms Y draw_calls N
//                              (the same at low, medium and high; budgets on a quiet machine: 4 ms low,
//                              8 ms high; cpu_ms: the CPU time of all the process's threads a frame)
//   ratio render_frame X       (drawn frame at high quality / simulated-only frame)
//   ratio render_low_high X    (low-quality frame / high-quality frame)
// The reference race game's frame is not measured here (it is not installed by
// the project's scripts); the ratios above stand on their own.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>
#include <memory>

#include "bench/endless_mission.h"
#include "bench/ratio_report.h"
#include "client/client.h"
#include "client/gl.h"
#include "client/renderer.h"
#include "engine/core/engine.h"
#include "engine/render/quality.h"

namespace {

constexpr float kFrame = bench::kHeadlessFrame;

struct Mission : bench::EndlessMission {
  std::unique_ptr<client::Client> window;

  explicit Mission(bool drawn, eng::Quality q = eng::Quality::High) : EndlessMission(3.f) {
    prefs->setInt(eng::kQualityKey, static_cast<int>(q));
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

struct Drawn {
  client::FrameStats stats;
  double frameMs = 0.0;
  double cpuMs = 0.0;  // every thread's CPU time (the GL driver's too) a frame: steadier than wall time on a busy machine
};

double processCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}
std::map<int, Drawn> g_drawn;  // by quality

void BM_SimulatedFrame(benchmark::State& state) {
  Mission m(false);
  for (auto _ : state) m.engine->step(kFrame);
}
BENCHMARK(BM_SimulatedFrame)->MinTime(1.0)->Unit(benchmark::kMillisecond);

// With MA_BENCH_SHOTS=DIR, the last warm-up frame (the same one every run) is
// saved as DIR/render-LEVEL.png, to compare pictures before and after a change.
void saveShot(const client::Client& c, int64_t quality) {
  static const char* const kNames[] = {"auto", "low", "medium", "high"};
  if (const char* dir = std::getenv("MA_BENCH_SHOTS"); dir && *dir)
    client::savePixels(c.readPixels(), std::string(dir) + "/render-" + kNames[quality & 3] + ".png");
}

void BM_DrawnFrame(benchmark::State& state) {
  if (!client::displayAvailable()) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  Mission m(true, static_cast<eng::Quality>(state.range(0)));
  // Programs and textures are made on the first frames: not part of a frame's cost.
  for (int i = 0; i < 5; ++i) {
    m.window->step(kFrame);
    if (i == 4) saveShot(*m.window, state.range(0));
    m.window->present();
  }
  auto began = std::chrono::steady_clock::now();
  const double cpuBegan = processCpuMs();
  long frames = 0;
  for (auto _ : state) {
    m.window->step(kFrame);
    client::gl::Finish();
    m.window->present();
    ++frames;
  }
  Drawn& d = g_drawn[int(state.range(0))];
  d.frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count() /
              double(std::max(1L, frames));
  d.cpuMs = (processCpuMs() - cpuBegan) / double(std::max(1L, frames));
  d.stats = m.window->renderStats();
  state.counters["draw_calls"] = d.stats.drawCalls;
  state.counters["triangles"] = double(d.stats.triangles);
}
BENCHMARK(BM_DrawnFrame)->Arg(int(eng::Quality::High))->Arg(int(eng::Quality::Medium))->Arg(int(eng::Quality::Low))
    ->MinTime(1.0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReport report;
  if (!bench::runBenchmarks(argc, argv, report)) return 1;
  static const char* const kNames[] = {"auto", "low", "medium", "high"};
  if (auto high = g_drawn.find(int(eng::Quality::High)); high != g_drawn.end()) {
    std::printf("render draw_calls %d\n", high->second.stats.drawCalls);
    std::printf("render triangles %lld\n", high->second.stats.triangles);
    std::printf("render frame_ms %.3f\n", high->second.frameMs);
  }
  for (auto& [q, d] : g_drawn)
    std::printf("render %s frame_ms %.3f cpu_ms %.3f draw_calls %d\n", kNames[q], d.frameMs, d.cpuMs, d.stats.drawCalls);
  report.ratio("render_frame", "BM_DrawnFrame/3/min_time:1.000/real_time", "BM_SimulatedFrame/min_time:1.000");
  report.ratio("render_low_high", "BM_DrawnFrame/1/min_time:1.000/real_time", "BM_DrawnFrame/3/min_time:1.000/real_time");
  return 0;
}

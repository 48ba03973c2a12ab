// A six-opponent mission played headless. Two measures of the same run:
//   - the whole engine frame (behaviours, trucks, drivers, physics layer, UI),
//     as simulated seconds per wall-clock second;
//   - the physics library's own work inside those very frames: the trucks'
//     raycast-vehicle updates and the dynamics steps (collision detection,
//     solver, integration, from the library's pre-tick to its post-tick
//     callback), so both sides see exactly the same world states.
// The end prints
//   ratio arena_frame VALUE   (whole frames / library steps, same simulated time)
//   arena_sim_seconds_per_wall_second VALUE
// The mission is kept going: every truck's health is raised out of reach and the
// player's truck gets a computer driver that hunts the opponents, so rams,
// contacts and recoveries go on for as long as the benchmark runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/endless_mission.h"
#include "engine/core/engine.h"
#include "engine/physics/library_timer.h"

namespace {

constexpr float kFrame = bench::kHeadlessFrame;

// Five seconds into the thick of it before the benchmark takes over.
struct Mission : bench::EndlessMission {
  Mission() : EndlessMission(5.f) {}
};

using Clock = std::chrono::steady_clock;

// Totals of the last (longest) run, for the ratio printed at the end.
double g_frameSeconds = 0.0, g_librarySeconds = 0.0, g_simulated = 0.0;

void BM_ArenaFrame(benchmark::State& state) {
  Mission m;
  eng::PhysicsLibraryTimer lib(*m.engine);
  double simStart = m.engine->time().time;
  auto began = Clock::now();
  for (auto _ : state) m.engine->step(kFrame);
  g_frameSeconds = std::chrono::duration<double>(Clock::now() - began).count();
  g_librarySeconds = lib.seconds();
  g_simulated = m.engine->time().time - simStart;
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(g_simulated, benchmark::Counter::kIsRate);
  state.counters["library_share"] = g_frameSeconds > 0 ? g_librarySeconds / g_frameSeconds : 0.0;
}
BENCHMARK(BM_ArenaFrame)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_librarySeconds > 0 && g_frameSeconds > 0) {
    std::printf("ratio arena_frame %.4g\n", g_frameSeconds / g_librarySeconds);
    std::printf("arena_sim_seconds_per_wall_second %.4g\n", g_simulated / g_frameSeconds);
  }
  return 0;
}

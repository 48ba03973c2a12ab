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
#include "engine/physics/physics_internal.h"  // the library world, for its step callbacks

namespace {

constexpr float kFrame = bench::kHeadlessFrame;

// Five seconds into the thick of it before the benchmark takes over.
struct Mission : bench::EndlessMission {
  Mission() : EndlessMission(5.f) {}
};

using Clock = std::chrono::steady_clock;

struct LibraryClock {
  Clock::time_point began;
  double seconds = 0.0;
  static void pre(btDynamicsWorld* w, btScalar) { static_cast<LibraryClock*>(w->getWorldUserInfo())->began = Clock::now(); }
  static void post(btDynamicsWorld* w, btScalar) {
    auto* c = static_cast<LibraryClock*>(w->getWorldUserInfo());
    c->seconds += std::chrono::duration<double>(Clock::now() - c->began).count();
  }
};

// Stands in for a truck's vehicle action for the length of the run and times it.
struct TimedAction : btActionInterface {
  btActionInterface* inner = nullptr;
  LibraryClock* clock = nullptr;
  void updateAction(btCollisionWorld* w, btScalar dt) override {
    auto t0 = Clock::now();
    inner->updateAction(w, dt);
    clock->seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  void debugDraw(btIDebugDraw* d) override { inner->debugDraw(d); }
};

// Times every library call of the world until destroyed, then puts it back as it was.
class LibraryTiming {
 public:
  explicit LibraryTiming(eng::Engine& e) : w_(eng::PhysicsWorld::of(e).impl()) {
    w_.world.setInternalTickCallback(&LibraryClock::pre, &clock, true);
    w_.world.setInternalTickCallback(&LibraryClock::post, &clock, false);
    for (auto& b : w_.bodies)
      for (auto& link : b->actions) {
        auto t = std::make_unique<TimedAction>();
        t->inner = link.action;
        t->clock = &clock;
        link.action = t.get();
        wrapped_.push_back(std::move(t));
      }
  }
  ~LibraryTiming() {
    w_.world.setInternalTickCallback(nullptr, nullptr, true);
    w_.world.setInternalTickCallback(nullptr, nullptr, false);
    for (auto& b : w_.bodies)
      for (auto& link : b->actions)
        for (auto& t : wrapped_)
          if (link.action == t.get()) link.action = t->inner;
  }
  LibraryClock clock;

 private:
  eng::physics_detail::WorldImpl& w_;
  std::vector<std::unique_ptr<TimedAction>> wrapped_;
};

// Totals of the last (longest) run, for the ratio printed at the end.
double g_frameSeconds = 0.0, g_librarySeconds = 0.0, g_simulated = 0.0;

void BM_ArenaFrame(benchmark::State& state) {
  Mission m;
  LibraryTiming lib(*m.engine);
  double simStart = m.engine->time().time;
  auto began = Clock::now();
  for (auto _ : state) m.engine->step(kFrame);
  g_frameSeconds = std::chrono::duration<double>(Clock::now() - began).count();
  g_librarySeconds = lib.clock.seconds;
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

// Frame dispatch against a plain loop of virtual calls over the same objects,
// delayed calls and routine resumptions per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

struct Counter : eng::Behaviour {
  long n = 0;
  void update() override { benchmark::DoNotOptimize(++n); }
};

struct Idle : eng::Behaviour {};

struct Pinger : eng::Behaviour {
  long fired = 0;
  void Ping() { ++fired; }
  void publish(eng::Publisher& p) override { p.handler("Ping", this, &Pinger::Ping); }
};

struct Waiter : eng::Behaviour {
  long resumed = 0;
  eng::Routine Loop() {
    for (;;) {
      co_await eng::nextFrame();
      ++resumed;
    }
  }
  void start() override { startRoutine(Loop()); }
};


// One engine frame with N updating behaviours (and as many idle ones, which must cost nothing).
void BM_EngineFrame(benchmark::State& state) {
  eng::Engine e;
  e.time().fixedDeltaTime = 1000.f;  // no fixed steps: measure update dispatch
  std::vector<Counter*> cs;
  for (int i = 0; i < state.range(0); ++i) {
    auto* o = e.createObject("o");
    cs.push_back(o->addComponent<Counter>());
    o->addComponent<Idle>();
  }
  e.step();
  for (auto _ : state) e.step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The baseline: a plain loop of virtual calls over the same behaviours.
void BM_PlainVirtualLoop(benchmark::State& state) {
  eng::Engine e;
  std::vector<eng::Behaviour*> bs;
  for (int i = 0; i < state.range(0); ++i) {
    auto* o = e.createObject("o");
    bs.push_back(o->addComponent<Counter>());
  }
  e.step();
  for (auto _ : state)
    for (auto* b : bs) b->update();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DelayedCalls(benchmark::State& state) {
  eng::log::MemorySink quiet;
  eng::Engine e;
  auto* p = e.createObject("p")->addComponent<Pinger>();
  e.step();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) p->invoke("Ping", 0.f);
    e.step();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_RoutineResumes(benchmark::State& state) {
  eng::Engine e;
  for (int i = 0; i < 1000; ++i) e.createObject("w")->addComponent<Waiter>();
  e.step();
  for (auto _ : state) e.step();
  state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(BM_EngineFrame)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlainVirtualLoop)->Arg(1000)->Arg(10000);
BENCHMARK(BM_DelayedCalls);
BENCHMARK(BM_RoutineResumes);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReport report;
  if (!bench::runBenchmarks(argc, argv, report)) return 1;
  report.ratio("dispatch_1k", "BM_EngineFrame/1000", "BM_PlainVirtualLoop/1000");
  report.ratio("dispatch_10k", "BM_EngineFrame/10000", "BM_PlainVirtualLoop/10000");
  return 0;
}

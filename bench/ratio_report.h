#pragma once
// Runs the registered benchmarks with the usual console output, keeps each one's
// time per iteration, and prints "ratio NAME VALUE" lines against a baseline
// measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReport : public benchmark::ConsoleReporter {
 public:
  // No colours: the ratio lines must stay plain for whoever parses them.
  RatioReport() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
        perIteration_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Names as the benchmark library prints them ("BM_EngineFrame/1000").
  void ratio(const char* name, const std::string& measured, const std::string& baseline) {
    auto m = perIteration_.find(measured), b = perIteration_.find(baseline);
    if (m != perIteration_.end() && b != perIteration_.end() && b->second > 0)
      std::printf("ratio %s %.4g\n", name, m->second / b->second);
  }
  // One benchmark's time per iteration, in its own time unit; 0 when it did not run.
  double perIteration(const std::string& name) const {
    auto it = perIteration_.find(name);
    return it == perIteration_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> perIteration_;
};

// Initialise, run everything the command line selects, shut down; false on bad arguments.
inline bool runBenchmarks(int& argc, char** argv, RatioReport& report) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&report);
  benchmark::Shutdown();
  return true;
}

}  // namespace bench

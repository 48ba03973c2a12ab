// Cost of saving the preference store, against writing the same bytes with a plain
// ofstream and a rename. Prints "ratio prefs_persist X" (and prefs_flush) at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "engine/prefs/pref_store.h"
#include "progress/progress.h"

namespace {
namespace fs = std::filesystem;

// The folder is made once, on the first call, and the static keeps its path, so every benchmark
// shares it until main removes it.
fs::path benchFolder() {
  static fs::path folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ma-prefs-bench-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) std::abort();
    return fs::path(buf.data());
  }();
  return folder;
}

// A store holding what a played game holds: the defaults, some coins, a request.
eng::PrefStore gameStore(const fs::path& file) {
  // The library may call a benchmark function several times while settling its iteration count, so
  // a file from an earlier call can be here.
  fs::remove(file);
  eng::PrefStore store(file);
  progress::applyFirstRunDefaults(store);
  store.setInt(progress::PlayerCoins, 12345);
  store.setInt(progress::Next, 1);
  store.flush();
  return store;
}

void BM_PlainWriteAndRename(benchmark::State& state) {
  const fs::path file = benchFolder() / "plain.txt";
  const fs::path temp = benchFolder() / "plain.txt.tmp";
  // The very bytes the store writes for the same state.
  eng::PrefStore store = gameStore(benchFolder() / "source.txt");
  std::string bytes;
  {
    // Works only because gameStore has already flushed the store to disk.
    std::ifstream in(store.path(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (auto _ : state) {
    {
      // The inner scope closes the stream, so its buffered bytes are written out before the
      // rename.
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    std::rename(temp.c_str(), file.c_str());
  }
}
BENCHMARK(BM_PlainWriteAndRename);

void BM_PrefsSetAndPersist(benchmark::State& state) {
  eng::PrefStore store = gameStore(benchFolder() / "persist.txt");
  int32_t coins = 0;
  for (auto _ : state) {
    // Runs 10000, 10001 up to 19999 and round again: each value differs from the one before, and
    // stays five digits long like the baseline's 12345.
    store.setInt(progress::PlayerCoins, 10000 + (coins++ % 10000));
    // RatioReport keeps no time from a run marked as failed.
    if (!store.persistIfDirty()) state.SkipWithError("persist failed");
  }
}
BENCHMARK(BM_PrefsSetAndPersist);

void BM_PrefsPersistClean(benchmark::State& state) {
  eng::PrefStore store = gameStore(benchFolder() / "clean.txt");
  // Nothing is set after gameStore's flush, so this times the call with no new change to save.
  for (auto _ : state) benchmark::DoNotOptimize(store.persistIfDirty());
}
BENCHMARK(BM_PrefsPersistClean);

void BM_PrefsSetAndFlush(benchmark::State& state) {
  eng::PrefStore store = gameStore(benchFolder() / "flush.txt");
  int32_t coins = 0;
  for (auto _ : state) {
    store.setInt(progress::PlayerCoins, 10000 + (coins++ % 10000));
    if (!store.flush()) state.SkipWithError("flush failed");
  }
}
BENCHMARK(BM_PrefsSetAndFlush);

}  // namespace

int main(int argc, char** argv) {
  bench::RatioReport report;
  if (!bench::runBenchmarks(argc, argv, report)) return 1;
  // Prints nothing if a command-line filter left out either benchmark.
  report.ratio("prefs_persist", "BM_PrefsSetAndPersist", "BM_PlainWriteAndRename");
  report.ratio("prefs_flush", "BM_PrefsSetAndFlush", "BM_PlainWriteAndRename");
  report.ratio("prefs_persist_clean", "BM_PrefsPersistClean", "BM_PlainWriteAndRename");
  std::error_code ec;
  // If no benchmark used the folder, this call creates it and then removes it; the error code
  // keeps a failed removal from throwing.
  fs::remove_all(benchFolder(), ec);
  return 0;
}

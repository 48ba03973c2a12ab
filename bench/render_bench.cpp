// The look's cost: a six-rival arena in play drawn in a real window (offscreen
// under Xvfb here, Mesa's llvmpipe), one frame per iteration: the simulation
// step and the whole draw (shadow pass, sky, batched meshes, world UI, HUD),
// finished on the GPU. The baseline is the same mission stepped without a
// window, at 1280 x 720, at each graphics quality. The end prints lines the CI log keeps:
//   render draw_calls N        (per frame at high quality, shadow pass and UI included; budget 150)
//   render triangles N
//   render frame_ms X          (wall time of a drawn frame at high quality)
//   render LEVEL frame_ms X cpu_ms Y main_ms Z draw_calls N ui_pixels P
//                              (the same at low, medium and high; budgets on a quiet machine: 4 ms low,
//                              8 ms high; cpu_ms: the CPU time of all the process's threads a frame;
//                              main_ms: the calling thread's alone, which the driver's threads wait on;
//                              ui_pixels: the area the UI's triangles cover, overdraw counted)
//   render low PART frame_ms X cpu_ms Y draw_calls N
//                              (the low frame's parts: empty = the clear and the present alone,
//                              ui_only, world_only)
//   ratio render_frame X       (drawn frame at high quality / simulated-only frame)
//   ratio render_low_high X    (low-quality frame / high-quality frame)
// Each drawn case runs in five rounds, shuffled among the other cases' rounds,
// and every figure is the median of its rounds: a burst of load on a shared
// machine then spoils one round, not the figure.
// Where SuperTuxKart is installed (on PATH or in /usr/games; the project's
// scripts do not install it), its own profile mode races seven karts in the
// same window size under the same display, and the end adds
//   render reference_ms X      (its mean frame, from the frame rate its log reports)
//   ratio render_reference X   (our high-quality frame / its frame)
// else one line says why there is no reference; the ratios above stand alone.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>
#include <cstdio>
#include <algorithm>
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
  double mainMs = 0.0;  // the calling thread's: the game, the driver's vertex work and binning, the present
};

double cpuMsOf(int who) {
  rusage u{};
  getrusage(who, &u);
  return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}
double processCpuMs() { return cpuMsOf(RUSAGE_SELF); }
double threadCpuMs() { return cpuMsOf(RUSAGE_THREAD); }
std::map<int, std::vector<Drawn>> g_drawn;  // by quality, a round each

constexpr int kRounds = 5;

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The median of the rounds, figure by figure; counts from the middle round by frame time.
Drawn medianOf(const std::vector<Drawn>& rounds) {
  Drawn m;
  if (rounds.empty()) return m;
  std::vector<double> frame, cpu, main;
  for (const auto& r : rounds) {
    frame.push_back(r.frameMs);
    cpu.push_back(r.cpuMs);
    main.push_back(r.mainMs);
  }
  m.frameMs = median(frame);
  m.cpuMs = median(cpu);
  m.mainMs = median(main);
  std::vector<const Drawn*> byFrame;
  for (const auto& r : rounds) byFrame.push_back(&r);
  std::sort(byFrame.begin(), byFrame.end(), [](auto* a, auto* b) { return a->frameMs < b->frameMs; });
  m.stats = byFrame[byFrame.size() / 2]->stats;
  return m;
}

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

// Draws the mission's frames for the benchmark's iterations and keeps what they cost.
void timeFrames(benchmark::State& state, Mission& m, Drawn& d, bool shot) {
  // Programs and textures are made on the first frames: not part of a frame's cost.
  for (int i = 0; i < 5; ++i) {
    m.window->step(kFrame);
    if (i == 4 && shot) saveShot(*m.window, state.range(0));
    m.window->present();
  }
  auto began = std::chrono::steady_clock::now();
  const double cpuBegan = processCpuMs(), mainBegan = threadCpuMs();
  long frames = 0;
  for (auto _ : state) {
    m.window->step(kFrame);
    client::gl::Finish();
    m.window->present();
    ++frames;
  }
  d.frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count() /
              double(std::max(1L, frames));
  d.cpuMs = (processCpuMs() - cpuBegan) / double(std::max(1L, frames));
  d.mainMs = (threadCpuMs() - mainBegan) / double(std::max(1L, frames));
  d.stats = m.window->renderStats();
  state.counters["draw_calls"] = d.stats.drawCalls;
  state.counters["triangles"] = double(d.stats.triangles);
}

void BM_DrawnFrame(benchmark::State& state) {
  if (!client::displayAvailable()) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  Mission m(true, static_cast<eng::Quality>(state.range(0)));
  auto& rounds = g_drawn[int(state.range(0))];
  timeFrames(state, m, rounds.emplace_back(), rounds.size() == 1);
}
BENCHMARK(BM_DrawnFrame)->Arg(int(eng::Quality::High))->Arg(int(eng::Quality::Medium))->Arg(int(eng::Quality::Low))
    ->MinTime(0.3)->Repetitions(kRounds)->UseRealTime()->Unit(benchmark::kMillisecond);

// The low frame taken apart: nothing but the clear and the present, the UI
// alone, the world alone (the same mission, the same frames).
const char* const kParts[] = {"empty", "ui_only", "world_only"};
std::map<int, std::vector<Drawn>> g_parts;

void BM_FramePart(benchmark::State& state) {
  if (!client::displayAvailable()) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  Mission m(true, eng::Quality::Low);
  const int part = int(state.range(0));
  m.window->setDrawParts({part == 2, part == 1});
  timeFrames(state, m, g_parts[part].emplace_back(), false);
}
BENCHMARK(BM_FramePart)->Arg(0)->Arg(1)->Arg(2)->MinTime(0.3)->Repetitions(kRounds)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The reference game's executable, if installed.
std::optional<std::string> referenceGame() {
  std::vector<std::string> dirs;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream ss(path);
    for (std::string d; std::getline(ss, d, ':');)
      if (!d.empty()) dirs.push_back(d);
  }
  dirs.push_back("/usr/games");
  for (const auto& d : dirs) {
    std::string exe = d + "/supertuxkart";
    if (::access(exe.c_str(), X_OK) == 0) return exe;
  }
  return std::nullopt;
}

// Runs its profile race (a fixed argument list, no shell) with its settings
// kept in a folder of its own, at most five minutes; the mean frame in ms, or
// nothing when it did not report a frame rate.
std::optional<double> referenceFrameMs(const std::string& exe) {
  namespace fs = std::filesystem;
  fs::path home = fs::temp_directory_path() / ("monster-arena-reference-" + std::to_string(::getpid()));
  fs::create_directories(home);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    if (kv.rfind("HOME=", 0) && kv.rfind("XDG_CONFIG_HOME=", 0) && kv.rfind("XDG_CACHE_HOME=", 0) &&
        kv.rfind("XDG_DATA_HOME=", 0))
      env.push_back(kv);
  }
  for (const char* k : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
    env.push_back(std::string(k) + "=" + (home / k).string());
  std::vector<std::string> args = {"timeout", "300", exe, "--profile-time=20", "--track=lighthouse", "--numkarts=7",
                                   "-R", "--screensize=1280x720", "-w", "--no-console-log"};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  const std::string out = (home / "stdout.txt").string();
  posix_spawn_file_actions_addopen(&io, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&io, 1, 2);
  pid_t pid = 0;
  std::optional<double> ms;
  if (posix_spawnp(&pid, "timeout", &io, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Its log (and what it printed) names the frame rate of the profile run.
    const std::regex fps(R"(FPS[^0-9]*([0-9]+(\.[0-9]+)?))", std::regex::icase);
    std::error_code ec;
    for (const auto& f : fs::recursive_directory_iterator(home, ec)) {
      if (!f.is_regular_file() || (f.path().extension() != ".log" && f.path().extension() != ".txt")) continue;
      std::ifstream in(f.path());
      for (std::string line; std::getline(in, line);)
        if (std::smatch m; std::regex_search(line, m, fps) && std::stod(m[1]) > 0.0) ms = 1000.0 / std::stod(m[1]);
    }
  }
  posix_spawn_file_actions_destroy(&io);
  std::error_code ec;
  fs::remove_all(home, ec);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  // The rounds of the drawn cases are shuffled among each other, and the log shows their aggregates,
  // unless the command line says otherwise.
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char aggregates[] = "--benchmark_display_aggregates_only=true";
  args.insert(args.begin() + 1, {interleave, aggregates});
  int n = int(args.size());
  args.push_back(nullptr);
  bench::RatioReport report;
  if (!bench::runBenchmarks(n, args.data(), report)) return 1;
  static const char* const kNames[] = {"auto", "low", "medium", "high"};
  std::map<int, Drawn> drawn, parts;
  for (auto& [q, rounds] : g_drawn) drawn[q] = medianOf(rounds);
  for (auto& [p, rounds] : g_parts) parts[p] = medianOf(rounds);
  if (auto high = drawn.find(int(eng::Quality::High)); high != drawn.end()) {
    std::printf("render draw_calls %d\n", high->second.stats.drawCalls);
    std::printf("render triangles %lld\n", high->second.stats.triangles);
    std::printf("render frame_ms %.3f\n", high->second.frameMs);
  }
  for (auto& [q, d] : drawn)
    std::printf("render %s frame_ms %.3f cpu_ms %.3f main_ms %.3f draw_calls %d ui_pixels %.0f\n", kNames[q], d.frameMs,
                d.cpuMs, d.mainMs, d.stats.drawCalls, d.stats.uiPixels);
  for (auto& [part, d] : parts)
    std::printf("render low %s frame_ms %.3f cpu_ms %.3f draw_calls %d\n", kParts[part], d.frameMs, d.cpuMs,
                d.stats.drawCalls);
  auto ratio = [](const char* name, double measured, double baseline) {
    if (measured > 0 && baseline > 0) std::printf("ratio %s %.4g\n", name, measured / baseline);
  };
  const double simulatedMs = report.perIteration("BM_SimulatedFrame/min_time:1.000");  // in ms, its unit
  if (drawn.count(3)) ratio("render_frame", drawn[3].frameMs, simulatedMs);
  if (drawn.count(1) && drawn.count(3)) ratio("render_low_high", drawn[1].frameMs, drawn[3].frameMs);
  auto high = drawn.find(int(eng::Quality::High));
  if (high == drawn.end() || !client::displayAvailable()) return 0;
  if (auto exe = referenceGame()) {
    if (auto theirs = referenceFrameMs(*exe)) {
      std::printf("render reference_ms %.3f\n", *theirs);
      std::printf("ratio render_reference %.3f\n", high->second.frameMs / *theirs);
    } else {
      std::printf("render reference none (%s reported no frame rate)\n", exe->c_str());
    }
  } else {
    std::printf("render reference none (supertuxkart is not installed)\n");
  }
  return 0;
}

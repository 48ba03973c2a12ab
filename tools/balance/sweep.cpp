/*
 * Plays missions in forked worker processes and turns the outcomes into statistics, target
 * findings and printable reports. sweep() lists the bot runs first and the passive runs after
 * them; playAll() sorts that list by mission clock and hands it to inWorkers(), whose children
 * call playOne() on a fresh engine and copy each plain result into shared memory. Results come
 * back under the index of their order, so orders[i] and res[i] describe the same run, and the
 * split between bot and passive runs rests on that. The check functions and the table, CSV and SVG
 * writers only read the finished Report, where a mission and truck pair may have no cell.
 */
#include "tools/balance/sweep.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <type_traits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "content/arena_scene.h"
#include "content/progression.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "gameplay/Autoplay.h"
#include "gameplay/CollisionManager.h"
#include "gameplay/GamePlayController.h"
#include "gameplay/ram_damage.h"
#include "progress/progress.h"
#include "tools/balance/stats.h"

namespace balance {

namespace {

// Each step advances the game by this fixed amount and not by measured time, so 60 steps make one
// game second however fast the machine is.
constexpr float kFrame = 1.f / 60.f;  // a headless frame

using gameplay::GamePlayController;

// `f` must hold exactly one conversion, and one that takes a double. The result is cut at 63
// characters; fmt("%.0f", 42.4) gives "42".
std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

}  // namespace

// Steps one arena from loading to its outcome, watching the controller and the collision manager
// from outside. The autoplay settings belong to the whole program, so two runs must not overlap in
// one process; inWorkers() gives parallel runs a process each.
RunResult playOne(const RunOrder& order, const content::ArenaContent& content, float cutOffFactor) {
  static int n = 0;
  // Forked workers inherit the same value of `n`, so the process id keeps their folders apart,
  // while `n` separates the runs within one worker.
  auto dir = std::filesystem::temp_directory_path() /
             ("monster-arena-balance-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  RunResult res;
  {
    // Declared before the engine and so destroyed after it, because the engine is given a pointer
    // to it. The enclosing block ends both before the folder is removed.
    eng::PrefStore prefs(dir / eng::PrefStore::kFileName);
    // The order's mission and truck reach the game only through these two preferences, so they are
    // written before the scene loads.
    prefs.setInt(progress::MS, order.mission);
    prefs.setInt(progress::VS, order.truck);
    gameplay::setAutoplay(!order.passive);
    gameplay::setAutoplaySkill(order.skill, order.seed);
    eng::Engine engine;
    engine.setPrefs(&prefs);
    engine.registerScene(0, "menu stand-in", [](eng::Engine& e) { e.createObject("Menu"); });
    engine.registerScene(1, "arena", [&content](eng::Engine& e) { content::buildArenaSceneFrom(e, content); });
    engine.time().timeScale = 1.f;
    engine.loadSceneNow(1);
    // One frame runs before the controller is looked up. If it or its collision manager is
    // missing, the exception ends this worker and the sweep fails.
    engine.step(kFrame);
    auto* gc = engine.findObjectOfType<GamePlayController>();
    if (!gc || !gc->cM) throw std::runtime_error("the arena did not set up");
    gameplay::CollisionManager* cm = gc->cM.get();
    res.healthStart = cm->Health;

    // The intro, then the briefing: the bot closes it itself, the passive player is helped.
    for (int guard = 0; !gc->gameStarted && !gc->gameover; ++guard) {
      // 7200 frames are two minutes of game time. The limit turns a briefing that never opens into
      // an error instead of a worker that loops forever.
      if (guard > 60 * 120) throw std::runtime_error("the briefing never opened");
      engine.step(kFrame);
      if (order.passive && gc->objPanal->activeInHierarchy()) gc->SetActiveFalse(gc->objPanal.get());
    }
    // Time is counted from here, so the intro does not use up the limit. A 100 s mission with a
    // factor of 1.5 is cut off at 150 s.
    const double from = engine.time().time;
    const double limit = gc->gameTime * cutOffFactor;
    float lastRelax = cm->relaxtime;
    float lastHealth = cm->Health;
    while (!gc->gameover && engine.time().time - from < limit) {
      engine.step(kFrame);
      // A damaging ram restarts the cool-down; the player's loss tells who was faster.
      if (cm->relaxtime > lastRelax) {
        // This is an exact comparison of floats, so health and the loss need values whose
        // difference is exact, such as whole numbers. Any other difference counts as a ram taken.
        if (lastHealth - cm->Health == gameplay::kFasterTruckLoss)
          ++res.ramsDealt;
        else
          ++res.ramsTaken;
      }
      // Both values are refreshed every frame, so a ram is judged by the change within a single
      // step. A cool-down that is merely running down stays below its last value and counts as
      // nothing.
      lastRelax = cm->relaxtime;
      lastHealth = cm->Health;
    }
    res.seconds = static_cast<float>(engine.time().time - from);
    res.simSeconds = static_cast<float>(engine.time().time);
    res.healthLeft = cm->Health;
    res.kills = GamePlayController::EnemyKilled;
    res.won = gc->won();
    res.lost = gc->lost();
    // The setting is program-wide and would otherwise outlast this run.
    gameplay::setAutoplay(false);
  }
  // With an error code the removal does not throw, so a folder that cannot be deleted does not
  // cost a finished result.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  res.done = true;
  return res;
}

// Children draw positions from one counter, so a child with short items simply takes more of them.
// `work` and all it refers to reach a child as fork's copy of memory, and only the slot bytes come
// back: they must hold no pointers to things the child made. `order` is either empty or has
// `count` entries naming each item once, and `out` needs room for `count` slots.
void inWorkers(size_t count, int jobs, size_t slotBytes, const std::function<void(size_t, char*)>& work,
               const std::vector<size_t>& order, char* out) {
  if (count == 0) return;
  // sysconf returns -1 when it cannot tell, and the lower bound of 1 still leaves one worker.
  if (jobs <= 0) jobs = static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
  // More workers than items would find nothing to take: 3 items on 16 cores start 3 children.
  jobs = std::min<int>(jobs, static_cast<int>(count));

  // One shared block: the next item to take, a done mark and a slot per item.
  struct Shared {
    std::atomic<size_t> next;
  };
  // An atomic that needs a lock may keep it outside the shared block, where each process would
  // have its own and the counter would not be protected.
  static_assert(std::atomic<size_t>::is_always_lock_free);
  // With an 8-byte counter and 10 items, the marks fill bytes 8 to 17 and the slots start at byte
  // 18. Slots therefore have no alignment guarantee and must be written with memcpy, not through a
  // typed pointer.
  const size_t head = sizeof(Shared) + count;  // the done marks follow the counter
  const size_t bytes = head + slotBytes * count;
  // A shared anonymous mapping stays common to parent and children after the fork. It starts
  // zero-filled, which is what makes each done mark begin as "not done".
  void* mem = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) throw std::runtime_error("balance: no shared memory for the results");
  auto* shared = new (mem) Shared{};
  shared->next.store(0);
  char* done = static_cast<char*>(mem) + sizeof(Shared);
  char* slots = static_cast<char*>(mem) + head;

  // Text still in the stdio buffers would be copied into each child and printed again when the
  // child flushes.
  std::fflush(nullptr);
  std::vector<pid_t> workers;
  for (int w = 0; w < jobs; ++w) {
    pid_t pid = ::fork();
    // A failed fork only stops the starting of more workers. Those already running drain the whole
    // counter, so the call fails here only if there are none.
    if (pid < 0) break;
    if (pid == 0) {
      eng::log::addSink([](eng::LogLevel, const std::string&) {});
      int rc = 0;
      try {
        // fetch_add returns the value before the addition, so no two children get the same
        // position. The counter ends above `count`, since each child that finishes normally takes
        // one position too many to learn that it is done.
        for (size_t k; (k = shared->next.fetch_add(1)) < count;) {
          // `k` is the place in the playing order and `i` the item. Slot and mark go by `i`, so
          // the playing order leaves no trace in `out`.
          size_t i = order.empty() ? k : order[k];
          work(i, slots + i * slotBytes);
          // Set only after work() has returned, so an item whose worker threw or crashed stays
          // marked as missing.
          done[i] = 1;
        }
      } catch (const std::exception& e) {
        // The exception must not leave the child, which would then run on in the parent's code.
        // The other workers take the remaining items, but the one held here stays undone.
        std::fprintf(stderr, "balance worker: %s\n", e.what());
        rc = 1;
      }
      // _exit skips the exit handlers and static destructors copied from the parent, and with them
      // the flushing of stdio, so that is done by hand.
      std::fflush(nullptr);
      ::_exit(rc);
    }
    workers.push_back(pid);
  }
  if (workers.empty()) {
    ::munmap(mem, bytes);
    throw std::runtime_error("balance: could not start a worker process");
  }
  bool failed = false;
  for (pid_t pid : workers) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status, so both tests are needed to catch crashes as
    // well as exceptions.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
  }
  // Every child has been waited for by now, so nothing writes to the marks or slots while they are
  // read.
  size_t missing = static_cast<size_t>(std::count(done, done + count, 0));
  std::memcpy(out, slots, slotBytes * count);
  ::munmap(mem, bytes);
  if (failed || missing)
    throw std::runtime_error("balance: " + std::to_string(missing) + " of " + std::to_string(count) +
                             " runs did not finish");
}

// Sorts indices and not the orders themselves, so the returned vector still lines up with
// `orders`.
std::vector<RunResult> playAll(const std::vector<RunOrder>& orders, const content::ArenaContent& content, int jobs,
                               float cutOffFactor) {
  const size_t count = orders.size();
  // Longest first, so that no worker starts a long mission at the very end.
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    // A mission number past the end of the table uses its last entry: with 10 missions, number 14
    // takes the clock of missions[9]. The table must not be empty, because size() - 1 would wrap
    // around.
    return content.arena.missions[std::min<size_t>(orders[a].mission, content.arena.missions.size() - 1)].time >
           content.arena.missions[std::min<size_t>(orders[b].mission, content.arena.missions.size() - 1)].time;
  });
  std::vector<RunResult> out(count);
  // Results cross the process boundary as raw bytes. A string or vector added to RunResult would
  // carry a pointer into the child's memory, and this check stops that at compile time.
  static_assert(std::is_trivially_copyable_v<RunResult>);
  inWorkers(
      count, jobs, sizeof(RunResult),
      [&](size_t i, char* slot) {
        RunResult r = playOne(orders[i], content, cutOffFactor);
        std::memcpy(slot, &r, sizeof r);
      },
      order, reinterpret_cast<char*>(out.data()));
  return out;
}

// Returns null for a pair that was not played, as happens in a progression-only sweep. The pointer
// leads into `cells` and holds only while that vector is unchanged.
const Cell* Report::cell(int mission, int truck) const {
  for (auto& c : cells)
    if (c.mission == mission && c.truck == truck) return &c;
  return nullptr;
}

// Builds the orders, plays them, then sums the bot runs into cells and turns each passive run into
// a row. `missions` and `trucks` should name each value once, because a repeated pair would have
// its means divided a second time.
Report sweep(const SweepOptions& o, const content::ArenaContent& content, const content::GarageTable& garage) {
  std::vector<RunOrder> orders;
  for (int m : o.missions)
    for (int t : o.trucks) {
      // The truck of the day, and the one before it a mission on: the stretches the targets follow.
      const bool ofTheDay = t == content::progressionTruck(m, garage) ||
                            (m > 0 && t == content::progressionTruck(m - 1, garage));
      if (o.progressionOnly && !ofTheDay) continue;
      // With seeds = 5 and progressionSeeds = 40, these trucks get 40 runs and the others 5. A
      // smaller progressionSeeds never lowers the count.
      int seeds = ofTheDay ? std::max(o.seeds, o.progressionSeeds) : o.seeds;
      // Each pair starts from the same seeds, so trucks are compared on equal terms. An offset of
      // 100 with 5 seeds gives 101 to 105.
      for (int s = 1; s <= seeds; ++s) orders.push_back({m, t, o.seedOffset + static_cast<uint32_t>(s), false, o.skill});
    }
  // Marks the border in `orders` and `res`: bot runs lie below this index, passive runs from it
  // on.
  const size_t botRuns = orders.size();
  for (int m : o.missions) {
    std::vector<int> trucks = o.passiveTrucks;
    if (trucks.empty()) trucks.push_back(content::progressionTruck(m, garage));
    // One run per truck with a fixed seed, as the bot that takes the seed is switched off.
    for (int t : trucks) orders.push_back({m, t, 1, true, o.skill});
  }
  std::vector<RunResult> res = playAll(orders, content, o.jobs, o.cutOffFactor);

  Report r;
  r.runs = res.size();
  for (auto& x : res) r.simSeconds += x.simSeconds;
  r.skill = o.skill;
  r.seeds = o.seeds;
  r.progressionSeeds = std::max(o.seeds, o.progressionSeeds);
  r.missions = o.missions;
  r.trucks = o.trucks;
  std::map<std::pair<int, int>, Cell> cells;
  // Runs that reached an outcome are counted apart, because a run that was cut off has no time to
  // an outcome.
  std::map<std::pair<int, int>, int> decided;
  for (size_t i = 0; i < botRuns; ++i) {
    const RunOrder& s = orders[i];
    const RunResult& x = res[i];
    // The first run of a pair creates its zeroed cell. Until the averaging loop below, the mean
    // fields hold plain sums.
    Cell& c = cells[{s.mission, s.truck}];
    c.mission = s.mission;
    c.truck = s.truck;
    ++c.runs;
    c.meanRamsDealt += x.ramsDealt;
    c.meanRamsTaken += x.ramsTaken;
    if (x.won || x.lost) {
      c.meanSeconds += x.seconds;
      ++decided[{s.mission, s.truck}];
    }
    if (x.won) {
      ++c.wins;
      // A win with 60 of 80 health left counts as 75 %. Health below zero counts as 0, so it
      // cannot pull the mean under that.
      double pct = 100.0 * std::max(0.f, x.healthLeft) / x.healthStart;
      c.meanHealthPct += pct;
      c.maxHealthPct = std::max(c.maxHealthPct, pct);
    }
    if (x.lost) ++c.losses;
  }
  // Walking the option lists puts the cells in mission-major order. Each mean has its own divisor:
  // of ten runs with two cut off, the time is averaged over eight and the rams over ten.
  for (int m : o.missions)
    for (int t : o.trucks) {
      // Without this test, operator[] would add an empty cell for a pair that was left out.
      if (!cells.count({m, t})) continue;
      Cell& c = cells[{m, t}];
      int d = decided[{m, t}];
      if (d) c.meanSeconds /= d;
      if (c.wins) c.meanHealthPct /= c.wins;
      if (c.runs) {
        c.meanRamsDealt /= c.runs;
        c.meanRamsTaken /= c.runs;
      }
      r.cells.push_back(c);
    }
  for (size_t k = botRuns; k < orders.size(); ++k) {
    const RunResult& x = res[k];
    int m = orders[k].mission;
    PassiveRow p;
    p.mission = m;
    p.truck = orders[k].truck;
    p.clock = content.arena.missions[std::min<size_t>(m, content.arena.missions.size() - 1)].time;
    p.won = x.won;
    p.lost = x.lost;
    p.seconds = x.seconds;
    p.ramsTaken = x.ramsTaken;
    r.passive.push_back(p);
  }
  // Runs parallel to `missions`: the check and the writers read both with the same index.
  for (int m : o.missions) r.progressionTruck.push_back(content::progressionTruck(m, garage));
  // Moved only now, because the loops above still read both vectors.
  r.orders = std::move(orders);
  r.results = std::move(res);
  return r;
}

// A run may go on past the clock up to the cut-off, so a loss alone is not enough: lost after 95 s
// on a 90 s clock fails, although the text still says "loses".
std::vector<Finding> checkPassiveLoss(const Report& r) {
  std::vector<Finding> out;
  for (auto& p : r.passive) {
    Finding f;
    f.ok = p.lost && p.seconds <= p.clock;
    f.text = "mission " + std::to_string(p.mission) + ", truck " + std::to_string(p.truck) + ": a passive player " +
             (p.lost ? "loses after " + fmt("%.1f", p.seconds) + " s" : std::string(p.won ? "WINS" : "does not lose")) +
             " (clock " + fmt("%.0f", p.clock) + " s)";
    out.push_back(f);
  }
  return out;
}

namespace {
// A rate as evidence: one win and one loss added, so that five wins out of
// five do not count as a certainty.
double smoothed(const Cell& c) { return (c.wins + 1.0) / (c.runs + 2.0); }
// How far apart two measured rates may lie by chance: one standard error of
// their difference. Single runs are replays, compared as they are.
double noise(const Cell& a, const Cell& b) {
  if (a.runs <= 1 && b.runs <= 1) return 0.0;
  // The variance p(1 - p) / n uses the smoothed rate, so it is above zero even for a perfect
  // record. Five wins of five give p = 6/7 and a variance of about 0.024, and two such cells a
  // noise of about 0.22.
  auto var = [](const Cell& c) { return c.runs ? smoothed(c) * (1 - smoothed(c)) / c.runs : 0.0; };
  return std::sqrt(var(a) + var(b));
}
// True when `lower` lies below `higher` by more than chance allows.
bool below(const Cell& lower, const Cell& higher, double z) {
  if (lower.runs <= 1 && higher.runs <= 1) return lower.winRate() < higher.winRate();
  // With 10 wins of 40 against 30 of 40, the smoothed rates are 0.26 and 0.74 and the noise about
  // 0.10. At z = 2.4 the limit is about 0.50, so the drop counts. The tiny last term keeps
  // rounding from turning equal rates into a drop.
  return smoothed(lower) < smoothed(higher) - z * noise(lower, higher) - 1e-9;
}
}  // namespace

std::vector<Finding> checkTruckOrder(const Report& r, const std::vector<int>& missions, double confidence) {
  std::vector<Finding> out;
  for (int m : missions) {
    // Every pair is a chance to fail on noise: the mission's line holds at
    // `confidence` when each of its pairs is judged at 1 - (1 - confidence) / pairs.
    int pairs = 0;
    // Counts the pairs under the same conditions as the judging loop below, and the two must stay
    // alike or the correction is wrong. Only a lower truck number listed earlier forms a pair, so
    // `trucks` should be in ascending order.
    for (size_t j = 0; j < r.trucks.size(); ++j)
      for (size_t i = 0; i < j; ++i)
        if (r.cell(m, r.trucks[j]) && r.cell(m, r.trucks[i]) && r.trucks[i] < r.trucks[j]) ++pairs;
    // Five trucks make 10 pairs, so at 0.95 overall each pair is judged at 0.995. The lower bound
    // of 1 avoids dividing by zero when there is nothing to compare.
    const double z = zFor(1.0 - (1.0 - confidence) / std::max(1, pairs));
    Finding f;
    f.text = "mission " + std::to_string(m) + ": win rates by truck (a drop beyond chance fails, at " +
             fmt("%.0f", 100 * confidence) + " % confidence for the mission's " + std::to_string(pairs) +
             " pairs together; single runs compared as they are)";
    // Every truck against every weaker one, not only its neighbour.
    for (size_t j = 0; j < r.trucks.size(); ++j) {
      const Cell* c = r.cell(m, r.trucks[j]);
      if (!c) continue;
      f.text += " " + fmt("%.0f", 100 * c->winRate());
      for (size_t i = 0; i < j; ++i) {
        const Cell* w = r.cell(m, r.trucks[i]);
        if (w && r.trucks[i] < r.trucks[j] && below(*c, *w, z)) {
          f.ok = false;
          // Names the first weaker truck that did better. One is enough to fail the mission, so
          // the search stops there.
          f.text += "(<" + std::to_string(r.trucks[i]) + ")";
          break;
        }
      }
    }
    out.push_back(f);
  }
  return out;
}

std::vector<Finding> checkProgression(const Report& r, double confidence) {
  std::vector<Finding> out;
  for (size_t k = 0; k < r.missions.size(); ++k) {
    int m = r.missions[k];
    int t = r.progressionTruck[k];
    const Cell* c = r.cell(m, t);
    Finding f;
    // A missing cell fails the target, so a sweep that left this truck out cannot pass by
    // accident.
    if (!c) {
      f.ok = false;
      f.text = "mission " + std::to_string(m) + ": truck " + std::to_string(t) + " was not played";
      out.push_back(f);
      continue;
    }
    double w = c->winRate();
    // Outside the band only beyond chance: the whole Wilson interval past an edge.
    const double lo = lowerBound(c->wins, c->runs, confidence), hi = upperBound(c->wins, c->runs, confidence);
    // Each edge is tested against the far end of the interval. At 0.95, 19 wins of 20 have a lower
    // bound near 80 %, so a measured 95 % still passes the edge at 90 %.
    bool inBand = lo <= 0.9 + 1e-9 && hi >= 0.4 - 1e-9;
    // Without a win there is no health to average, and the rate alone decides.
    bool health = c->wins == 0 || c->meanHealthPct <= 80.0;
    f.ok = inBand && health;
    f.text = "mission " + std::to_string(m) + " with truck " + std::to_string(t) + ": wins " + fmt("%.0f", 100 * w) +
             " % of " + std::to_string(c->runs) + " (" + fmt("%.0f", 100 * lo) + " to " + fmt("%.0f", 100 * hi) +
             " at " + fmt("%.0f", 100 * confidence) + " %" + (inBand ? ")" : ", outside 40..90)") + ", health left at a win " +
             fmt("%.0f", c->meanHealthPct) + " % (most " + fmt("%.0f", c->maxHealthPct) + " %)" +
             (health ? "" : " (above 80)");
    out.push_back(f);
  }
  return out;
}

std::string table(const Report& r) {
  std::ostringstream s;
  s << "Balance sweep: bot skill " << fmt("%.2f", r.skill) << ", " << r.seeds
    << " seeded run(s) per mission and truck, " << r.progressionSeeds << " with the truck a player has by then\n";
  s << "cell: win % / mean s to outcome / health left at a win % / rams dealt:taken; * = the truck a player has by then\n\n";
  s << "mission";
  for (int t : r.trucks) s << " | truck " << t << "                ";
  s << "\n";
  for (size_t k = 0; k < r.missions.size(); ++k) {
    int m = r.missions[k];
    char head[16];
    // Seven characters wide, to line up under the word "mission".
    std::snprintf(head, sizeof head, "%7d", m);
    s << head;
    for (int t : r.trucks) {
      const Cell* c = r.cell(m, t);
      if (!c) {
        s << " |           -            ";
        continue;
      }
      char b[64];
      // The fixed widths keep the columns straight: 60 % wins, 45 s, 72 % health and 3.2 against
      // 1.5 rams print as " |* 60%   45s  72%  3.2:1.5 ".
      std::snprintf(b, sizeof b, " |%c%3.0f%% %4.0fs %3.0f%% %4.1f:%-4.1f", t == r.progressionTruck[k] ? '*' : ' ',
                    100 * c->winRate(), c->meanSeconds, c->meanHealthPct, c->meanRamsDealt, c->meanRamsTaken);
      s << b;
    }
    s << "\n";
  }
  s << "\nPassive player (briefing closed, nothing touched):\n";
  for (auto& p : r.passive) {
    char b[128];
    std::snprintf(b, sizeof b, "mission %2d, truck %d: %s at %6.1f s of a %4.0f s clock, %d rams taken\n", p.mission,
                  p.truck, p.lost ? "lost" : p.won ? "WON" : "NOT LOST", p.seconds, p.clock, p.ramsTaken);
    s << b;
  }
  return s.str();
}

namespace {
// The passive run of a mission shown in the chart: the strongest truck tried,
// the one most likely to win by sitting still.
const PassiveRow* shownPassive(const Report& r, int mission) {
  const PassiveRow* best = nullptr;
  for (auto& p : r.passive)
    if (p.mission == mission && (!best || p.truck > best->truck)) best = &p;
  return best;
}
}  // namespace

std::string csv(const Report& r) {
  std::ostringstream s;
  s << "kind,mission,truck,progression_truck,runs,wins,losses,win_rate,mean_seconds,mean_health_left_pct,"
       "max_health_left_pct,mean_rams_dealt,mean_rams_taken,clock_seconds\n";
  for (size_t k = 0; k < r.missions.size(); ++k) {
    int m = r.missions[k];
    const PassiveRow* shown = shownPassive(r, m);
    // The clock is taken from the mission's passive run, so it is 0 when the report has none.
    float clock = shown ? shown->clock : 0.f;
    for (int t : r.trucks) {
      const Cell* c = r.cell(m, t);
      if (!c) continue;
      s << "bot," << m << "," << t << "," << (t == r.progressionTruck[k] ? 1 : 0) << "," << c->runs << "," << c->wins
        << "," << c->losses << "," << fmt("%.3f", c->winRate()) << "," << fmt("%.1f", c->meanSeconds) << ","
        << fmt("%.1f", c->meanHealthPct) << "," << fmt("%.1f", c->maxHealthPct) << ","
        << fmt("%.2f", c->meanRamsDealt) << "," << fmt("%.2f", c->meanRamsTaken) << "," << fmt("%.0f", clock)
        << "\n";
    }
    // Passive runs share the header with the bot rows. Each is a single run, so its win rate is 1
    // or 0; the two health columns stay empty and the progression column is fixed at 0.
    for (auto& p : r.passive)
      if (p.mission == m)
        s << "passive," << m << "," << p.truck << ",0,1," << (p.won ? 1 : 0) << "," << (p.lost ? 1 : 0) << ","
          << (p.won ? 1 : 0) << "," << fmt("%.1f", p.seconds) << ",,,0," << p.ramsTaken << "," << fmt("%.0f", clock)
          << "\n";
  }
  return s.str();
}

std::string svg(const Report& r) {
  // Left: a heat map of win rates, missions down, trucks across, the truck a
  // player has by then outlined. Right: when the passive player loses, against the clock.
  const int cw = 46, ch = 26, left = 80, top = 60;
  const int nm = static_cast<int>(r.missions.size()), nt = static_cast<int>(r.trucks.size());
  // The bars start to the right of the heat map, wherever its last column ends: five trucks put
  // them at 80 + 230 + 60 = 370.
  const int barLeft = left + nt * cw + 60, barW = 260;
  const int width = barLeft + barW + 120, height = top + nm * ch + 60;
  // Starting at 1 keeps the divisions below valid when there are no passive rows. Otherwise the
  // longest clock sets the scale and reaches the full bar width.
  float maxClock = 1.f;
  for (auto& p : r.passive) maxClock = std::max(maxClock, p.clock);
  std::ostringstream s;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
    << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n";
  s << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  s << "<text x=\"" << left << "\" y=\"22\" font-size=\"15\" font-weight=\"bold\">Win rate by mission and truck (bot skill "
    << fmt("%.2f", r.skill) << ", " << r.seeds << " runs each, " << r.progressionSeeds
    << " when outlined)</text>\n";
  s << "<text x=\"" << barLeft << "\" y=\"44\">Passive player, strongest truck: lost at (bar) / clock (line)</text>\n";
  for (int j = 0; j < nt; ++j)
    s << "<text x=\"" << left + j * cw + cw / 2 << "\" y=\"" << top - 6 << "\" text-anchor=\"middle\">truck "
      << r.trucks[j] << "</text>\n";
  for (int i = 0; i < nm; ++i) {
    int y = top + i * ch;
    s << "<text x=\"" << left - 8 << "\" y=\"" << y + ch / 2 + 4 << "\" text-anchor=\"end\">mission " << r.missions[i]
      << "</text>\n";
    for (int j = 0; j < nt; ++j) {
      const Cell* c = r.cell(r.missions[i], r.trucks[j]);
      double w = c ? c->winRate() : 0;
      // Runs from red to green: a rate of 0 gives (230, 70), one half (140, 145) and 1 gives (50,
      // 220), with blue fixed at 90.
      int red = static_cast<int>(std::lround(230 - 180 * w)), green = static_cast<int>(std::lround(70 + 150 * w));
      s << "<rect x=\"" << left + j * cw << "\" y=\"" << y << "\" width=\"" << cw - 2 << "\" height=\"" << ch - 2
        << "\" fill=\"rgb(" << red << "," << green << ",90)\"";
      if (r.trucks[j] == r.progressionTruck[i]) s << " stroke=\"#000000\" stroke-width=\"3\"";
      s << "/>\n";
      s << "<text x=\"" << left + j * cw + cw / 2 - 1 << "\" y=\"" << y + ch / 2 + 4 << "\" text-anchor=\"middle\">"
        << fmt("%.0f", 100 * w) << "</text>\n";
    }
    const PassiveRow* shown = shownPassive(r, r.missions[i]);
    if (!shown) continue;
    const PassiveRow& p = *shown;
    // A run that went on past the longest clock is clamped to the full width, while its label
    // still prints the real seconds. With a longest clock of 100 s, a loss at 50 s draws 130 of
    // 260 pixels.
    int bw = static_cast<int>(barW * std::min(p.seconds, maxClock) / maxClock);
    int cx = barLeft + static_cast<int>(barW * p.clock / maxClock);
    // Red marks a loss within the clock, the same condition checkPassiveLoss() passes; anything
    // else is grey.
    s << "<rect x=\"" << barLeft << "\" y=\"" << y + 4 << "\" width=\"" << bw << "\" height=\"" << ch - 10
      << "\" fill=\"" << (p.lost && p.seconds <= p.clock ? "#cc4444" : "#999999") << "\"/>\n";
    s << "<line x1=\"" << cx << "\" y1=\"" << y + 1 << "\" x2=\"" << cx << "\" y2=\"" << y + ch - 3
      << "\" stroke=\"#000000\" stroke-width=\"2\"/>\n";
    s << "<text x=\"" << barLeft + bw + 4 << "\" y=\"" << y + ch / 2 + 4 << "\">" << fmt("%.0f", p.seconds) << " s</text>\n";
  }
  s << "<text x=\"" << left << "\" y=\"" << top + nm * ch + 24
    << "\">Outlined: the truck a player has by then (every earlier mission won once, no videos, the next truck up "
       "bought when paid for).</text>\n";
  s << "</svg>\n";
  return s.str();
}

}  // namespace balance

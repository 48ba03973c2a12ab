// balance-sweep: plays every chosen mission with every chosen truck, a few
// seeded runs each, with the autoplay bot at a middling skill, plus one passive
// player per mission, and prints the table (docs/balance.md). With --check-*
// it exits 1 when a target is missed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "content/arena_tables.h"
#include "content/menu_data.h"
#include "tools/balance/player.h"
#include "tools/balance/player_report.h"
#include "tools/balance/stats.h"
#include "tools/balance/sweep.h"

namespace {

// Goes to standard output for --help and to standard error after a bad argument.
const char* kUsage =
    "usage: balance-sweep [options]\n"
    "  --missions LIST        missions to play, e.g. 0-15 or 0,3,6 (default: every mission with a table)\n"
    "  --trucks LIST          trucks to drive (default 0-7)\n"
    "  --seeds N              seeded bot runs per mission and truck (default 5)\n"
    "  --progression-seeds N  runs on the truck a player has by then, at least (default: --seeds)\n"
    "  --progression-only     play only the truck a player has by then\n"
    "  --seed-offset N        seeds start after N (fresh seeds; the paths' seeds move too)\n"
    "  --skill S              the bot's skill, 0 (novice) to 1 (expert) (default 0.5)\n"
    "  --jobs N               worker processes (default: every core)\n"
    "  --passive-trucks LIST  the passive player sits in each (default: every truck driven)\n"
    "  --players N            the player model: N paths of each kind (cheapest better truck or\n"
    "                         saving for one; with no videos and with 2 an hour), up to the last mission\n"
    "  --play-limit N         plays within which the last mission must open (default 60)\n"
    "  --confidence C         of every statistical check (default 0.9)\n"
    "  --failure-bound B      --check-paths: the bound on a path's failure rate (default 0.1)\n"
    "  --csv FILE, --svg FILE the sweep's table as CSV, its chart as SVG\n"
    "  --path-csv FILE, --path-svg FILE   the paths' plays as CSV, their chart as SVG\n"
    "  --check-passive        every mission is lost by the passive player in every truck tried\n"
    "  --check-order LIST     on these missions a better truck never wins less often\n"
    "  --check-progression    the truck a player has by then wins 40..90 % with <= 80 % health left\n"
    "  --check-falling        along each truck's stretch the win rate follows a falling fit\n"
    "  --check-paths          without videos: the last mission open within the play limit, no more\n"
    "                         than 5 losses in a row\n"
    "  --check-buys           every truck is the best buy for a stretch of missions\n"
    "  --check-skill LIST     on these missions the expert (1) beats the novice (0) by 25 points\n";

// Reads a comma-separated list of numbers and ranges, keeping order and duplicates: "0-3,6" gives
// 0, 1, 2, 3, 6. An empty string gives an empty list, and so does a range that runs backwards,
// such as "5-3". A part that does not start with a number makes std::stoi throw, which main turns
// into exit status 2.
std::vector<int> parseList(const std::string& s) {
  std::vector<int> out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, ',');) {
    auto dash = part.find('-');
    // A dash in first place is a sign, not a range: "-1" is read as the number -1, which checkArgs
    // then refuses for missions and trucks.
    if (dash != std::string::npos && dash > 0) {
      int a = std::stoi(part.substr(0, dash)), b = std::stoi(part.substr(dash + 1));
      for (int i = a; i <= b; ++i) out.push_back(i);
    } else {
      out.push_back(std::stoi(part));
    }
  }
  return out;
}

// Prints every finding, also after a miss, and returns true only if none missed. An empty list
// counts as met.
bool report(const char* title, const std::vector<balance::Finding>& fs) {
  bool ok = true;
  std::printf("\n%s\n", title);
  for (auto& f : fs) {
    std::printf("  %s %s\n", f.ok ? "ok  " : "MISS", f.text.c_str());
    ok = ok && f.ok;
  }
  return ok;
}

// The command line in parsed form: what to play, where to write it and which targets to judge.
struct Args {
  balance::SweepOptions sweep;
  std::string csvFile, svgFile, pathCsvFile, pathSvgFile;
  bool checkPassive = false, checkProgression = false, checkFalling = false, checkPaths = false,
       checkBuys = false;
  // Tells an explicit passive list from the default, so that an empty one given on purpose stays
  // empty.
  bool passiveGiven = false;
  // An empty list leaves its check switched off.
  std::vector<int> orderMissions, skillMissions;
  // With 0 players no paths are played.
  int players = 0, playLimit = 60;
  double failureBound = 0.1;
  double confidence = 0.9;
};

// Reads the options from left to right, a later one overriding an earlier one. --help only sets
// the flag and parsing goes on, so a bad option after it is still an error. Throws on unknown
// options, missing values and numbers that cannot be read.
Args parseArgs(int argc, char** argv, bool& help) {
  Args g;
  balance::SweepOptions& o = g.sweep;
  // Trucks get their default here; missions stay empty until main has loaded the tables and knows
  // how many there are.
  o.trucks = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Advances the loop's own index, so the loop does not read the value as an option. Whatever
    // comes next is taken, even if it starts with a dash.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
      return argv[++i];
    };
    if (a == "--missions") o.missions = parseList(value());
    else if (a == "--trucks") o.trucks = parseList(value());
    else if (a == "--seeds") o.seeds = std::stoi(value());
    else if (a == "--progression-seeds") o.progressionSeeds = std::stoi(value());
    else if (a == "--progression-only") o.progressionOnly = true;
    else if (a == "--seed-offset") o.seedOffset = static_cast<uint32_t>(std::stoul(value()));
    else if (a == "--skill") o.skill = std::stof(value());
    else if (a == "--jobs") o.jobs = std::stoi(value());
    else if (a == "--passive-trucks") {
      o.passiveTrucks = parseList(value());
      g.passiveGiven = true;
    } else if (a == "--players") g.players = std::stoi(value());
    else if (a == "--play-limit") g.playLimit = std::stoi(value());
    else if (a == "--failure-bound") g.failureBound = std::stod(value());
    else if (a == "--confidence") g.confidence = std::stod(value());
    else if (a == "--csv") g.csvFile = value();
    else if (a == "--svg") g.svgFile = value();
    else if (a == "--path-csv") g.pathCsvFile = value();
    else if (a == "--path-svg") g.pathSvgFile = value();
    else if (a == "--check-passive") g.checkPassive = true;
    else if (a == "--check-order") g.orderMissions = parseList(value());
    else if (a == "--check-progression") g.checkProgression = true;
    else if (a == "--check-falling") g.checkFalling = true;
    else if (a == "--check-paths") g.checkPaths = true;
    else if (a == "--check-buys") g.checkBuys = true;
    else if (a == "--check-skill") g.skillMissions = parseList(value());
    else if (a == "--help" || a == "-h") help = true;
    else throw std::invalid_argument("unknown option " + a);
  }
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(g.confidence > 0.5 && g.confidence < 1.0)) throw std::invalid_argument("--confidence must lie between 0.5 and 1");
  // Done after the loop so that --trucks counts wherever it stands on the command line.
  if (!g.passiveGiven) o.passiveTrucks = o.trucks;
  return g;
}

// Checks the numbers against the loaded tables, before anything is played. It must run after main
// has filled in the default missions, or the --check-order test below would find none of them
// played.
void checkArgs(const Args& g, const content::ArenaContent& content) {
  const balance::SweepOptions& o = g.sweep;
  auto mission = [&](int m, const std::string& what) {
    if (m < 0 || m >= static_cast<int>(content.arena.missions.size()))
      throw std::invalid_argument(what + "mission " + std::to_string(m) + " has no table");
  };
  for (int m : o.missions) mission(m, "");
  // These need a table but need not be among the chosen missions, because the skill check plays
  // sweeps of its own.
  for (int m : g.skillMissions) mission(m, "--check-skill ");
  for (const auto* list : {&o.trucks, &o.passiveTrucks})
    for (int t : *list)
      if (t < 0 || t >= static_cast<int>(content.trucks.player.size()))
        throw std::invalid_argument("truck " + std::to_string(t) + " does not exist");
  // The order check reads the main sweep's report, so its missions must be part of that sweep.
  for (int m : g.orderMissions)
    if (std::find(o.missions.begin(), o.missions.end(), m) == o.missions.end())
      throw std::invalid_argument("--check-order mission " + std::to_string(m) + " is not played");
}

// The player model's paths: each kind of player on `players` seeds.
std::vector<balance::Path> playPaths(const Args& g, const balance::Report& r, const content::ArenaContent& content,
                                     const content::GarageTable& garage) {
  balance::PlayerOptions po;
  // The paths aim for the highest mission of the sweep: with --missions 0,3,6 that is 6. The list
  // must not be empty here, as max_element's result is dereferenced.
  po.lastMission = *std::max_element(g.sweep.missions.begin(), g.sweep.missions.end());
  po.skill = g.sweep.skill;
  po.jobs = g.sweep.jobs;
  po.cutOffFactor = g.sweep.cutOffFactor;
  return balance::playPaths(balance::playerKinds(g.players, g.sweep.seedOffset), po, balance::knownRates(r, garage),
                            content, garage);
}

}  // namespace

// Exits with 0 when no requested target is missed, 1 when one is, and 2 for bad arguments or an
// exception while working. The two try blocks are separate so that only argument errors print the
// usage text.
int main(int argc, char** argv) {
  Args g;
  try {
    bool help = false;
    g = parseArgs(argc, argv, help);
    if (help) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "balance-sweep: %s\n%s", e.what(), kUsage);
    return 2;
  }

  try {
    balance::SweepOptions& o = g.sweep;
    content::ArenaContent content = content::loadArenaContent();
    content::GarageTable garage = content::loadGarageTable();
    if (o.missions.empty())
      for (size_t m = 0; m < content.arena.missions.size(); ++m) o.missions.push_back(static_cast<int>(m));
    checkArgs(g, content);

    long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    // Only for the summary line printed below; the sweeps and the player model get the jobs option
    // as it was given.
    int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(cores);
    auto t0 = std::chrono::steady_clock::now();
    // The sweep comes before the paths because the modelled players choose their trucks by the win
    // rates taken from its report.
    balance::Report r = balance::sweep(o, content, garage);
    std::vector<balance::Path> paths;
    if (g.players > 0) paths = playPaths(g, r, content, garage);
    balance::Report novice, expert;
    if (!g.skillMissions.empty()) {
      // Copies the main options, so seeds, trucks and jobs stay as chosen. The two sweeps then
      // differ in nothing but skill, and the gap between them can be put down to it. Passive runs
      // are dropped, as the comparison is between the two bot skills.
      balance::SweepOptions s = o;
      s.missions = g.skillMissions;
      s.progressionOnly = true;
      s.passiveTrucks = {};
      s.skill = 0.f;
      novice = balance::sweep(s, content, garage);
      s.skill = 1.f;
      expert = balance::sweep(s, content, garage);
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    size_t runs = r.runs + novice.runs + expert.runs;
    for (auto& p : paths) runs += p.plays.size();

    std::fputs(balance::table(r).c_str(), stdout);
    if (!paths.empty()) std::fputs(balance::pathTable(paths).c_str(), stdout);
    std::printf("\n%zu runs in %.1f s of wall time, %d worker processes on %ld cores\n", runs, wall, jobs, cores);
    if (!g.csvFile.empty()) std::ofstream(g.csvFile) << balance::csv(r);
    if (!g.svgFile.empty()) std::ofstream(g.svgFile) << balance::svg(r);
    if (!g.pathCsvFile.empty()) std::ofstream(g.pathCsvFile) << balance::pathCsv(paths);
    // Without paths no chart file is created, while the path CSV above is opened even then.
    if (!g.pathSvgFile.empty() && !paths.empty()) std::ofstream(g.pathSvgFile) << balance::pathSvg(paths);

    // `any` records that a check was requested. With none there is no verdict line, and the exit
    // status stays 0.
    bool ok = true, any = false;
    auto check = [&](const char* title, const std::vector<balance::Finding>& fs) {
      // report() stands to the left of && so that it runs even after an earlier miss; the other
      // way round, the remaining checks would print nothing.
      ok = report(title, fs) && ok;
      any = true;
    };
    if (g.checkPassive) check("Target: a passive player loses every mission in every truck", balance::checkPassiveLoss(r));
    if (!g.orderMissions.empty())
      check("Target: a better truck never does worse", balance::checkTruckOrder(r, g.orderMissions, g.confidence));
    if (g.checkProgression) check("Target: the truck a player has by then", balance::checkProgression(r, g.confidence));
    if (g.checkFalling)
      check("Target: the missions step up along each truck's stretch",
            balance::checkFalling(r, balance::pool(r, paths), g.confidence, 0.15));
    if (g.checkPaths) {
      balance::PathTargets t;
      // The same mission playPaths gave the players as their goal, so paths are judged by the end
      // they were played to.
      t.lastMission = *std::max_element(o.missions.begin(), o.missions.end());
      t.playLimit = g.playLimit;
      t.confidence = g.confidence;
      t.failureBound = g.failureBound;
      check("Target: a player without videos climbs", balance::checkPaths(paths, t));
    }
    if (g.checkBuys)
      check("Target: every truck is the best buy for a stretch",
            balance::checkBestBuys(paths, static_cast<int>(garage.trucks.size()), g.confidence));
    // Uses the two extra sweeps, not the main report. The check yields a single finding, wrapped
    // in a list for the common printing; 0.25 is the 25 points named in the usage text.
    if (!g.skillMissions.empty())
      check("Target: skill tells", {balance::checkSkillSpread(novice, expert, 0.25, g.confidence)});
    if (any) std::printf("\n%s\n", ok ? "all targets met" : "TARGETS MISSED");
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "balance-sweep: %s\n", e.what());
    return 2;
  }
}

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
#include <sstream>
#include <string>

#include "content/arena_tables.h"
#include "content/menu_data.h"
#include "tools/balance/sweep.h"

namespace {

const char* kUsage =
    "usage: balance-sweep [options]\n"
    "  --missions LIST        missions to play, e.g. 0-15 or 0,3,6 (default: every mission with a table)\n"
    "  --trucks LIST          trucks to drive (default 0-7)\n"
    "  --seeds N              seeded bot runs per mission and truck (default 5)\n"
"  --progression-seeds N  runs on the truck a player has by then, at least (default: --seeds)\n"
    "  --progression-only     play only the truck a player has by then\n"
    "  --skill S              the bot's skill, 0 (clumsy) to 1 (machine) (default 0.5)\n"
    "  --jobs N               worker processes (default: every core)\n"
    "  --csv FILE             write the table as CSV\n"
    "  --svg FILE             write the chart as SVG\n"
    "  --check-passive        every mission is lost by a passive player within its clock\n"
    "  --check-order LIST     on these missions a better truck never wins less often\n"
    "  --check-progression    the truck a player has by then wins 40..90 %, falling, <= 80 % health left\n";

std::vector<int> parseList(const std::string& s) {
  std::vector<int> out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, ',');) {
    auto dash = part.find('-');
    if (dash != std::string::npos && dash > 0) {
      int a = std::stoi(part.substr(0, dash)), b = std::stoi(part.substr(dash + 1));
      for (int i = a; i <= b; ++i) out.push_back(i);
    } else {
      out.push_back(std::stoi(part));
    }
  }
  return out;
}

bool report(const char* title, const std::vector<balance::Finding>& fs) {
  bool ok = true;
  std::printf("\n%s\n", title);
  for (auto& f : fs) {
    std::printf("  %s %s\n", f.ok ? "ok  " : "MISS", f.text.c_str());
    ok = ok && f.ok;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  balance::SweepOptions o;
  o.trucks = {0, 1, 2, 3, 4, 5, 6, 7};
  std::string csvFile, svgFile;
  bool checkPassive = false, checkProgression = false;
  std::vector<int> orderMissions;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string a = argv[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
        return argv[++i];
      };
      if (a == "--missions") o.missions = parseList(value());
      else if (a == "--trucks") o.trucks = parseList(value());
      else if (a == "--seeds") o.seeds = std::stoi(value());
      else if (a == "--progression-seeds") o.progressionSeeds = std::stoi(value());
      else if (a == "--progression-only") o.progressionOnly = true;
      else if (a == "--skill") o.skill = std::stof(value());
      else if (a == "--jobs") o.jobs = std::stoi(value());
      else if (a == "--csv") csvFile = value();
      else if (a == "--svg") svgFile = value();
      else if (a == "--check-passive") checkPassive = true;
      else if (a == "--check-order") orderMissions = parseList(value());
      else if (a == "--check-progression") checkProgression = true;
      else if (a == "--help" || a == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
      } else {
        throw std::invalid_argument("unknown option " + a);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "balance-sweep: %s\n%s", e.what(), kUsage);
    return 2;
  }

  try {
    content::ArenaContent content = content::loadArenaContent();
    content::GarageTable garage = content::loadGarageTable();
    if (o.missions.empty())
      for (size_t m = 0; m < content.arena.missions.size(); ++m) o.missions.push_back(static_cast<int>(m));
    for (int m : o.missions)
      if (m < 0 || m >= static_cast<int>(content.arena.missions.size()))
        throw std::invalid_argument("mission " + std::to_string(m) + " has no table");
    for (int t : o.trucks)
      if (t < 0 || t >= static_cast<int>(content.trucks.player.size()))
        throw std::invalid_argument("truck " + std::to_string(t) + " does not exist");
    for (int m : orderMissions)
      if (std::find(o.missions.begin(), o.missions.end(), m) == o.missions.end())
        throw std::invalid_argument("--check-order mission " + std::to_string(m) + " is not played");

    long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(cores);
    auto t0 = std::chrono::steady_clock::now();
    balance::Report r = balance::sweep(o, content, garage);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    size_t runs = r.runs;

    std::fputs(balance::table(r).c_str(), stdout);
    std::printf("\n%zu runs in %.1f s of wall time, %d worker processes on %ld cores\n", runs, wall, jobs, cores);
    if (!csvFile.empty()) std::ofstream(csvFile) << balance::csv(r);
    if (!svgFile.empty()) std::ofstream(svgFile) << balance::svg(r);

    bool ok = true;
    if (checkPassive) ok = report("Target: a passive player loses every mission within its clock",
                                  balance::checkPassiveLoss(r)) && ok;
    if (!orderMissions.empty())
      ok = report("Target: a better truck never does worse", balance::checkTruckOrder(r, orderMissions)) && ok;
    if (checkProgression)
      ok = report("Target: the truck a player has by then", balance::checkProgression(r)) && ok;
    if (checkPassive || checkProgression || !orderMissions.empty())
      std::printf("\n%s\n", ok ? "all targets met" : "TARGETS MISSED");
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "balance-sweep: %s\n", e.what());
    return 2;
  }
}

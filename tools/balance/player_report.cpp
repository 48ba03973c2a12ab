/*
 * Turns the player model's finished paths and the sweeps' reports into text tables, CSV, an SVG
 * chart and findings with a pass or fail. Paths are grouped by the description of their setup, and
 * the table, the chart and the play-limit check each work group by group. The check for falling
 * win rates takes a pool of runs that has to be built first from a sweep and the paths. Shares of
 * paths are judged by a confidence bound and not by the plain share, so too few paths fail a
 * target even when they all do well.
 */
#include "tools/balance/player_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "tools/balance/stats.h"

namespace balance {

namespace {

// The format must take exactly one double. Text beyond 63 characters is cut off by snprintf and
// does not overrun the buffer.
std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}
std::string pct(double confidence) { return fmt("%.0f", 100 * confidence) + " %"; }

// The kinds of player in order of first appearance, each with its paths.
std::vector<std::pair<std::string, std::vector<const Path*>>> byKind(const std::vector<Path>& paths) {
  std::vector<std::pair<std::string, std::vector<const Path*>>> kinds;
  for (auto& p : paths) {
    std::string k = describe(p.setup);
    // A linear search over a vector, where a map would sort the kinds by name and lose the order
    // of first appearance.
    auto it = std::find_if(kinds.begin(), kinds.end(), [&](auto& e) { return e.first == k; });
    if (it == kinds.end()) {
      kinds.push_back({k, {}});
      // push_back may reallocate and leave the old iterator dangling, so it is taken afresh.
      it = kinds.end() - 1;
    }
    // Only the address is stored, so the paths passed in must outlive the grouping.
    it->second.push_back(&p);
  }
  return kinds;
}

// Median and most of the values that are set (>= 0); -1 when none is.
std::pair<double, double> medianMost(std::vector<double> v) {
  // The argument is a copy, so dropping and sorting values leaves the caller's list as it was.
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
  if (v.empty()) return {-1, -1};
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  // An even count averages the two middle values: 10, 14, 20 and 40 give a median of 17 and a most
  // of 40.
  double med = n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
  return {med, v.back()};
}

// One table cell at mark m: what picks plays (0), wins (1), minutes (2) or, for any other number,
// videos. Paths that never opened the mark stay out of the median and are counted behind it, so
// plays of 20, 30 and -1 read "25/30 (1 never)".
std::string cellOf(const std::vector<const Path*>& ps, size_t m, int what) {
  std::vector<double> v;
  int never = 0;
  for (auto* p : ps) {
    double x = what == 0 ? p->playsTo[m] : what == 1 ? p->winsTo[m] : what == 2 ? p->minutesTo[m] : p->videosTo[m];
    if (p->playsTo[m] < 0) ++never;
    // playsTo alone decides whether the mark was reached, so all four figures leave out the same
    // paths.
    v.push_back(p->playsTo[m] < 0 ? -1 : x);
  }
  auto [med, most] = medianMost(v);
  std::string s = med < 0 ? "-" : fmt(what == 2 ? "%.0f" : "%.0f", med) + "/" + fmt("%.0f", most);
  if (never) s += " (" + std::to_string(never) + " never)";
  return s;
}

bool noVideos(const Path& p) { return p.setup.videosPerHour <= 0; }

// The path a kind's chart line follows: the one with the median play count to its end.
const Path* medianPath(const std::vector<const Path*>& ps) {
  std::vector<const Path*> v = ps;
  std::sort(v.begin(), v.end(), [](const Path* a, const Path* b) { return a->plays.size() < b->plays.size(); });
  // An even count takes the upper of the two middle paths, the third shortest of four, because the
  // callers draw and list one real path and cannot use an average.
  return v.empty() ? nullptr : v[v.size() / 2];
}

}  // namespace

std::vector<PlayerSetup> playerKinds(int players, uint32_t seedOffset) {
  std::vector<PlayerSetup> setups;
  uint32_t kind = 0;
  for (auto policy : {BuyPolicy::Cheapest, BuyPolicy::Saver})
    for (double videos : {0.0, 2.0}) {
      // Each kind has its own range of 1000 seeds: with offset 0 the first starts at 1 and the
      // second at 1001. The four kinds span 4000, less than the 7919 between offsets, so up to
      // 1000 players neither kinds nor neighbouring offsets share a seed.
      for (int k = 0; k < players; ++k)
        setups.push_back({policy, videos, seedOffset * 7919u + kind * 1000u + static_cast<uint32_t>(k) + 1u});
      ++kind;
    }
  return setups;
}

// Builds one row of rates per swept mission, indexed by truck. It relies on the report listing its
// trucks from weakest to strongest, since the fit runs over them backwards.
RateOf knownRates(const Report& r, const content::GarageTable& garage) {
  std::map<int, std::vector<double>> known;
  for (int m : r.missions) {
    std::vector<double> v, w;
    for (auto it = r.trucks.rbegin(); it != r.trucks.rend(); ++it) {
      const Cell* c = r.cell(m, *it);
      // 3 wins in 4 runs count as 4/6, about 0.67, so a handful of runs never reads as a sure win
      // or a sure loss. A truck without a cell enters as 0 with almost no weight, and the fit then
      // lifts it to about the rate of the next weaker truck that has runs.
      v.push_back(c ? (c->wins + 1.0) / (c->runs + 2.0) : 0.0);
      w.push_back(c ? c->runs + 2.0 : 1e-6);
    }
    // Falling from the strongest truck down is rising along the garage.
    std::vector<double> fit = isotonicFalling(v, w);
    std::vector<double>& row = known[m];
    // -1 marks trucks that the sweep did not cover; the lookup below tests for it.
    row.assign(garage.trucks.size(), -1.0);
    for (size_t k = 0; k < r.trucks.size(); ++k) {
      int t = r.trucks[r.trucks.size() - 1 - k];
      // The fit is in reverse truck order, hence the mirrored index above. The tiny term per truck
      // number breaks the exact ties that pooling makes in favour of the higher truck and is far
      // too small to show in a rate.
      if (t >= 0 && size_t(t) < row.size()) row[size_t(t)] = fit[k] + 1e-6 * t;
    }
  }
  // The table is captured by value, so the function stays usable after the report is gone.
  return [known](int m, int t) {
    auto it = known.find(m);
    // Without a swept rate the truck number alone ranks: truck 3 gives 0.03 and truck 4 gives
    // 0.04. These are for ordering and are not measured win rates.
    if (it == known.end() || t < 0 || size_t(t) >= it->second.size() || it->second[size_t(t)] < 0) return t / 100.0;
    return it->second[size_t(t)];
  };
}

std::string pathTable(const std::vector<Path>& paths) {
  std::ostringstream s;
  for (auto& [kind, ps] : byKind(paths)) {
    s << "\nPlayer: " << kind << ", " << ps.size() << " paths from a fresh install\n";
    s << "to reach | plays (median/most) | wins | minutes | videos\n";
    // The first path sets the number of rows for its whole group, so the paths of a kind must have
    // been played to the same last mission. A group has at least one path, which makes front()
    // valid.
    const size_t marks = ps.front()->playsTo.size();
    for (size_t m = 0; m < marks; ++m) {
      char head[40];
      std::snprintf(head, sizeof head, "%s", m + 1 == marks ? "the end" : ("mission " + std::to_string(m)).c_str());
      s << head << " | " << cellOf(ps, m, 0) << " | " << cellOf(ps, m, 1) << " | "
        << cellOf(ps, m, 2) << " | " << cellOf(ps, m, 3) << "\n";
    }
    std::map<int, int> stuck;
    int longest = 0;
    for (auto* p : ps) {
      // The streak is the worst of the whole group, while the stuck map counts how many paths got
      // stuck on each mission.
      longest = std::max(longest, p->longestStreak);
      for (int m : p->stuckOn) ++stuck[m];
    }
    s << "longest losing streak: " << longest << "; stuck (more than 5 losses in a row):";
    if (stuck.empty()) s << " nowhere";
    for (auto& [m, n] : stuck) s << " mission " << m << " on " << n << " path(s);";
    s << "\ntrucks driven (missions first won in each, median path):";
    if (const Path* med = medianPath(ps))
      for (size_t t = 0; t < med->winsIn.size(); ++t) {
        if (med->winsIn[t].empty()) continue;
        // Only the first and last entries are printed, so a range such as 3-6 does not promise
        // that every mission between was first won in that truck.
        s << " truck " << t << ": " << med->winsIn[t].front();
        if (med->winsIn[t].size() > 1) s << "-" << med->winsIn[t].back();
        s << ";";
      }
    s << "\n";
  }
  return s.str();
}

std::string pathCsv(const std::vector<Path>& paths) {
  std::ostringstream s;
  s << "player,path_seed,play,mission,truck,won,bot_seed,coins_after,videos,minutes\n";
  for (auto& p : paths)
    for (size_t i = 0; i < p.plays.size(); ++i) {
      const Play& q = p.plays[i];
      // The description is quoted because it can contain a comma. Plays are numbered from 1 here,
      // whereas Purchase::beforePlay is an index from 0.
      s << "\"" << describe(p.setup) << "\"," << p.setup.seed << "," << i + 1 << "," << q.mission << "," << q.truck << ","
        << (q.won ? 1 : 0) << "," << q.seed << "," << q.coinsAfter << "," << q.videos << "," << fmt("%.1f", q.minutes)
        << "\n";
    }
  return s.str();
}

std::string pathSvg(const std::vector<Path>& paths) {
  // Each kind of player in a panel of its own: coins (line) and the mission
  // open (steps) against plays, the truck driven as the line's colour.
  const auto kinds = byKind(paths);
  const int pw = 560, ph = 220, left = 70, top = 50, gap = 70;
  // The scales cover all paths, not just the ones drawn, so the panels can be compared with each
  // other. The starting values keep the divisions below away from zero when there are no plays or
  // coins.
  int maxPlays = 1, maxCoins = 100, maxMission = 1;
  for (auto& p : paths) {
    maxPlays = std::max(maxPlays, static_cast<int>(p.plays.size()));
    for (auto& q : p.plays) {
      maxCoins = std::max(maxCoins, q.coinsAfter);
      // One above the mission played, because a win draws the line up to the next mission.
      maxMission = std::max(maxMission, q.mission + 1);
    }
  }
  static const char* const colours[] = {"#888888", "#7cc242", "#d9a040", "#6a3fb5",
                                        "#3a7fd0", "#1f9c9c", "#d0402a", "#111111"};
  std::ostringstream s;
  const int height = top + static_cast<int>(kinds.size()) * (ph + gap) + 20, width = left + pw + 260;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
    << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" "
       "fill=\"#ffffff\"/>\n";
  s << "<text x=\"" << left << "\" y=\"24\" font-size=\"14\" font-weight=\"bold\">The player's path against plays: "
       "coins (coloured by the truck driven), the mission open (grey)</text>\n";
  for (size_t k = 0; k < kinds.size(); ++k) {
    // Never null here, since a kind exists only once a path has been put in it.
    const Path* p = medianPath(kinds[k].second);
    const int y0 = top + static_cast<int>(k) * (ph + gap);
    auto X = [&](double play) { return left + pw * play / maxPlays; };
    // SVG's y grows downwards, so values are subtracted from the panel's bottom edge: half of
    // maxCoins lies 110 below y0 in a panel 220 high.
    auto Yc = [&](double c) { return y0 + ph - ph * c / maxCoins; };
    auto Ym = [&](double m) { return y0 + ph - ph * m / maxMission; };
    s << "<text x=\"" << left << "\" y=\"" << y0 - 8 << "\" font-weight=\"bold\">" << kinds[k].first
      << " (median of " << kinds[k].second.size() << " paths: seed " << p->setup.seed << ")</text>\n";
    s << "<rect x=\"" << left << "\" y=\"" << y0 << "\" width=\"" << pw << "\" height=\"" << ph
      << "\" fill=\"none\" stroke=\"#000000\"/>\n";
    for (int c = 0; c <= maxCoins; c += 500)
      s << "<text x=\"" << left - 6 << "\" y=\"" << Yc(c) + 4 << "\" text-anchor=\"end\">" << c << "</text>\n";
    for (int m = 0; m <= maxMission; m += 5)
      s << "<text x=\"" << left + pw + 6 << "\" y=\"" << Ym(m) + 4 << "\" fill=\"#777777\">mission " << m
        << "</text>\n";
    for (int q = 0; q <= maxPlays; q += 10)
      s << "<text x=\"" << X(q) << "\" y=\"" << y0 + ph + 16 << "\" text-anchor=\"middle\">" << q << "</text>\n";
    s << "<text x=\"" << left + pw / 2 << "\" y=\"" << y0 + ph + 32 << "\" text-anchor=\"middle\">plays</text>\n";
    // The mission open, as steps.
    s << "<polyline fill=\"none\" stroke=\"#bbbbbb\" stroke-width=\"2\" points=\"" << X(0) << "," << Ym(0);
    for (size_t i = 0; i < p->plays.size(); ++i) {
      // A win ends the play's stretch one mission higher, and a loss leaves it flat.
      int open = p->plays[i].won ? p->plays[i].mission + 1 : p->plays[i].mission;
      s << " " << X(double(i)) << "," << Ym(p->plays[i].mission) << " " << X(double(i + 1)) << "," << Ym(open);
    }
    s << "\"/>\n";
    // Coins, one segment per play in the colour of the truck played.
    double prevCoins = 0;
    for (size_t i = 0; i < p->plays.size(); ++i) {
      const Play& q = p->plays[i];
      // Each segment starts where the last one ended. As coinsAfter already includes a purchase
      // made before the play, buying shows as a drop across that play, or as a smaller rise if the
      // pay outweighs it. Colours repeat after eight trucks, so truck 8 would look like truck 0.
      s << "<line x1=\"" << X(double(i)) << "\" y1=\"" << Yc(prevCoins) << "\" x2=\"" << X(double(i + 1))
        << "\" y2=\"" << Yc(q.coinsAfter) << "\" stroke=\"" << colours[q.truck % 8] << "\" stroke-width=\"3\"/>\n";
      prevCoins = q.coinsAfter;
    }
    for (auto& b : p->bought)
      s << "<text x=\"" << X(b.beforePlay) << "\" y=\"" << y0 + 14 << "\" font-size=\"10\">" << b.truck << "</text>\n";
  }
  // The legend: the truck colours.
  for (int t = 0; t < 8; ++t)
    s << "<rect x=\"" << left + pw + 80 << "\" y=\"" << top + 20 * t << "\" width=\"14\" height=\"10\" fill=\""
      << colours[t] << "\"/><text x=\"" << left + pw + 100 << "\" y=\"" << top + 20 * t + 10 << "\">truck " << t
      << "</text>\n";
  s << "<text x=\"" << left + pw + 80 << "\" y=\"" << top + 175 << "\" font-size=\"10\">digits on top: a truck "
       "bought</text>\n";
  s << "</svg>\n";
  return s.str();
}

std::vector<Finding> checkPaths(const std::vector<Path>& paths, const PathTargets& t) {
  std::vector<Finding> out;
  for (auto& [kind, ps] : byKind(paths)) {
    // The first path speaks for its group, as all its paths share one description.
    if (!noVideos(*ps.front())) continue;
    int fails = 0;
    std::vector<double> plays;
    std::string why;
    for (auto* p : ps) {
      // playsTo counts the plays before the mission opened, so the target is to reach it and not
      // to win it. The index must lie within the marks the path recorded.
      int to = p->playsTo[size_t(t.lastMission)];
      // A path that never got there adds -1, which medianMost drops: the median and most in the
      // text cover only the paths that arrived.
      plays.push_back(to);
      // The streak is taken over the whole path, including plays after the target mission opened.
      bool late = to < 0 || to > t.playLimit, streak = p->longestStreak > t.maxStreak;
      if (late || streak) {
        ++fails;
        why += " seed " + std::to_string(p->setup.seed) + (late ? " late (" + std::to_string(to) + ")" : "") +
               (streak ? " " + std::to_string(p->longestStreak) + " losses in a row on mission " +
                             std::to_string(p->streakMission)
                       : "") +
               ";";
      }
    }
    const int n = static_cast<int>(ps.size());
    const double bound = upperBound(fails, n, t.confidence);
    auto [med, most] = medianMost(plays);
    Finding f;
    // No failures is not enough, as the bound must also be low. At 0.9 confidence, 14 clean paths
    // leave a bound of about 0.105 and miss an allowed 0.1, while 15 give about 0.099 and pass.
    f.ok = fails == 0 && bound <= t.failureBound + 1e-9;
    f.text = kind + ": mission " + std::to_string(t.lastMission) + " reached within " + std::to_string(t.playLimit) +
             " plays and never more than " + std::to_string(t.maxStreak) + " losses in a row on " +
             std::to_string(n - fails) + " of " + std::to_string(n) + " paths (plays median " + fmt("%.0f", med) +
             ", most " + fmt("%.0f", most) + "); a path fails with probability at most " + fmt("%.0f", 100 * bound) +
             " % at " + pct(t.confidence) + " confidence (allowed " + fmt("%.0f", 100 * t.failureBound) + " %)" +
             (why.empty() ? "" : "; failed:" + why);
    out.push_back(f);
  }
  return out;
}

std::vector<Finding> checkBestBuys(const std::vector<Path>& paths, int trucks, double confidence) {
  std::vector<Finding> out;
  std::vector<const Path*> ps;
  for (auto& p : paths)
    if (noVideos(p) && p.setup.buy == BuyPolicy::Cheapest) ps.push_back(&p);
  // With no matching paths there is nothing to judge, and the result is an empty list, not a
  // failed finding.
  if (ps.empty()) return out;
  // Starts at 1 because truck 0 is the free one. Each path's winsIn must have an entry for every
  // truck below the given count.
  for (int t = 1; t < trucks; ++t) {
    int carried = 0;
    std::vector<double> first, last;
    for (auto* p : ps) {
      // A truck counts as carrying the player when at least one mission was first won in it;
      // replays and losses do not matter.
      const auto& w = p->winsIn[size_t(t)];
      if (w.empty()) continue;
      ++carried;
      first.push_back(w.front());
      last.push_back(w.back());
    }
    const int n = static_cast<int>(ps.size());
    const double lo = lowerBound(carried, n, confidence);
    Finding f;
    // The bound has to clear one half, not the plain share: at 0.9 confidence 10 of 15 paths just
    // pass with about 0.501, and 9 of 15 fall short with about 0.436.
    f.ok = lo > 0.5;
    f.text = "truck " + std::to_string(t) + ": the best buy, and carrying the player through new missions, on " +
             std::to_string(carried) + " of " + std::to_string(n) + " paths of the cheapest-better player without "
             "videos (at least " + fmt("%.0f", 100 * lo) + " % of paths at " + pct(confidence) + " confidence; more "
             "than 50 % needed)";
    if (carried) {
      // The two ends are medians taken separately, so the stretch printed need not belong to any
      // single path.
      f.text += "; its stretch: missions " + fmt("%.0f", medianMost(first).first) + " to " +
                fmt("%.0f", medianMost(last).first) + " (median)";
    }
    out.push_back(f);
  }
  return out;
}

int Pool::Tally::totalRuns() const {
  int n = 0;
  for (int r : runs) n += r;
  return n;
}
int Pool::Tally::totalWins() const {
  int n = 0;
  for (int w : wins) n += w;
  return n;
}

// Grows the table to fit the mission and truck given, which can move the tallies: pointers from
// at() do not survive a later add().
void Pool::add(int mission, int truck, uint32_t seed, bool won) {
  if (mission < 0 || truck < 0) return;
  if (cells.size() <= size_t(mission)) cells.resize(size_t(mission) + 1);
  auto& row = cells[size_t(mission)];
  if (row.size() <= size_t(truck)) row.resize(size_t(truck) + 1);
  Tally& c = row[size_t(truck)];
  // The seed's remainder by 4 picks the block, so seeds 5 and 9 both land in block 1. Wins and
  // runs must use the same block for the rates per block to hold.
  ++c.runs[seed % 4];
  if (won) ++c.wins[seed % 4];
}

const Pool::Tally* Pool::at(int mission, int truck) const {
  if (mission < 0 || size_t(mission) >= cells.size() || truck < 0 || size_t(truck) >= cells[size_t(mission)].size())
    return nullptr;
  const Tally* t = &cells[size_t(mission)][size_t(truck)];
  // A tally without runs is reported like one that does not exist, so callers can divide by
  // totalRuns() unchecked.
  return t->totalRuns() ? t : nullptr;
}

Pool pool(const Report& sweep, const std::vector<Path>& paths) {
  Pool p;
  // Orders and results are matched by index, and the loop ends with the shorter list. Passive runs
  // are left out of the pool.
  for (size_t i = 0; i < sweep.orders.size() && i < sweep.results.size(); ++i)
    if (!sweep.orders[i].passive)
      p.add(sweep.orders[i].mission, sweep.orders[i].truck, sweep.orders[i].seed, sweep.results[i].won);
  for (auto& path : paths)
    for (auto& q : path.plays) p.add(q.mission, q.truck, q.seed, q.won);
  return p;
}

std::vector<Finding> checkFalling(const Report& r, const Pool& p, double confidence, double maxTolerance) {
  std::vector<Finding> out;
  const double z = zFor(confidence);
  // Each truck's stretch (where it is the truck a player has), and the mission after it.
  std::map<int, std::vector<int>> stretch;
  // progressionTruck runs parallel to missions. Grouping by it gives each truck its missions in
  // the report's order, which has to be ascending for back() to be the last.
  for (size_t k = 0; k < r.missions.size(); ++k) stretch[r.progressionTruck[k]].push_back(r.missions[k]);
  for (auto& [truck, ms] : stretch) {
    std::vector<int> missions = ms;
    // A truck that the progression uses on missions 3 to 5 is also tested on 6 if the report has
    // that mission, so a rise just past its stretch is seen too.
    int after = ms.back() + 1;
    if (std::find(r.missions.begin(), r.missions.end(), after) != r.missions.end()) missions.push_back(after);
    std::vector<double> rates, weights, tol;
    std::vector<int> used;
    for (int m : missions) {
      const Pool::Tally* c = p.at(m, truck);
      if (!c) continue;
      used.push_back(m);
      rates.push_back(double(c->totalWins()) / c->totalRuns());
      weights.push_back(c->totalRuns());
      tol.push_back(z * blockError(c->wins, c->runs));
    }
    // One mission alone has nothing to rise above.
    if (used.size() < 2) continue;
    std::vector<double> fit = isotonicFalling(rates, weights);
    Finding f;
    f.text = "truck " + std::to_string(truck) + ", missions";
    for (size_t i = 0; i < used.size(); ++i) {
      // Rates of 40 % and 60 % on equal runs are both fitted at 50 %, so the second lies 10 points
      // above and counts as a rise if its tolerance is smaller than that.
      bool rise = rates[i] - fit[i] > tol[i] + 1e-9;
      // A wide tolerance would hide a real rise, so it fails the finding by itself.
      bool vague = tol[i] > maxTolerance + 1e-9;
      if (rise || vague) f.ok = false;
      f.text += " " + std::to_string(used[i]) + ": " + fmt("%.0f", 100 * rates[i]) + " % (fit " +
                fmt("%.0f", 100 * fit[i]) + " +-" + fmt("%.0f", 100 * tol[i]) + ", " +
                fmt("%.0f", weights[i]) + " runs)" + (rise ? " RISES" : "") + (vague ? " TOO FEW RUNS" : "") + ";";
    }
    f.text += " tolerance: " + pct(confidence) + " one-sided, from the spread of four seed blocks";
    out.push_back(f);
  }
  return out;
}

Finding checkSkillSpread(const Report& novice, const Report& expert, double spread, double confidence) {
  // Sums all cells of a report, so a mission or truck with more runs weighs more in the rate.
  auto total = [](const Report& r, int& wins, int& runs) {
    wins = runs = 0;
    for (auto& c : r.cells) {
      wins += c.wins;
      runs += c.runs;
    }
  };
  int w0, n0, w1, n1;
  total(novice, w0, n0);
  total(expert, w1, n1);
  Finding f;
  // Both rates divide by their run counts, so a report without runs fails before that.
  if (!n0 || !n1) {
    f.ok = false;
    f.text = "skill spread: nothing played";
    return f;
  }
  const double p0 = double(w0) / n0, p1 = double(w1) / n1;
  // The standard error of a difference between two independent rates. With 40 % and 70 % on 200
  // runs each it is about 0.047, so at 0.9 confidence the 30 points shrink to a lower bound of
  // about 24.
  const double se = std::sqrt(p0 * (1 - p0) / n0 + p1 * (1 - p1) / n1);
  const double lo = p1 - p0 - zFor(confidence) * se;
  // The small slack keeps floating-point rounding from failing a spread that exactly meets the
  // target.
  f.ok = lo >= spread - 1e-9;
  std::string ms;
  for (int m : novice.missions) ms += (ms.empty() ? "" : ",") + std::to_string(m);
  f.text = "skill spread on missions " + ms + " with the truck a player has by then: novice (0) " +
           fmt("%.0f", 100 * p0) + " % of " + std::to_string(n0) + ", expert (1) " + fmt("%.0f", 100 * p1) + " % of " +
           std::to_string(n1) + ": " + fmt("%.0f", 100 * (p1 - p0)) + " points, at least " + fmt("%.0f", 100 * lo) +
           " at " + pct(confidence) + " confidence (" + fmt("%.0f", 100 * spread) + " needed)";
  return f;
}

}  // namespace balance

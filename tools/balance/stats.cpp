/*
 * Statistics for judging win rates from limited runs: confidence bounds on a share, a fit that
 * never rises, and the error of a rate measured in blocks. The functions keep no state, and the
 * bounds get their width from the normal quantile.
 */
#include "tools/balance/stats.h"

#include <algorithm>
#include <cmath>

namespace balance {

// The quantile is one-sided: 0.9 gives about 1.28. The search starts at 0, so a confidence below
// one half also ends there.
double zFor(double confidence) {
  // Bisection on the normal distribution: exact enough, and no table to get wrong.
  double lo = 0.0, hi = 10.0;
  for (int i = 0; i < 80; ++i) {
    double mid = 0.5 * (lo + hi);
    double p = 0.5 * std::erfc(-mid / std::sqrt(2.0));
    (p < confidence ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

namespace {
double wilson(int hits, int n, double confidence, double sign) {
  // No trials say nothing, so the bound is the widest possible.
  if (n <= 0) return sign > 0 ? 1.0 : 0.0;
  const double z = zFor(confidence), p = double(hits) / n, z2 = z * z;
  // The Wilson score interval, which keeps its width at 0 hits, where a plain normal one shrinks
  // to nothing. It needs hits between 0 and n.
  double centre = p + z2 / (2 * n), spread = z * std::sqrt(p * (1 - p) / n + z2 / (4.0 * n * n));
  return std::clamp((centre + sign * spread) / (1 + z2 / n), 0.0, 1.0);
}
}  // namespace

double upperBound(int hits, int n, double confidence) { return wilson(hits, n, confidence, +1); }
double lowerBound(int hits, int n, double confidence) { return wilson(hits, n, confidence, -1); }

std::vector<double> isotonicFalling(const std::vector<double>& values, const std::vector<double>& weights) {
  struct Block {
    double mean, weight;
    size_t count;
  };
  std::vector<Block> blocks;
  for (size_t i = 0; i < values.size(); ++i) {
    blocks.push_back({values[i], weights[i], 1});
    // A later value above an earlier one violates the fall: pool them.
    while (blocks.size() >= 2 && blocks[blocks.size() - 1].mean > blocks[blocks.size() - 2].mean) {
      // Merging can lift the block above the one before it, hence the loop. Equal weights turn
      // 0.5, 0.7, 0.4 into 0.6, 0.6, 0.4.
      Block b = blocks.back();
      blocks.pop_back();
      Block& a = blocks.back();
      double w = a.weight + b.weight;
      a.mean = (a.mean * a.weight + b.mean * b.weight) / w;
      a.weight = w;
      a.count += b.count;
    }
  }
  std::vector<double> out;
  for (auto& b : blocks) out.insert(out.end(), b.count, b.mean);
  return out;
}

double blockError(const std::vector<int>& blockWins, const std::vector<int>& blockRuns) {
  int wins = 0, runs = 0;
  for (size_t i = 0; i < blockRuns.size(); ++i) {
    wins += blockWins[i];
    runs += blockRuns[i];
  }
  if (runs == 0) return 0.5;
  // Evidence, not certainty: one win and one loss added to the pooled rate.
  const double pooled = (wins + 1.0) / (runs + 2.0);
  const double binomial = std::sqrt(pooled * (1 - pooled) / runs);
  std::vector<double> rates;
  for (size_t i = 0; i < blockRuns.size(); ++i)
    if (blockRuns[i] > 0) rates.push_back(double(blockWins[i]) / blockRuns[i]);
  if (rates.size() < 2) return binomial;
  double mean = 0;
  for (double r : rates) mean += r;
  mean /= double(rates.size());
  double var = 0;
  for (double r : rates) var += (r - mean) * (r - mean);
  var /= double(rates.size() - 1);
  // The larger error wins: four blocks of 25 runs at 40, 60, 40 and 60 % give 0.058 against a
  // binomial 0.05.
  return std::max(binomial, std::sqrt(var / double(rates.size())));
}

}  // namespace balance

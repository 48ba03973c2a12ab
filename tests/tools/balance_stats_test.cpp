// The statistics the balance targets are judged with: if these are wrong, a
// target passes on luck or fails on noise.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/balance/stats.h"
#include "tools/balance/sweep.h"

namespace {

TEST(BalanceStats, NormalQuantiles) {
  struct Case {
    double confidence, z;
  } cases[] = {{0.5 + 1e-9, 0.0}, {0.8413447, 1.0}, {0.9, 1.2815516}, {0.95, 1.6448536}, {0.99, 2.3263479}};
  for (auto& c : cases) EXPECT_NEAR(balance::zFor(c.confidence), c.z, 1e-5) << c.confidence;
}

TEST(BalanceStats, WilsonBoundsHoldTheRateAndNarrowWithRuns) {
  // 0 failures in 16: the failure rate is below 9.3 % at 90 %; in 4, only below 29 %.
  EXPECT_NEAR(balance::upperBound(0, 16, 0.9), 0.0931, 5e-4);
  EXPECT_NEAR(balance::upperBound(0, 4, 0.9), 0.291, 5e-3);
  EXPECT_NEAR(balance::lowerBound(16, 16, 0.9), 1 - 0.0931, 5e-4);
  // No runs: nothing is known.
  EXPECT_EQ(balance::upperBound(0, 0, 0.9), 1.0);
  EXPECT_EQ(balance::lowerBound(0, 0, 0.9), 0.0);
  for (int n : {5, 20, 100, 1000}) {
    const int hits = n / 2;
    EXPECT_LT(balance::lowerBound(hits, n, 0.9), 0.5) << n;
    EXPECT_GT(balance::upperBound(hits, n, 0.9), 0.5) << n;
    if (n > 5) {
      EXPECT_LT(balance::upperBound(hits, n, 0.9) - balance::lowerBound(hits, n, 0.9),
                balance::upperBound(n / 10 / 2, n / 10, 0.9) - balance::lowerBound(n / 10 / 2, n / 10, 0.9))
          << n;
    }
  }
}

TEST(BalanceStats, IsotonicFitPoolsOnlyWhatRises) {
  struct Case {
    std::vector<double> values, weights, fit;
  } cases[] = {
      {{0.9, 0.8, 0.5}, {1, 1, 1}, {0.9, 0.8, 0.5}},        // falls already: unchanged
      {{0.5, 0.7, 0.3}, {1, 1, 1}, {0.6, 0.6, 0.3}},        // one rise pooled
      {{0.5, 0.8, 0.3}, {3, 1, 1}, {0.575, 0.575, 0.3}},    // by weight
      {{0.2, 0.4, 0.6}, {1, 1, 1}, {0.4, 0.4, 0.4}},        // rising all along: one level
      {{0.9, 0.4, 0.6, 0.1}, {1, 1, 1, 1}, {0.9, 0.5, 0.5, 0.1}},
      {{}, {}, {}},
  };
  for (auto& c : cases) {
    auto fit = balance::isotonicFalling(c.values, c.weights);
    ASSERT_EQ(fit.size(), c.fit.size());
    for (size_t i = 0; i < fit.size(); ++i) EXPECT_NEAR(fit[i], c.fit[i], 1e-12) << i;
    for (size_t i = 1; i < fit.size(); ++i) EXPECT_LE(fit[i], fit[i - 1] + 1e-12);
  }
}

TEST(BalanceStats, BlockErrorFollowsTheSpreadOfTheSeedBlocks) {
  // Blocks that agree: the binomial error of the pooled rate is the floor.
  const double agree = balance::blockError({5, 5, 5, 5}, {10, 10, 10, 10});
  const double pooled = 21.0 / 42.0;
  EXPECT_NEAR(agree, std::sqrt(pooled * (1 - pooled) / 40), 1e-9);
  // Blocks far apart (seeds that matter): the spread of the block rates rules.
  const double apart = balance::blockError({10, 0, 10, 0}, {10, 10, 10, 10});
  EXPECT_NEAR(apart, std::sqrt((4 * 0.25) / 3.0 / 4.0), 1e-9);
  EXPECT_GT(apart, agree);
  // Nothing played: as unsure as can be.
  EXPECT_EQ(balance::blockError({0, 0, 0, 0}, {0, 0, 0, 0}), 0.5);
}

// The truck order: a drop that chance explains among a mission's 28 pairs
// passes, a real one fails.
TEST(BalanceStats, TruckOrderJudgesTheMissionsPairsTogether) {
  auto report = [](const std::vector<std::pair<int, int>>& winsOfRuns) {
    balance::Report r;
    r.missions = {1};
    for (int t = 0; t < static_cast<int>(winsOfRuns.size()); ++t) {
      r.trucks.push_back(t);
      balance::Cell c;
      c.mission = 1;
      c.truck = t;
      c.wins = winsOfRuns[size_t(t)].first;
      c.runs = winsOfRuns[size_t(t)].second;
      r.cells.push_back(c);
    }
    return r;
  };
  struct Case {
    std::vector<std::pair<int, int>> cells;
    bool ok;
  } cases[] = {
      // 41 of 48, then 4 of 8: a single pair at 90 % would call it a drop.
      {{{8, 48}, {41, 48}, {8, 8}, {8, 8}, {6, 8}, {4, 8}, {7, 8}, {7, 8}}, true},
      // A truck that wins 10 of 48 where the one below it wins 40 of 48.
      {{{0, 8}, {2, 8}, {4, 8}, {40, 48}, {10, 48}, {8, 8}, {8, 8}, {8, 8}}, false},
      // Rising all along.
      {{{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}, {8, 8}}, true},
  };
  for (auto& c : cases) {
    auto f = balance::checkTruckOrder(report(c.cells), {1}, 0.9);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].ok, c.ok) << f[0].text;
    EXPECT_NE(f[0].text.find("28 pairs"), std::string::npos) << f[0].text;
  }
}

}  // namespace

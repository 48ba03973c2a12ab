#pragma once
// The statistics the balance targets are judged with: normal quantiles, a
// binomial rate's confidence bounds, and a monotone (isotonic) fit.
#include <vector>

namespace balance {

// The one-sided normal quantile: P(Z <= z) = confidence (0.5 < confidence < 1).
double zFor(double confidence);

// Wilson score bounds of a rate of `hits` in `n` at a one-sided `confidence`:
// the true rate lies at or below `upperBound` (at or above `lowerBound`) with
// that confidence. With n = 0 the bounds are 1 and 0.
double upperBound(int hits, int n, double confidence);
double lowerBound(int hits, int n, double confidence);

// The non-increasing sequence nearest `values` in weighted least squares (pool
// adjacent violators). Weights must be positive.
std::vector<double> isotonicFalling(const std::vector<double>& values, const std::vector<double>& weights);

// The standard error of a rate measured in blocks of runs (each block a
// separate set of seeds): the spread of the block rates over the square root of
// their number, and never below the binomial one of the pooled rate.
double blockError(const std::vector<int>& blockWins, const std::vector<int>& blockRuns);

}  // namespace balance

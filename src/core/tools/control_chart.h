// The individuals control chart: a centre line at the mean of the values and control limits
// at mean ± 3σ, σ estimated from the mean moving range (the mean of |x[i] - x[i-1]|) divided
// by d2 = 1.128 for ranges of two.
#pragma once

#include <cstddef>
#include <vector>

namespace hyx {

inline constexpr double kMovingRangeD2 = 1.128;

struct IndividualsChart {
    double mean = 0, sigma = 0, lower = 0, upper = 0;
    std::vector<bool> outside;  // per value: beyond a control limit
};

// Needs at least two values (throws std::invalid_argument otherwise).
IndividualsChart individualsChart(const std::vector<double>& values);

}  // namespace hyx

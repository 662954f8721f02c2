// Ordinary least-squares straight line y = slope * x + intercept, closed form.
#pragma once

#include <vector>

namespace hyx {

struct LinearFit {
    double slope = 0;
    double intercept = 0;
    double r = 0;  // correlation coefficient; 0 when x or y does not vary
    double stdErrSlope =
        0;  // sqrt((1 - r^2) * Syy / Sxx / (n - 2)); NaN or infinite when undefined
};

// x and y must have the same length; fewer than two points give NaN slope and intercept.
LinearFit linearRegression(const std::vector<double>& x, const std::vector<double>& y);

}  // namespace hyx

// Minimum of a function of one variable on a closed interval: Brent's method (golden-section
// steps with parabolic interpolation), with the tolerances and stopping rule of the classic
// bounded scalar minimiser of the scientific libraries, so results agree to the last digit.
#pragma once

#include <functional>

namespace hyx {

struct BoundedMinimum {
    double x = 0;
    double fx = 0;
    int evaluations = 0;
    // 0 converged, 1 the evaluation limit was reached, 2 a value was not a number.
    int status = 0;
};

// Searches [lower, upper] until the bracket around the best point is within
// 2 * (sqrt(2.2e-16) * |x| + xatol / 3) of it, or maxEvaluations are spent.
BoundedMinimum minimizeBounded(const std::function<double(double)>& f, double lower, double upper,
                               double xatol = 1e-5, int maxEvaluations = 500);

}  // namespace hyx

// Unconstrained nonlinear least squares (Levenberg-Marquardt with a forward-difference
// Jacobian) for the isotherm and calculator fits. Double precision throughout.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <vector>

#include "support/error.h"

namespace hyx {

// A fit that cannot be made (too few points, values that are not finite); the message says why.
class FitError : public HyxError {
public:
    using HyxError::HyxError;
};

// Fills residuals[0..m) for the coefficients p[0..n).
using ResidualFunction = std::function<void(const double* p, double* residuals)>;

struct LmResult {
    std::vector<double> params;  // the coefficients reached
    int info = 0;  // the routine's termination code (1-4 converged, 5 max evaluations)
    int evaluations = 0;
};

// Minimises the sum of squared residuals over p from `start`, with the settings of the
// classic routine: relative tolerance 1.49012e-8 on the sum of squares and the coefficients,
// no gradient tolerance, at most 200 * (n + 1) evaluations, step 1.49e-8 relative to each
// coefficient, automatic scaling, initial step bound factor 100. The coefficients reached are
// returned whether or not the routine reports convergence.
// Throws FitError when there are no coefficients or more coefficients than residuals.
LmResult leastSquares(const ResidualFunction& residuals, std::vector<double> start,
                      std::size_t residualCount);

}  // namespace hyx

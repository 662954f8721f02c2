// Least-squares fits of y = f(p, x) over points, with the statistics every fitted model
// reports: sum of squares, R², AICc, standard errors and the coefficients' covariance.
// Undefined figures are NaN; the caller writes them as "null" or leaves the cell empty.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace hyx {

// The model value at x for the coefficients p.
using CurveFunction = std::function<double(const double* p, double x)>;

inline constexpr const char* kFitDidNotConverge = "The fit did not converge.";
inline constexpr const char* kFitNotDefined =
    "The model is not defined at every point for the fitted coefficients.";

struct CurveFit {
    std::vector<double> coef;
    std::vector<double> se;          // standard errors, NaN when undefined
    std::vector<double> covariance;  // k x k, row-major; empty when undefined
    double sse = 0;                  // sum of squared residuals
    double r2 = 0;                   // 1 - sse / sum (y - mean)^2; NaN when all y are equal
    double aicc = 0;  // n ln(sse/n) + 2k + 2k(k+1)/(n-k-1); NaN when n-k-1 <= 0 or sse = 0
    std::size_t points = 0;

    // sqrt(g' C g): the standard error of a quantity whose gradient with respect to the
    // coefficients is g (delta method). NaN when the covariance is undefined.
    double propagatedError(const std::vector<double>& gradient) const;
};

// The statistics of coefficients p at the points. The Jacobian is taken by central
// differences; the covariance is s² (J'J)^-1 with s² = sse / (n - k), undefined when n <= k
// or J'J is singular. x and y have the same length.
CurveFit curveFitStatistics(const CurveFunction& f, const std::vector<double>& p,
                            const std::vector<double>& x, const std::vector<double>& y);

// Levenberg-Marquardt from each start in turn (the routine of lm_fit.h); keeps the converged
// result with the lowest sum of squares whose coefficients and model values at every point
// are finite. Starts where the model is not defined at every point are passed over. Throws
// FitError(kFitNotDefined) when the model is undefined at a point for every start or every
// converged result, FitError(kFitDidNotConverge) when no start converges. Needs at least as many
// points as coefficients. `admissible`, when given, marks the coefficients that make physical sense
// (time constants above 0, say): an admissible result is preferred to any other, whatever its sum
// of squares.
CurveFit fitCurve(const CurveFunction& f, const std::vector<std::vector<double>>& starts,
                  const std::vector<double>& x, const std::vector<double>& y,
                  const std::function<bool(const std::vector<double>&)>& admissible = {});

// Ordinary linear least squares y ~ sum_j c_j * basis_j(x) over the points (normal equations
// with pivoting), for start values from linearised forms. Points where a basis function or y
// is not finite are left out. Empty when the system is singular or has too few points.
std::vector<double> linearLeastSquares(const std::vector<std::function<double(double)>>& basis,
                                       const std::vector<double>& x, const std::vector<double>& y);

// The inverse of the n x n row-major matrix m; false (m unchanged) when it is singular.
bool invertMatrix(std::vector<double>& m, std::size_t n);

}  // namespace hyx

#include "tools/linear_regression.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace hyx {

LinearFit linearRegression(const std::vector<double>& x, const std::vector<double>& y) {
    if (x.size() != y.size()) throw std::invalid_argument("linearRegression: lengths differ");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::size_t n = x.size();
    LinearFit fit;
    if (n < 2) {
        fit.slope = fit.intercept = fit.stdErrSlope = nan;
        return fit;
    }
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    double sxx = 0, syy = 0, sxy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = x[i] - mx, dy = y[i] - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    const double den = std::sqrt(sxx * syy);
    fit.r = den == 0.0 ? 0.0 : std::clamp(sxy / den, -1.0, 1.0);
    fit.slope = sxx == 0.0 ? nan : sxy / sxx;
    fit.intercept = my - fit.slope * mx;
    const double df = static_cast<double>(n) - 2.0;
    if (df <= 0.0 || sxx == 0.0) {
        fit.stdErrSlope = nan;
    } else {
        fit.stdErrSlope = std::sqrt(std::max(0.0, (1.0 - fit.r * fit.r)) * syy / sxx / df);
    }
    return fit;
}

}  // namespace hyx

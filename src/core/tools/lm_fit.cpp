#include "tools/lm_fit.h"

#include <cminpack.h>

#include <string>

namespace hyx {

namespace {

struct Problem {
    const ResidualFunction* residuals;
};

int evaluate(void* p, int /*m*/, int /*n*/, const double* x, double* fvec, int /*iflag*/) {
    auto* problem = static_cast<Problem*>(p);
    try {
        (*problem->residuals)(x, fvec);
    } catch (...) {
        return -1;  // stops the routine; the caller sees the failure through info < 0
    }
    return 0;
}

}  // namespace

LmResult leastSquares(const ResidualFunction& residuals, std::vector<double> start,
                      std::size_t residualCount) {
    const std::size_t n = start.size();
    const std::size_t m = residualCount;
    if (n == 0) throw FitError("Nothing to fit: the model has no coefficients.");
    if (n > m) {
        throw FitError("Improper input: " + std::to_string(n) + " coefficients need at least " +
                       std::to_string(n) + " points, got " + std::to_string(m) + ".");
    }

    const double ftol = 1.49012e-8;
    const double xtol = 1.49012e-8;
    const double gtol = 0.0;
    const int maxfev = static_cast<int>(200 * (n + 1));
    const double epsfcn = 2.22044604926e-16;
    const int mode = 1;
    const double factor = 100.0;

    std::vector<double> fvec(m), diag(n), fjac(m * n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m);
    std::vector<int> ipvt(n);
    int nfev = 0;
    Problem problem{&residuals};
    int info = lmdif(evaluate, &problem, static_cast<int>(m), static_cast<int>(n), start.data(),
                     fvec.data(), ftol, xtol, gtol, maxfev, epsfcn, diag.data(), mode, factor, 0,
                     &nfev, fjac.data(), static_cast<int>(m), ipvt.data(), qtf.data(), wa1.data(),
                     wa2.data(), wa3.data(), wa4.data());
    if (info == 0) throw FitError("Improper input to the least-squares routine.");
    if (info < 0) throw FitError("The model could not be evaluated.");
    return LmResult{std::move(start), info, nfev};
}

}  // namespace hyx

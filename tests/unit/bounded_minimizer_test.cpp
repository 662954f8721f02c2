#include "tools/bounded_minimizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "python_runner.h"

namespace hyx {
namespace {

TEST(BoundedMinimizerTest, FindsTheMinimumInsideTheBounds) {
    const auto r = minimizeBounded([](double x) { return (x - 0.3) * (x - 0.3); }, 0, 1);
    EXPECT_NEAR(r.x, 0.3, 1e-5);
    EXPECT_EQ(r.status, 0);
    // A minimum outside the interval ends near the bound, never on or beyond it.
    const auto edge = minimizeBounded([](double x) { return x; }, 0, 1);
    EXPECT_GT(edge.x, 0);
    EXPECT_LT(edge.x, 1e-4);
    // The evaluation limit stops the search.
    const auto capped = minimizeBounded([](double x) { return std::abs(x - 0.7); }, 0, 1, 1e-5, 3);
    EXPECT_EQ(capped.status, 1);
    EXPECT_EQ(capped.evaluations, 3);
    // A function without numbers ends the search with status 2 and no hang.
    const auto nan = minimizeBounded([](double) { return std::nan(""); }, 0, 1);
    EXPECT_EQ(nan.status, 2);
}

// Polynomials in |.| use only additions and multiplications, so both sides evaluate them to
// the same bits and every step of the search can be compared exactly.
TEST(BoundedMinimizerTest, AgreesWithTheReferenceMinimiserToTheLastDigit) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    struct Case {
        double c0, c1, c2, c3, target, lo, hi, xatol;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 60; ++i) {
        Case c{u(rng) * 10, u(rng) * 5,  u(rng) * 3, u(rng),
               u(rng) * 4,  -1 + u(rng), 1 + u(rng), i % 4 == 0 ? 1e-8 : 1e-5};
        cases.push_back(c);
    }
    std::ostringstream script;
    script << "from scipy.optimize import minimize_scalar\ncases = [\n";
    for (const auto& c : cases)
        script << " "
               << testsupport::pyList({c.c0, c.c1, c.c2, c.c3, c.target, c.lo, c.hi, c.xatol})
               << ",\n";
    script << "]\n"
              "for c0, c1, c2, c3, m, lo, hi, tol in cases:\n"
              "    f = lambda x: abs(((c3*x + c2)*x + c1)*x + c0 - m)\n"
              "    r = minimize_scalar(f, bounds=(lo, hi), method='bounded',\n"
              "                        options={'xatol': tol, 'maxiter': 500})\n"
              "    print('%.17g %.17g %d %d' % (r.x, r.fun, r.nfev, r.status))\n";
    const auto py = testsupport::runPython(script.str());
    ASSERT_EQ(py.exitCode, 0) << py.output;
    std::istringstream in(py.output);
    for (const auto& c : cases) {
        double x, fx;
        int nfev, status;
        ASSERT_TRUE(in >> x >> fx >> nfev >> status);
        const auto f = [&](double v) {
            return std::abs(((c.c3 * v + c.c2) * v + c.c1) * v + c.c0 - c.target);
        };
        const auto r = minimizeBounded(f, c.lo, c.hi, c.xatol, 500);
        EXPECT_EQ(r.x, x);
        EXPECT_EQ(r.fx, fx);
        EXPECT_EQ(r.evaluations, nfev);
        EXPECT_EQ(r.status, status);
    }
}

}  // namespace
}  // namespace hyx

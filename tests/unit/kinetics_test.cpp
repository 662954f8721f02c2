/*
 * Checks how records are split into kinetic steps, the plane-sheet uptake function, the curve fits
 * and the Student t functions, with NumPy and SciPy in a separate Python process as the numeric
 * reference. The step tests build record lines as text and send them through the parser. The fit
 * tests make weights from known coefficients plus fixed noise, fit them, pass our solution to the
 * Python script as JSON and compare its answer field by field. Tests share no changing state, so
 * their order does not matter.
 */
#include "tools/kinetics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "model/test_document.h"
#include "python_runner.h"
#include "tools/lm_fit.h"
#include "tools/student_t.h"

namespace hyx {
namespace {

// A record line: duration in s, weight in mg, data type, method (1 DVS), direction, stage.
std::string rec(int rid, double dur, double aw, double weight, int type, int method = 1,
                int sorption = 1, int stage = 0) {
    char buf[256];
    // The cast drops any fraction of a second from the clock field, while the duration keeps one
    // decimal. Four decimals for aw and weight let values such as 0.2503 come back as written.
    std::snprintf(buf, sizeof buf, "%d,%ld,%.1f,%.4f,%.4f,,,25.0,%d,%d,%d,%d,0,0,0,0,0,0,0.0", rid,
                  788918400L + static_cast<long>(dur), dur, aw, weight, type, method, sorption,
                  stage);
    return buf;
}

Record parsed(const std::string& line) {
    return parseRecord(line, 0);
}

TEST(KineticSteps, StepsAreRunsOfDvsReadingsClosedByAnEquilibrationOrEndpoint) {
    std::vector<Record> r;
    int id = 0;
    // Records get the ids 1, 2, 3 in call order. The defaults describe a DVS adsorption reading of
    // stage 0 at aw 0.1, so a call names just what differs.
    auto add = [&](double dur, double w, int type, int method = 1, int sorption = 1, int stage = 0,
                   double aw = 0.1) {
        r.push_back(parsed(rec(++id, dur, aw, w, type, method, sorption, stage)));
    };
    add(0, 100, kTypePreTest);  // outside every step
    add(60, 100.5, kTypeDVS);   // step 1 starts: t = 0
    add(120, 101, kTypeDVS);
    add(150, 101.2, kTypeDDI, 0);                               // a DDI reading interrupts nothing
    add(180, -1, kTypeDVS);                                     // negative weight: skipped
    add(240, NAN, kTypeDVS);                                    // not a number: skipped
    // The closing record is part of its step: it adds t = (300 - 60) / 60 = 4 min, and the step
    // takes its aw from here, 0.2503, not the 0.1 of the readings before it.
    add(300, 101.5, kTypeEquilibrationPoint, 1, 1, 0, 0.2503);  // closes step 1
    add(320, 55, kTypeEquilibrationPoint, 0);                   // DDI: no step
    add(360, 101.6, kTypeDVS, 1, 0, 1);                         // step 2
    add(420, 101.0, kTypeEndpoint, 1, 0, 1, 0.1002);
    add(480, 100.9, kTypeDVS, 1, 0, 2);  // step 3, unfinished
    // With no closing record, the step's aw comes from its last reading: 0.05, not the 0.1 one
    // minute earlier.
    add(540, 100.8, kTypeDVS, 1, 0, 2, 0.05);
    const auto steps = kineticSteps(r);
    ASSERT_EQ(steps.size(), 3u);
    const auto& s1 = steps[0];
    EXPECT_EQ(s1.number, 1u);
    EXPECT_TRUE(s1.complete);
    EXPECT_EQ(s1.t, (std::vector<double>{0, 1, 4}));
    EXPECT_EQ(s1.weight, (std::vector<double>{100.5, 101, 101.5}));
    // Counts the negative and the NAN weight. The DDI reading at 150 s is missing from t and
    // weight too, but is not counted here.
    EXPECT_EQ(s1.skipped, 2u);
    EXPECT_DOUBLE_EQ(s1.aw, 0.2503);
    // Records number stages from 0 and steps report them from 1, so stage 0 becomes 1.
    EXPECT_EQ(s1.stage, 1);
    EXPECT_TRUE(s1.adsorption);
    EXPECT_DOUBLE_EQ(s1.duration(), 4);
    EXPECT_EQ(steps[1].t, (std::vector<double>{0, 1}));
    EXPECT_FALSE(steps[1].adsorption);
    EXPECT_EQ(steps[1].stage, 2);
    EXPECT_TRUE(steps[1].complete);
    EXPECT_FALSE(steps[2].complete);
    EXPECT_EQ(steps[2].number, 3u);
    EXPECT_DOUBLE_EQ(steps[2].aw, 0.05);

    // A DDI test has no step.
    const std::vector<Record> ddi = {parsed(rec(1, 0, 0.3, 50, kTypeDDI, 0)),
                                     parsed(rec(2, 60, 0.5, 51, kTypeDDI, 0))};
    EXPECT_TRUE(kineticSteps(ddi).empty());
}

TEST(KineticSteps, ReadsTheRecordsOfATestDocument) {
    ValuePtr doc = createEmptyData();
    EXPECT_TRUE(kineticSteps(*doc).empty());
    appendRecords(*doc, {rec(1, 0, 0.1, 10, kTypeDVS), rec(2, 60, 0.1, 11, kTypeEndpoint)});
    EXPECT_EQ(kineticSteps(*doc).size(), 1u);
    // A malformed line makes the whole call throw; it is not passed over like a bad weight, and
    // the good step before it is not returned.
    appendRecords(*doc, {"1,2,3"});
    EXPECT_THROW(kineticSteps(*doc), ProcessingError);
}

TEST(PlaneSheetUptake, MatchesTwoMillionTermsOfTheSeriesToTwelveDecimals) {
    // The three values close around 0.1 would reveal a jump in the function there, as the
    // tolerance is far smaller than the change between them.
    const std::vector<double> xs = {1e-9,   1e-6, 1e-4, 0.003, 0.02, 0.0999, 0.1,
                                    0.1001, 0.25, 0.5,  1.0,   1.78, 3.0,    8.0};
    std::vector<double> ours;
    for (double x : xs) ours.push_back(planeSheetUptake(x));
    // Cutting the series at k near 4e6 costs nothing for these x: even at 1e-9 the last exponent
    // is about -2.47 * 1.6e13 * 1e-9 = -39000, so the dropped terms are zero.
    const auto run = testsupport::runPython(
        "import numpy as np\n"
        "k = 2.0*np.arange(0, 2000000) + 1\n"
        "for x in " +
        testsupport::pyList(xs) +
        ":\n"
        "    s = np.sum(8/(k**2*np.pi**2)*np.exp(-k**2*np.pi**2*x/4))\n"
        "    print('%.17g' % (1 - s))\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::istringstream in(run.output);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        double ref = 0;
        ASSERT_TRUE(in >> ref);
        EXPECT_NEAR(ours[i], ref, 1e-12) << xs[i];
    }
    // Zero is tested apart from the list because there no term decays and the cut series would be
    // off by about 1e-7.
    EXPECT_EQ(planeSheetUptake(0), 0);
    EXPECT_TRUE(std::isnan(planeSheetUptake(-1e-3)));
    EXPECT_EQ(planeSheetUptake(INFINITY), 1);
}

// SciPy's curve_fit from our solution and nearby, then every statistic computed afresh.
constexpr const char* kOracle = R"(
import json, sys, math
import numpy as np
from scipy.optimize import curve_fit, brentq
from scipy import stats
def F(x):
    x = np.atleast_1d(np.asarray(x, dtype=float))
    n = np.arange(0, 4000)[:, None]; k = 2*n + 1
    # The truncated series misses about 5e-5 at x = 0, where the uptake is 0 exactly.
    return np.where(x == 0, 0.0, 1 - np.sum(8/(k**2*np.pi**2)*np.exp(-k**2*np.pi**2*x[None, :]/4), axis=0))
c = json.loads(sys.argv[1])
t = np.array(c['t']); y = np.array(c['y']); L = c['thickness']/1000
models = {
 'exponential': (lambda t, w0, d, tau: w0 + d*(1 - np.exp(-t/tau)), lambda p: p[0] + p[1], [1, 1, 0]),
 'pek': (lambda t, w0, d1, t1, d2, t2: w0 + d1*(1 - np.exp(-t/t1)) + d2*(1 - np.exp(-t/t2)),
         lambda p: p[0] + p[1] + p[3], [1, 1, 0, 1, 0]),
 'fick': (lambda t, w0, d, D: w0 + d*F(D*60*t/L**2), lambda p: p[0] + p[1], [1, 1, 0]),
}
f, eq, g = models[c['model']]
best = None
for s in (1.0, 1.02, 0.98):
    p, cov = curve_fit(f, t, y, p0=np.array(c['coef'])*s, method='lm', maxfev=50000)
    sse = float(np.sum((y - f(t, *p))**2))
    if best is None or sse < best[2]: best = (p, cov, sse)
p, cov, sse = best
n, k = len(t), len(p)
e = eq(p); g = np.array(g, dtype=float)
ese = math.sqrt(g @ cov @ g)
q = stats.t.ppf(0.975, n - k)
frac = lambda tt: (f(tt, *p) - p[0])/(e - p[0]) - 0.99
t99 = brentq(lambda tt: float(np.atleast_1d(frac(tt))[0]), 1e-9, 1e6, xtol=1e-12, rtol=1e-14)
print(json.dumps({'coef': list(p), 'se': list(np.sqrt(np.diag(cov))), 'sse': sse,
  'r2': 1 - sse/float(np.sum((y - y.mean())**2)),
  'aicc': n*math.log(sse/n) + 2*k + 2*k*(k+1)/(n-k-1),
  'eq': e, 'ese': ese, 'lo': e - q*ese, 'hi': e + q*ese,
  'reached': (y[-1] - p[0])/(e - p[0]), 't99': t99}))
)";

// Error relative to b, the reference. The floor prevents 0 / 0 when both are zero; a nonzero a
// against a zero b gives a huge value and fails the check.
double rel(double a, double b) {
    return std::fabs(a - b) / std::max(std::fabs(b), 1e-300);
}

// Times are in minutes from 0, so 41 readings 5 min apart end at 200 min. The noise depends on the
// index alone, which gives the same data, and so the same fit, on every run.
KineticStep syntheticStep(KineticModel model, const std::vector<double>& truth, double dtMin,
                          int count, double thicknessMm) {
    KineticStep s;
    s.number = 1;
    for (int i = 0; i < count; ++i) {
        const double t = dtMin * i;
        // Reproducible reading noise of a few micrograms.
        const double noise = 0.004 * std::sin(1.7 * i + 0.3) + 0.002 * std::cos(5.1 * i);
        s.t.push_back(t);
        s.weight.push_back(kineticModelValue(model, truth, t, thicknessMm) + noise);
    }
    return s;
}

TEST(KineticFits, EachModelAndStatisticMatchesScipy) {
    struct Case {
        KineticModel model;
        std::vector<double> truth;
        double dt;
        int count;
        double thickness;
    };
    // Coefficients start with the initial weight, then pairs of change and time constant, or
    // change and diffusion coefficient for Fick. The Fick run ends at 400 min, where D*60*t/L² =
    // 1e-10 * 24000 / 1e-6 = 2.4, close to full uptake.
    const Case cases[] = {
        {KineticModel::Exponential, {100, 5, 30}, 5, 41, 0},
        {KineticModel::Exponential, {250, -3, 12}, 2, 30, 0},  // a desorption cut short
        {KineticModel::Pek, {100, 3, 4, 2, 60}, 2, 151, 0},
        {KineticModel::Fick, {100, 4, 1e-10}, 5, 81, 1.0},
    };
    const MoistureScale moisture{90.0, true, 0.5};
    for (const auto& c : cases) {
        SCOPED_TRACE(kineticModelName(c.model));
        const KineticStep step = syntheticStep(c.model, c.truth, c.dt, c.count, c.thickness);
        const KineticFit fit = fitKinetics(step, c.model, c.thickness, moisture);
        ASSERT_TRUE(fit.fitted()) << fit.error;
        const nlohmann::json in = {{"model", kineticModelName(c.model)},
                                   {"t", step.t},
                                   {"y", step.weight},
                                   {"coef", fit.fit.coef},
                                   {"thickness", c.thickness}};
        // SciPy starts at our coefficients and at 2 % above and below, and keeps the lowest error
        // sum. This proves that we stand at a minimum; a better one far away would go unseen here.
        const auto run = testsupport::runPython(kOracle, {in.dump()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto r = nlohmann::json::parse(run.output);
        EXPECT_LE(fit.fit.sse, r["sse"].get<double>() * (1 + 1e-7));
        for (std::size_t j = 0; j < fit.fit.coef.size(); ++j) {
            EXPECT_LT(rel(fit.fit.coef[j], r["coef"][j]), 1e-5) << j;
            // Looser than the coefficients, because curve_fit derives its covariance from a
            // finite-difference Jacobian.
            EXPECT_LT(rel(fit.fit.se[j], r["se"][j]), 2e-3) << j;
            // The fit found the truth within a few standard errors.
            EXPECT_LT(std::fabs(fit.fit.coef[j] - c.truth[j]), 5 * fit.fit.se[j] + 1e-9) << j;
        }
        EXPECT_NEAR(fit.fit.r2, r["r2"].get<double>(), 1e-9);
        EXPECT_NEAR(fit.fit.aicc, r["aicc"].get<double>(), 1e-5);
        EXPECT_NEAR(fit.equilibrium, r["eq"].get<double>(), 1e-6);
        // Found by error propagation through the full covariance matrix, since the initial weight
        // and the changes that add up to the equilibrium are correlated.
        EXPECT_LT(rel(fit.equilibriumSe, r["ese"]), 2e-3);
        EXPECT_NEAR(fit.ciLow, r["lo"].get<double>(), 1e-4);
        EXPECT_NEAR(fit.ciHigh, r["hi"].get<double>(), 1e-4);
        // Uses the last measured weight, noise included, not the fitted curve, so a value slightly
        // above 1 is possible.
        EXPECT_NEAR(fit.reached, r["reached"].get<double>(), 1e-6);
        EXPECT_LT(rel(fit.timeTo99, r["t99"]), 1e-6);
        ASSERT_TRUE(fit.equilibriumMc);
        // The moisture settings above are the dry weight 90 and an offset of 0.5. An equilibrium
        // of 105 gives 100 * 15 / 105 - 0.5 = 13.79.
        EXPECT_NEAR(*fit.equilibriumMc, 100 * (fit.equilibrium - 90) / fit.equilibrium - 0.5,
                    1e-12);
        if (c.model == KineticModel::Exponential) {
            // Solving 1 - exp(-t/tau) = 0.99 gives t = tau * ln 100, about 4.6 tau: 138 min for
            // tau = 30.
            EXPECT_NEAR(fit.timeTo99, fit.fit.coef[2] * std::log(100.0), 1e-12);
        }
        if (c.model == KineticModel::Pek) {
            // Swapping the two processes leaves the curve unchanged, so the fit must order them,
            // smaller time constant first; otherwise the comparison with the truth above could
            // fail on a perfect fit.
            EXPECT_LE(fit.fit.coef[2], fit.fit.coef[4]);
        }
    }
}

TEST(KineticFits, TooFewPointsDegenerateStepsAndNoMoistureSettings) {
    // A fit needs one point more than it has coefficients: 3 + 1 for the exponential and Fick
    // models, 5 + 1 for PEK.
    KineticStep three = syntheticStep(KineticModel::Exponential, {10, 1, 5}, 1, 3, 0);
    const MoistureScale none;
    struct Case {
        KineticModel model;
        const char* error;
    };
    const Case cases[] = {
        {KineticModel::Exponential, "Too few points for this model: 3 given, 4 needed."},
        {KineticModel::Pek, "Too few points for this model: 3 given, 6 needed."},
        {KineticModel::Fick, "Too few points for this model: 3 given, 4 needed."},
    };
    for (const auto& c : cases) EXPECT_EQ(fitKinetics(three, c.model, 1.0, none).error, c.error);

    // Four points: fitted, but no AICc (n - k - 1 = 0).
    const KineticStep four = syntheticStep(KineticModel::Exponential, {10, 1, 5}, 2, 4, 0);
    const KineticFit fit4 = fitKinetics(four, KineticModel::Exponential, 0, none);
    ASSERT_TRUE(fit4.fitted()) << fit4.error;
    EXPECT_TRUE(std::isnan(fit4.fit.aicc));
    EXPECT_FALSE(fit4.equilibriumMc);

    // A flat step: no change to fit, so neither R² nor how far it came.
    KineticStep flat;
    flat.t = {0, 1, 2, 3, 4, 5};
    flat.weight.assign(6, 42.0);
    const KineticFit f = fitKinetics(flat, KineticModel::Exponential, 0, none);
    // With a change of 0 every time constant fits equally well, so both outcomes are accepted. If
    // it is fitted, R² would divide by a total variation of 0 and must be NaN.
    if (f.fitted()) {
        EXPECT_TRUE(std::isnan(f.fit.r2));
        EXPECT_NEAR(f.equilibrium, 42.0, 1e-6);
    } else {
        EXPECT_EQ(f.error, kFitDidNotConverge);
    }

    // The best model by AICc; none when no fit has an AICc.
    const auto results =
        analyzeKinetics({four, syntheticStep(KineticModel::Pek, {100, 3, 4, 2, 60}, 2, 151, 0)},
                        {KineticModel::Exponential, KineticModel::Pek}, 0, none);
    // The four-point step gets no AICc from the exponential model and too few points for PEK, so
    // no index can be chosen. In the second step, index 1 is PEK, the model that made the data.
    EXPECT_EQ(results[0].best, -1);
    EXPECT_EQ(results[1].best, 1);
}

TEST(KineticFits, AFitThatRunsAwayIsReportedAsNotConverged) {
    // The minimum lies at minus infinity: the routine runs out of evaluations.
    const CurveFunction f = [](const double* p, double) { return std::exp(p[0]); };
    try {
        // All targets are 0 and exp(p) keeps falling towards 0 as p falls, so each move improves
        // the fit without an end.
        fitCurve(f, {{1.0}}, {0, 1, 2}, {0, 0, 0});
        FAIL();
    } catch (const FitError& e) {
        EXPECT_STREQ(e.what(), kFitDidNotConverge);
    }
}

TEST(StudentT, QuantilesMatchScipy) {
    const std::vector<double> dofs = {1, 2, 3, 4.5, 10, 37, 200};
    const auto run =
        testsupport::runPython("from scipy import stats\nfor d in " + testsupport::pyList(dofs) +
                               ":\n    print('%.17g' % stats.t.ppf(0.975, d))\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::istringstream in(run.output);
    for (double d : dofs) {
        double ref = 0;
        ASSERT_TRUE(in >> ref);
        // The tolerance scales with the quantile, which runs from about 12.7 at 1 degree of
        // freedom to 1.97 at 200. The next check feeds SciPy's quantile, not ours, to the
        // distribution function, so errors in the two functions cannot cancel out.
        EXPECT_NEAR(studentTQuantile(0.975, d), ref, 1e-9 * ref) << d;
        EXPECT_NEAR(studentTCdf(ref, d), 0.975, 1e-10) << d;
    }
}

}  // namespace
}  // namespace hyx

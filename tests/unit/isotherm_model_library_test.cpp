/*
 * Checks the fits, ranking, refusals and hysteresis area of a library of 17 isotherm models
 * against results worked out independently. Fixed point sets go through fitModelLibrary, the
 * coefficients found are handed as JSON to a Python script, and SciPy refines them and returns its
 * own statistics for comparison. The hysteresis area is checked the same way against NumPy. The
 * remaining tests use small inputs whose order and error texts are written out here. The tests
 * that call Python need an interpreter with both packages.
 */
#include "tools/isotherm_model_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "python_runner.h"

namespace hyx {
namespace {

using testsupport::pyList;

// SciPy's Levenberg-Marquardt from our solution and from perturbations of it (the best one
// kept), with the statistics computed independently. Prints one JSON object per model.
constexpr const char* kOracle = R"(
import json, sys, math
import numpy as np
from scipy.optimize import curve_fit
F = {
 'GAB': lambda a, C, K, m0: m0*C*K*a/((1-K*a)*(1-K*a+C*K*a)),
 'BET': lambda a, C, m0: m0*C*a/((1-a)*(1+(C-1)*a)),
 'DLP': lambda a, b0, b1, b2, b3: b0 + b1*np.log(-np.log(a)) + b2*np.log(-np.log(a))**2 + b3*np.log(-np.log(a))**3,
 'Oswin': lambda a, p, q: p*(a/(1-a))**q,
 'Halsey': lambda a, p, q: (-p/np.log(a))**(1/q),
 'Henderson': lambda a, p, q: (-np.log(1-a)/p)**(1/q),
 'Smith': lambda a, p, q: p - q*np.log(1-a),
 'Chung-Pfost': lambda a, p, q: p - q*np.log(-np.log(a)),
 'Caurie': lambda a, p, q: np.exp(p + q*a),
 'Iglesias-Chirife': lambda a, p, q: p*a/(1-a) + q,
 'Kuhn': lambda a, p, q: p/np.log(a) + q,
 'Freundlich': lambda a, p, q: p*a**(1/q),
 'Langmuir': lambda a, p, q: p*q*a/(1+q*a),
 'Lewicki': lambda a, p, q: p*(1/a-1)**(q-1),
 'Hailwood-Horrobin': lambda a, p, q, r: a/(p + q*a - r*a*a),
 'Ferro-Fontan': lambda a, p, q, r: (p/np.log(q/a))**(1/r),
 'Peleg': lambda a, p, q, r, s: p*a**q + r*a**s,
}
cases = json.loads(sys.argv[1])
out = []
for c in cases:
    f = F[c['name']]
    aw = np.array(c['aw'], dtype=np.float32).astype(np.float64)
    m = np.array(c['wc'], dtype=np.float32).astype(np.float64)
    ours = np.array(c['coef'])
    best = None
    with np.errstate(all='ignore'):
        for scale in ([1.0]*len(ours), [1.05]*len(ours), [0.95]*len(ours), [1.1, 0.9]*3):
            try:
                p, cov = curve_fit(f, aw, m, p0=ours*np.array(scale[:len(ours)]), method='lm', maxfev=20000)
            except Exception:
                continue
            sse = float(np.sum((m - f(aw, *p))**2))
            if math.isfinite(sse) and (best is None or sse < best[2]):
                best = (p, cov, sse)
    p, cov, sse = best
    n, k = len(aw), len(p)
    r2 = 1 - sse/float(np.sum((m - m.mean())**2))
    aicc = n*math.log(sse/n) + 2*k + 2*k*(k+1)/(n-k-1) if n-k-1 > 0 else None
    out.append({'name': c['name'], 'coef': list(p), 'se': list(np.sqrt(np.diag(cov))),
                'sse': sse, 'ours_sse': float(np.sum((m - f(aw, *ours))**2)),
                'r2': r2, 'aicc': aicc, 'rmse': math.sqrt(sse/n)})
print(json.dumps(out))
)";

// A food isotherm (moisture in percent) with both branches.
const std::vector<double> kAw = {0.11, 0.23, 0.33, 0.43, 0.53, 0.64, 0.75,
                                 0.85, 0.75, 0.64, 0.53, 0.43, 0.33, 0.23};
// Pairs with kAw by index. The first eight values belong to rising water activity up to 0.85, the
// last six to the way back down, so 0.75 appears with 12.54 and again with 13.41.
const std::vector<double> kWc = {2.51,  3.87,  4.98,  6.02, 7.40, 9.31, 12.54,
                                 18.02, 13.41, 10.52, 8.61, 7.21, 6.02, 4.71};

// The split at index 8 has to follow the layout of the two lists above; a value inserted in the
// rising part moves it.
ModelPoints foodPoints() {
    ModelPoints p{kAw, kWc, {}};
    for (std::size_t i = 0; i < kAw.size(); ++i) p.adsorption.push_back(i < 8);
    return p;
}

// Measured against b, the reference, so the order of arguments matters. The tiny floor avoids
// dividing by zero: with b = 0 any real difference becomes huge and fails the check.
double rel(double a, double b) {
    return std::fabs(a - b) / std::max(std::fabs(b), 1e-300);
}

// A steep type III isotherm of 12 points (a crystalline sugar, say), moisture in percent.
ModelPoints steepPoints() {
    ModelPoints p;
    for (int i = 0; i < 12; ++i) {
        // Runs from 0.08 to 0.905, inside 0 to 1, where the logarithms and 1 - aw in the model
        // formulas stay defined.
        const double aw = 0.08 + 0.075 * i;
        p.aw.push_back(aw);
        // The sixth power keeps the curve flat at first and steep at the end: about 0.42 at aw
        // 0.08 and 5.6 at 0.905. The sine adds a small scatter that is the same on every run.
        p.wc.push_back(0.4 + 0.3 * aw + 9 * std::pow(aw, 6) + 0.01 * std::sin(2.3 * i));
        p.adsorption.push_back(true);
    }
    return p;
}

// compared counts the models whose every coefficient is determined (and so compared with
// SciPy's).
void checkAgainstScipy(const ModelPoints& points, std::size_t expectFitted, std::size_t& compared) {
    // The count goes out through a parameter because ASSERT macros need a function returning void.
    // Setting it to 0 first means an early return also fails the caller's lower bound.
    compared = 0;
    const ModelLibraryResult result = fitModelLibrary(points);
    ASSERT_EQ(result.models.size(), 17u);

    nlohmann::json cases = nlohmann::json::array();
    // Holds pointers into result.models, which must stay unchanged while they are in use. Entries
    // are added together with those of cases, so index i means the same model here and in the
    // script's answer.
    std::vector<const LibraryFit*> fitted;
    for (const auto& fit : result.models) {
        if (!fit.fitted()) continue;
        const auto& info = libraryModels()[fit.model];
        std::vector<double> aw, wc;
        for (std::size_t i = 0; i < points.aw.size(); ++i) {
            // Has to pick the same points as the library, or SciPy would solve another problem. An
            // aw of exactly 0.5 is left out; of the 14 food points 7 remain.
            if (info.belowHalfOnly && !(points.aw[i] < 0.5)) continue;
            aw.push_back(points.aw[i]);
            wc.push_back(points.wc[i]);
        }
        EXPECT_EQ(fit.points, aw.size()) << info.name;
        cases.push_back({{"name", info.name}, {"aw", aw}, {"wc", wc}, {"coef", fit.fit.coef}});
        fitted.push_back(&fit);
    }
    EXPECT_EQ(fitted.size(), expectFitted);

    const auto run = testsupport::runPython(kOracle, {cases.dump()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto ref = nlohmann::json::parse(run.output);
    ASSERT_EQ(ref.size(), fitted.size());
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        const LibraryFit& fit = *fitted[i];
        const auto& r = ref[i];
        const std::string name = r["name"];
        SCOPED_TRACE(name);
        // Our minimum is as low as SciPy's (SciPy started from it and from nearby points).
        EXPECT_LE(fit.fit.sse, r["sse"].get<double>() * (1 + 1e-7) + 1e-12);
        // The script evaluates its own formula at our coefficients. Agreement here shows that both
        // sides mean the same model by the same coefficient order, apart from whether the minimum
        // was found.
        EXPECT_LT(rel(fit.fit.sse, r["ours_sse"]), 1e-9);
        // Where the points leave a coefficient undetermined (its standard error above its
        // size, BET's C running off to infinity on a type III isotherm, say) any point of
        // the flat valley is a solution: only the sum of squares can be compared.
        bool determined = true;
        // One coefficient with a standard error as large as itself is enough to leave the whole
        // model out of the coefficient comparison.
        for (std::size_t j = 0; j < fit.fit.coef.size(); ++j)
            determined = determined && r["se"][j].get<double>() < std::fabs(r["coef"][j].get<double>());
        if (determined) {
            ++compared;
            for (std::size_t j = 0; j < fit.fit.coef.size(); ++j) {
                EXPECT_LT(rel(fit.fit.coef[j], r["coef"][j]), 1e-4) << j;
                // Looser than the coefficient check: curve_fit is given no derivatives and
                // estimates them by finite differences, which its standard errors inherit.
                EXPECT_LT(rel(fit.fit.se[j], r["se"][j]), 2e-3) << j;
            }
        }
        EXPECT_NEAR(fit.fit.r2, r["r2"].get<double>(), 1e-7);
        EXPECT_LT(rel(fit.rmse, r["rmse"]), 1e-6);
        // The script gives null when n - k - 1 is not above 0, where the AICc correction would
        // divide by zero or change sign. The library must report NaN in the same case.
        if (r["aicc"].is_null())
            EXPECT_TRUE(std::isnan(fit.fit.aicc));
        else
            EXPECT_NEAR(fit.fit.aicc, r["aicc"].get<double>(), 1e-5);
    }
}

TEST(IsothermModelLibrary, EveryFittedModelIsTheLeastSquaresSolutionScipyFinds) {
    {
        SCOPED_TRACE("food isotherm with both branches");
        // Every model fits; all but one have every coefficient determined.
        std::size_t compared = 0;
        checkAgainstScipy(foodPoints(), 17, compared);
        // A lower bound on how many models had their coefficients compared. Without it the test
        // could pass with nearly all of them skipped as undetermined.
        EXPECT_GE(compared, 16u);
    }
    {
        SCOPED_TRACE("steep isotherm");
        std::size_t compared = 0;
        // All 17 models must fit here as well, but up to three may have a coefficient the points
        // do not determine.
        checkAgainstScipy(steepPoints(), 17, compared);
        EXPECT_GE(compared, 14u);
    }
}

TEST(IsothermModelLibrary, RanksByAiccThenUnrankedThenFailedInTableOrder) {
    // Four points: models of three coefficients have n = k + 1 (no AICc); DLP and Peleg have
    // too few points; BET has only two points below aw 0.5.
    const ModelPoints points{{0.2, 0.4, 0.6, 0.8}, {3.1, 5.2, 8.0, 13.9}, {true, true, true, true}};
    // With n = 4, two coefficients leave n - k - 1 = 1 and can be ranked, while three leave 0 and
    // cannot. That gives 11 ranked models and 6 others.
    const ModelLibraryResult r = fitModelLibrary(points);
    ASSERT_EQ(r.models.size(), 17u);
    std::size_t i = 0;
    double last = -INFINITY;
    // Stops at the first model without a rank, and the next loop goes on from the same i. A ranked
    // model found after that point fails the check for rank 0.
    for (; i < r.models.size() && r.models[i].rank > 0; ++i) {
        EXPECT_EQ(r.models[i].rank, static_cast<int>(i) + 1);
        // Equal values are allowed. A NaN fails as well, since any comparison with it is false, so
        // a model without AICc cannot pass as ranked.
        EXPECT_GE(r.models[i].fit.aicc, last);
        last = r.models[i].fit.aicc;
    }
    std::vector<std::string> rest;
    for (; i < r.models.size(); ++i) {
        const auto& fit = r.models[i];
        EXPECT_EQ(fit.rank, 0);
        // Fitted models add only their name and failed ones also their message, so a single list
        // checks the order, the outcome and the wording.
        rest.push_back(libraryModels()[fit.model].name + (fit.fitted() ? "" : ": " + fit.error));
    }
    EXPECT_EQ(rest, (std::vector<std::string>{
                        "GAB", "Hailwood-Horrobin", "Ferro-Fontan",
                        "BET: Too few points for this model: 2 given, 3 needed.",
                        "DLP: Too few points for this model: 4 given, 5 needed.",
                        "Peleg: Too few points for this model: 4 given, 5 needed."}));
    EXPECT_FALSE(r.hysteresis);  // one branch only
}

TEST(IsothermModelLibrary, RefusesTooFewPointsAndReportsModelsUndefinedAtAPoint) {
    try {
        // Fewer than three points refuse the whole call with an exception, unlike the errors kept
        // per model in the other tests.
        fitModelLibrary({{0.3, 0.5}, {4.0, 6.0}, {true, true}});
        FAIL();
    } catch (const FitError& e) {
        EXPECT_STREQ(e.what(), "Model fitting needs at least 3 points; 2 given.");
    }
    // An aw of 1 leaves every model with ln(1 - aw), aw / (1 - aw) or ln(-ln aw) undefined.
    const ModelLibraryResult r = fitModelLibrary(
        {{0.2, 0.4, 0.6, 0.8, 1.0}, {3, 5, 8, 14, 30}, {true, true, true, true, true}});
    // One point at aw 1 spoils some models but not the call: each failure is stored with its
    // model. Models not named below are left unchecked.
    for (const auto& fit : r.models) {
        const std::string name = libraryModels()[fit.model].name;
        if (name == "Smith" || name == "Oswin" || name == "Chung-Pfost" || name == "Henderson" ||
            name == "Iglesias-Chirife" || name == "Kuhn") {
            EXPECT_FALSE(fit.fitted()) << name;
            EXPECT_EQ(fit.error, kFitNotDefined) << name;
        }
        // Five points are enough for DLP, so its refusal comes from the range of water activities
        // and has a text of its own.
        if (name == "DLP") {
            EXPECT_EQ(fit.error, "The DLP model needs water activities above 0 and below 1.");
        }
        // Both formulas, exp(p + q * aw) and p * aw^(1/q), stay finite at aw 1, so these models
        // must still fit.
        if (name == "Caurie" || name == "Freundlich") {
            EXPECT_TRUE(fit.fitted()) << name;
        }
    }
}

TEST(IsothermModelLibrary, HysteresisAreaMatchesTrapezoidsOnTheUnionOfBothBranches) {
    struct Case {
        const char* name;
        ModelPoints points;
    };
    const Case cases[] = {
        {"food isotherm", foodPoints()},
        // Branches at different water activities, desorption below in part, a repeated aw.
        {"crossing",
         {{0.1, 0.3, 0.5, 0.7, 0.9, 0.85, 0.6, 0.6, 0.4, 0.2},
          {2, 4, 6, 9, 15, 12, 9.5, 8.5, 5.5, 2.5},
          {true, true, true, true, true, false, false, false, false, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The area covers only the range both branches reach: 0.23 to 0.75 for the food points,
        // 0.2 to 0.85 for the crossing ones. A repeated aw within a branch counts once with its
        // mean, so the two readings at 0.6 become 9.
        const auto h = hysteresisArea(c.points);
        ASSERT_TRUE(h);
        std::vector<double> ads, des;
        // The flags travel as 1.0 and 0.0 in a number list, and the script turns them back into
        // booleans with == 1.
        for (bool a : c.points.adsorption) ads.push_back(a ? 1.0 : 0.0);
        const auto run = testsupport::runPython(
            "import numpy as np\n"
            "aw = np.array(" +
            pyList(c.points.aw) + "); m = np.array(" + pyList(c.points.wc) + "); ads = np.array(" +
            pyList(ads) +
            ") == 1\n"
            "def branch(sel):\n"
            "    xs = sorted(set(aw[sel]))\n"
            "    return np.array(xs), np.array([m[sel][aw[sel] == x].mean() for x in xs])\n"
            "xa, ya = branch(ads); xd, yd = branch(~ads)\n"
            "lo, hi = max(xa[0], xd[0]), min(xa[-1], xd[-1])\n"
            "g = np.unique(np.concatenate(([lo, hi], xa, xd))); g = g[(g >= lo) & (g <= hi)]\n"
            "d = np.interp(g, xd, yd) - np.interp(g, xa, ya)\n"
            "print(lo, hi, float(np.sum((d[1:] + d[:-1]) / 2 * np.diff(g))))\n");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        double lo = 0, hi = 0, area = 0;
        // All three numbers must be read, otherwise the zeros set above would be compared as if
        // Python had printed them.
        ASSERT_EQ(std::sscanf(run.output.c_str(), "%lf %lf %lf", &lo, &hi, &area), 3);
        // The limits are water activities taken from the input, not calculated, so they can be
        // held to near exact equality; the area is a sum and gets a tolerance.
        EXPECT_DOUBLE_EQ(h->awFrom, lo);
        EXPECT_DOUBLE_EQ(h->awTo, hi);
        EXPECT_NEAR(h->area, area, 1e-12);
    }
    EXPECT_GT(hysteresisArea(foodPoints())->area, 0);  // desorption above adsorption
    // Branches that do not overlap in aw.
    EXPECT_FALSE(hysteresisArea({{0.1, 0.2, 0.5, 0.6}, {1, 2, 5, 6}, {true, true, false, false}}));
}

}  // namespace
}  // namespace hyx

#include "tools/mixing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "python_runner.h"
#include "tools/isotherm_file.h"
#include "tools/shown_decimals.h"

namespace hyx {
namespace {

ValuePtr row(double aw, double mc, double type = 3, double method = 0) {
    Value::List cells(isorow::size);
    for (auto& c : cells) c = Value::none();
    cells[isorow::aw] = Value::real(aw);
    cells[isorow::temperature] = Value::real(25);
    cells[isorow::dataType] = Value::real(type);
    cells[isorow::method] = Value::real(method);
    cells[isorow::sorption] = Value::real(1);
    cells[isorow::moisture] = Value::real(mc);
    return Value::list(std::move(cells));
}

// A DDI isotherm following m = b0 + b1 x + b2 x^2 + b3 x^3, x = ln(-ln aw).
Value::List ddiIsotherm(const std::vector<double>& aw, const std::vector<double>& b) {
    Value::List rows;
    for (double a : aw) {
        const double x = std::log(-std::log(a));
        rows.push_back(row(a, b[0] + b[1] * x + b[2] * x * x + b[3] * x * x * x));
    }
    return rows;
}

TEST(MixingTest, DryMassFractionsWorkedValue) {
    const DryBasis d = dryMassFractions({{"a", 0.3, 100, 5}, {"b", 0.6, 100, 10}});
    ASSERT_EQ(d.fractions.size(), 2u);
    // Solids 95.238 g and 90.909 g.
    EXPECT_NEAR(d.fractions[0], 95.238 / (95.238 + 90.909), 1e-5);
    EXPECT_NEAR(d.fractions[0], 0.5116, 5e-5);
    EXPECT_NEAR(d.fractions[1], 0.4884, 5e-5);
    EXPECT_NEAR(d.averageMc, 7.442, 5e-4);
    EXPECT_EQ(d.fractions[0], static_cast<float>(d.fractions[0]));  // held as 32-bit floats
}

TEST(MixingTest, ListedValuesHaveThreeDecimals) {
    const std::pair<double, double> cases[] = {
        {0.12345, 0.123}, {0.1235, 0.123},    {2.0005, 2.001},
        {0.0005, 0.001},  {-1.23456, -1.235}, {7.0, 7.0},
    };
    for (const auto& [in, out] : cases) EXPECT_DOUBLE_EQ(roundedAsShown(in, 3), out) << in;
}

TEST(MixingTest, ChiLinesUseTheirOwnRowsInRange) {
    const Value::List a = ddiIsotherm({0.2, 0.3, 0.4, 0.5, 0.6}, {8, -3, 0.5, -0.1});
    const ChiLine all = chiLine(a, 0.2, 0.6);
    EXPECT_EQ(all.points, 5u);
    EXPECT_EQ(chiLine(a, 0.3, 0.5).points, 3u);  // both ends included
    EXPECT_EQ(chiLine(a, 0.61, 0.9).points, 0u);

    // A DVS isotherm counts only its equilibration (4) and end (6) rows.
    Value::List dvs{row(0.2, 3, 5, 1), row(0.25, 3.5, 4, 1), row(0.3, 99, 5, 1),
                    row(0.35, 4.5, 6, 1), row(0.4, 5.2, 4, 1)};
    const ChiLine d = chiLine(dvs, 0.0, 1.0);
    EXPECT_EQ(d.points, 3u);
    // The same three rows alone give the same line.
    Value::List kept{row(0.25, 3.5, 4, 1), row(0.35, 4.5, 6, 1), row(0.4, 5.2, 4, 1)};
    EXPECT_DOUBLE_EQ(chiLine(kept, 0, 1).slope, d.slope);

    // An ingredient without rows between the smallest and largest initial aw stops the mix.
    const Value::List wet = ddiIsotherm({0.8, 0.85, 0.9}, {8, -3, 0.5, -0.1});
    try {
        mixByChi({{"dry", 0.3, 100, 5}, {"wet", 0.6, 50, 12}}, {&a, &wet});
        ADD_FAILURE();
    } catch (const MixingError& e) {
        EXPECT_STREQ(e.what(), kNoDataInAwRange);
    }
}

TEST(MixingTest, ChartSeriesFollowTheRowTypes) {
    struct Case {
        const char* what;
        Value::List rows;
        std::vector<double> plottedAw;
    } cases[] = {
        {"DVS: equilibration and end rows",
         {row(0.2, 3, 5, 1), row(0.25, 3.5, 4, 1), row(0.3, 99, 5, 1), row(0.35, 4.5, 6, 1)},
         {0.25, 0.35}},
        {"first row an equilibration point",
         {row(0.25, 3.5, 4, 1), row(0.3, 99, 5, 1), row(0.35, 4.5, 6, 1)},
         {0.25, 0.35}},
        {"DDI: every row",
         {row(0.2, 3, 3, 2), row(0.3, 4, 5, 2), row(0.4, 5, 1, 2)},
         {0.2, 0.3, 0.4}},
    };
    for (const auto& c : cases) {
        std::vector<double> got;
        for (const auto& p : plottedIsotherm(c.rows)) got.push_back(p.x);
        EXPECT_EQ(got, c.plottedAw) << c.what;
    }
    // The chi curve holds the chi line's own rows.
    const Value::List a = ddiIsotherm({0.2, 0.3, 0.4, 0.5}, {8, -3, 0.5, -0.1});
    const auto chi = chiLinePoints(a, 0.3, 0.4);
    ASSERT_EQ(chi.size(), 2u);
    EXPECT_DOUBLE_EQ(chi[0].x, chiOf(0.3));

    // The combined curve: 0.10 .. 0.99 in steps of 0.01, cut at the largest plotted aw.
    const std::vector<double> b{8, -3, 0.5, -0.1};
    const auto full = combinedDlpCurve(b, 1.0);
    ASSERT_EQ(full.size(), 90u);
    EXPECT_DOUBLE_EQ(full.front().x, 0.10);
    EXPECT_DOUBLE_EQ(full.back().x, 0.99);
    EXPECT_DOUBLE_EQ(full[5].y, EvalDlp(b, 0.15));
    EXPECT_EQ(combinedDlpCurve(b, 0.5).back().x, 0.5);
    EXPECT_EQ(combinedDlpCurve(b, 0.505).size(), 41u);
}

TEST(MixingTest, IngredientFilesThatGiveNoMoistureAreRefused) {
    auto refusal = [](auto f) {
        try {
            f();
        } catch (const MixingError& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    const Value::List one{row(0.3, 5)};
    const Value::List good = ddiIsotherm({0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, {8, -3, 0.5, -0.1});
    EXPECT_EQ(refusal([&] { ingredientInitialMoisture(one, 0.3, true, "a.isotherm"); }),
              kNoDataInAwRange);
    EXPECT_EQ(refusal([&] { ingredientInitialMoisture({}, 0.3, false, "a.isotherm"); }),
              "Isotherm a.isotherm has missing or bad DLP data!");
    EXPECT_NEAR(ingredientInitialMoisture(good, 0.45, false, "g.isotherm"),
                8 - 3 * std::log(-std::log(0.45)) + 0.5 * std::pow(std::log(-std::log(0.45)), 2) -
                    0.1 * std::pow(std::log(-std::log(0.45)), 3),
                1e-6);

    IsothermFileData iso;
    EXPECT_EQ(refusal([&] { mixingDlpCoefficients(iso, "x.isotherm"); }),
              "Isotherm x.isotherm has missing or bad DLP data!");
    iso.dlpCoef = coefficientsValue({std::nan(""), 1, 2, 3});
    EXPECT_EQ(refusal([&] { mixingDlpCoefficients(iso, "x.isotherm"); }),
              "Isotherm x.isotherm has missing or bad DLP data!");
    iso.dlpCoef = coefficientsValue({1, 2, 3, 4});
    EXPECT_EQ(mixingDlpCoefficients(iso, "x.isotherm"), (std::vector<double>{1, 2, 3, 4}));
}

struct RandomMix {
    std::vector<MixingIngredient> ingredients;
    std::vector<Value::List> rows;
    std::vector<std::vector<double>> coef;
    std::vector<std::vector<double>> aw, mc;
};

RandomMix randomMix(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    RandomMix m;
    const int n = 2 + static_cast<int>(u(rng) * 3);
    for (int i = 0; i < n; ++i) {
        std::vector<double> b{6 + 6 * u(rng), -3 - 2 * u(rng), 0.3 + 0.6 * u(rng),
                              -0.1 - 0.2 * u(rng)};
        std::vector<double> aw;
        for (double a = 0.08 + 0.05 * u(rng); a < 0.92; a += 0.04 + 0.04 * u(rng)) aw.push_back(a);
        m.rows.push_back(ddiIsotherm(aw, b));
        std::vector<double> mcs;
        for (const auto& r : m.rows.back()) mcs.push_back(r->items()[isorow::moisture]->asDouble());
        m.aw.push_back(aw);
        m.mc.push_back(mcs);
        m.coef.push_back(b);
        // The first two span at least 0.2 of aw, so every isotherm has rows in range.
        const double a0 = roundedAsShown(i == 0   ? 0.15 + 0.2 * u(rng)
                                         : i == 1 ? 0.55 + 0.3 * u(rng)
                                                  : 0.2 + 0.6 * u(rng),
                                         3);
        m.ingredients.push_back({"i" + std::to_string(i), a0, roundedAsShown(10 + 200 * u(rng), 3),
                                 roundedAsShown(chiInitialMoisture(m.rows.back(), a0), 3)});
    }
    return m;
}

TEST(MixingTest, RandomMixesMatchAnIndependentComputation) {
    std::mt19937 rng(42);
    std::vector<RandomMix> mixes;
    std::ostringstream script;
    script << "import numpy as np\n"
              "from scipy.stats import linregress\n"
              "from scipy.optimize import minimize_scalar\n"
              "def dlp(b, a):\n"
              "    x = np.log(-np.log(a))\n"
              "    return b[0] + b[1]*x + b[2]*x**2 + b[3]*x**3\n"
              "def mix(aw0, mass, mc0, isos, coefs):\n"
              "    mc0 = np.array(mc0)\n"
              "    solids = (np.array(mass)*(1 - (mc0/100)/(1 + mc0/100))).astype(np.float32)\n"
              "    f = (solids/np.float32(solids.sum(dtype=np.float32))).astype(np.float32)\n"
              "    f = f.astype(np.float64)\n"
              "    M = float(np.sum(f*mc0))\n"
              "    lo, hi = min(aw0), max(aw0)\n"
              "    s, b = [], []\n"
              "    for aw, mc in isos:\n"
              "        aw, mc = np.array(aw), np.array(mc)\n"
              "        keep = (aw >= lo) & (aw <= hi)\n"
              "        chi = (-np.log(-np.log(aw[keep]))).astype(np.float32).astype(np.float64)\n"
              "        r = linregress(chi, mc[keep])\n"
              "        s.append(abs(r.slope)); b.append(r.intercept)\n"
              "    s, b = np.array(s), np.array(b)\n"
              "    X = (M - np.sum(f*b))/np.sum(f*s)\n"
              "    B = np.array([np.sum(f*np.array(c)[:, j]) for j in range(4) for c in [coefs]],\n"
              "                 dtype=np.float32).astype(np.float64)\n"
              "    r = minimize_scalar(lambda a: abs(dlp(B, a) - M), bounds=(0, 1),\n"
              "                        method='bounded', options={'xatol': 1e-5, 'maxiter': 500})\n"
              "    out = [M, X, np.exp(-np.exp(-X))] + list(s*X + b) + [r.x]\n"
              "    out += [dlp(c, r.x) for c in coefs]\n"
              "    print(' '.join('%.17g' % v for v in out))\n";
    for (int k = 0; k < 25; ++k) {
        mixes.push_back(randomMix(rng));
        const RandomMix& m = mixes.back();
        std::vector<double> aw0, mass, mc0;
        for (const auto& in : m.ingredients) {
            aw0.push_back(in.aw);
            mass.push_back(in.mass);
            mc0.push_back(in.initialMc);
        }
        script << "mix(" << testsupport::pyList(aw0) << ", " << testsupport::pyList(mass) << ", "
               << testsupport::pyList(mc0) << ", [";
        for (std::size_t i = 0; i < m.rows.size(); ++i)
            script << "(" << testsupport::pyList(m.aw[i]) << ", " << testsupport::pyList(m.mc[i])
                   << "),";
        script << "], [";
        for (const auto& c : m.coef) script << testsupport::pyList(c) << ",";
        script << "])\n";
    }
    const auto py = testsupport::runPython(script.str());
    ASSERT_EQ(py.exitCode, 0) << py.output;
    std::istringstream in(py.output);
    const auto near = [](double got, double want, double rel) {
        return std::abs(got - want) <= rel * (1 + std::abs(want));
    };
    for (const RandomMix& m : mixes) {
        std::vector<const Value::List*> rows;
        for (const auto& r : m.rows) rows.push_back(&r);
        const ChiMixing chi = mixByChi(m.ingredients, rows);
        const DlpMixing dlp = mixByDlp(m.ingredients, m.coef);
        double M, X, aw;
        ASSERT_TRUE(in >> M >> X >> aw);
        EXPECT_TRUE(near(chi.averageMc, M, 1e-12)) << chi.averageMc << " " << M;
        EXPECT_TRUE(near(chi.chi, X, 1e-9)) << chi.chi << " " << X;
        EXPECT_TRUE(near(chi.aw, aw, 1e-9));
        for (double got : chi.finalMc) {
            double want;
            ASSERT_TRUE(in >> want);
            EXPECT_TRUE(near(got, want, 1e-9)) << got << " " << want;
        }
        double eq;
        ASSERT_TRUE(in >> eq);
        EXPECT_TRUE(near(dlp.aw, eq, 1e-9)) << dlp.aw << " " << eq;
        EXPECT_GT(dlp.aw, 0);
        EXPECT_LT(dlp.aw, 1);
        for (double got : dlp.finalMc) {
            double want;
            ASSERT_TRUE(in >> want);
            EXPECT_TRUE(near(got, want, 1e-8)) << got << " " << want;
        }
    }
}

}  // namespace
}  // namespace hyx

#include "tools/chemical_stability.h"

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

namespace msg = stability_messages;

// Amounts decaying at first order with the given half-life, sampled every 5 days.
StabilityCondition decaying(double aw, double t, double halfLifeDays, int points = 5) {
    StabilityCondition c{aw, t, {}, {}};
    for (int i = 0; i < points; ++i) {
        c.times.push_back(5.0 * i);
        c.amounts.push_back(100.0 * std::pow(0.5, 5.0 * i / halfLifeDays));
    }
    return c;
}

std::string addRefusal(StabilityData& data, StabilityCondition c) {
    try {
        data.add(std::move(c));
    } catch (const ChemicalStabilityError& e) {
        return e.what();
    }
    return "(added)";
}

TEST(ChemicalStabilityTest, ConditionsAreCheckedAsTheAddDialogDoes) {
    StabilityData data;
    EXPECT_EQ(addRefusal(data, decaying(0.5, 25, 10)), "(added)");
    struct Case {
        const char* what;
        StabilityCondition c;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"lengths differ (before the repeated time)",
         {0.3, 25, {1, 1, 2}, {5, 4}},
         msg::lengthsDiffer},
        {"a time twice (before the repeated condition)",
         {0.5, 25, {1, 2, 1}, {5, 4, 3}},
         msg::duplicateTime},
        {"same condition at four decimals", {0.50004, 24.99996, {1}, {5}}, msg::conditionExists},
        {"same condition before the missing pairs", {0.5, 25, {}, {}}, msg::conditionExists},
        {"no pairs", {0.6, 25, {}, {}}, msg::missingData},
        {"a fifth decimal makes another condition", {0.50006, 25, {1, 2}, {5, 4}}, "(added)"},
    };
    for (const auto& c : cases) EXPECT_EQ(addRefusal(data, c.c), c.expected) << c.what;
    ASSERT_EQ(data.conditions().size(), 2u);
    EXPECT_DOUBLE_EQ(data.conditions()[1].aw, 0.5001);  // held with four decimals
}

TEST(ChemicalStabilityTest, HalvingEveryTenDays) {
    const auto fit = fitCondition(decaying(0.5, 25, 10), KineticOrder::First);
    EXPECT_NEAR(fit.slope, -std::log(2.0) / 10, 1e-12);
    EXPECT_NEAR(fit.intercept, std::log(100.0), 1e-12);
    EXPECT_NEAR(fit.r2, 1.0, 1e-12);
    EXPECT_NEAR(fit.halfLife, 10.0, 1e-9);

    // Zero order fits the amounts themselves; the half-life stays first order.
    const auto zero = fitCondition(decaying(0.5, 25, 10), KineticOrder::Zero);
    EXPECT_LT(zero.slope, -1.0);
    EXPECT_LT(zero.r2, 1.0);
    EXPECT_NEAR(zero.halfLife, 10.0, 1e-9);
}

TEST(ChemicalStabilityTest, NeedsTwoAwsAndTwoTemperaturesEach) {
    auto run = [](std::vector<StabilityCondition> conds) -> std::string {
        StabilityData data;
        for (auto& c : conds) data.add(c);
        try {
            chemicalStability(data, 25, 0.5, 80, KineticOrder::First);
        } catch (const ChemicalStabilityError& e) {
            return e.what();
        }
        return "(computed)";
    };
    EXPECT_EQ(run({}), msg::tooFewAws);
    EXPECT_EQ(run({decaying(0.5, 25, 10), decaying(0.5, 35, 5)}), msg::tooFewAws);
    EXPECT_EQ(run({decaying(0.5, 25, 10), decaying(0.5, 35, 5), decaying(0.7, 25, 6)}),
              msg::tooFewTemperatures);
    EXPECT_EQ(run({decaying(0.5, 25, 10), decaying(0.5, 35, 5), decaying(0.7, 25, 6),
                   decaying(0.7, 35, 3)}),
              "(computed)");
}

TEST(ChemicalStabilityTest, KnownCoefficientsAndShelfLife) {
    // Half-life halves for every 10 deg C (Q10 = 2) and every 0.1 aw (Qa = 2).
    StabilityData data;
    data.add(decaying(0.4, 20, 40));
    data.add(decaying(0.4, 30, 20));
    data.add(decaying(0.5, 30, 10));
    data.add(decaying(0.5, 20, 20));
    const auto first = chemicalStability(data, 20, 0.4, 50, KineticOrder::First);
    EXPECT_NEAR(first.q10, 2.0, 1e-9);
    EXPECT_NEAR(first.qa, 2.0, 1e-9);
    // At the reference condition itself the shelf life to 50 % is its half-life.
    EXPECT_NEAR(first.shelfLife, 40.0, 1e-9);
    // 10 deg C cooler and 0.1 aw drier than the reference: four times as long.
    EXPECT_NEAR(chemicalStability(data, 10, 0.3, 50, KineticOrder::First).shelfLife, 160.0, 1e-7);

    const auto zero = chemicalStability(data, 20, 0.4, 50, KineticOrder::Zero);
    EXPECT_DOUBLE_EQ(zero.q10, first.q10);
    EXPECT_DOUBLE_EQ(zero.qa, first.qa);
    EXPECT_DOUBLE_EQ(zero.shelfLife, first.shelfLife);
    ASSERT_EQ(zero.conditions.size(), 4u);
    EXPECT_NE(zero.conditions[0].slope, first.conditions[0].slope);
    EXPECT_DOUBLE_EQ(zero.conditions[3].temperature, 20);  // in the order entered

    // A condition with one time has no rate: the results are not numbers, not a crash.
    StabilityData thin;
    thin.add({0.4, 20, {0}, {100}});
    thin.add(decaying(0.4, 30, 20));
    thin.add(decaying(0.5, 30, 10));
    thin.add(decaying(0.5, 20, 20));
    EXPECT_TRUE(std::isnan(chemicalStability(thin, 20, 0.4, 50, KineticOrder::First).shelfLife));
}

// Random realistic test data against an independent computation with SciPy's regression.
TEST(ChemicalStabilityTest, RandomDataMatchesAnIndependentComputation) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-0.02, 0.02), hl(20, 200), shift(-3, 3);
    std::string py = "trials = [\n";
    std::vector<std::pair<StabilityData, std::vector<double>>> trials;
    for (int trial = 0; trial < 5; ++trial) {
        StabilityData data;
        py += " ([";
        const double base = hl(rng);
        for (double aw : {0.33, 0.53, 0.75}) {
            for (double t : {40.0, 25.0, 32.5}) {  // not entered in ascending order
                StabilityCondition c{aw + 1e-5 * shift(rng), t + shift(rng), {}, {}};
                const double h =
                    base * std::pow(2.2, (25 - t) / 10) * std::pow(1.6, (0.33 - aw) / 0.1);
                for (int i = 0; i < 6; ++i) {
                    c.times.push_back(7.0 * i + 0.5 * shift(rng));
                    c.amounts.push_back(100 * std::pow(0.5, c.times.back() / h) * (1 + noise(rng)));
                }
                data.add(c);
                const auto& held = data.conditions().back();
                char buf[64];
                py += "(";
                std::snprintf(buf, sizeof buf, "%.17g, %.17g, [", held.aw, held.temperature);
                py += buf;
                for (const auto* list : {&held.times, &held.amounts}) {
                    for (double v : *list) {
                        std::snprintf(buf, sizeof buf, "%.17g,", v);
                        py += buf;
                    }
                    py += list == &held.times ? "], [" : "";
                }
                py += "]),";
            }
        }
        const std::vector<double> ask{20.0 + trial, 0.4 + 0.05 * trial, 70.0 + trial};
        char buf[96];
        std::snprintf(buf, sizeof buf, "], %.17g, %.17g, %.17g),\n", ask[0], ask[1], ask[2]);
        py += buf;
        trials.emplace_back(std::move(data), ask);
    }
    py += "]\n";
    const auto r = testsupport::runPython(
        "import math\nfrom scipy.stats import linregress\n" + py +
            "for conds, T, aw, left in trials:\n"
            "    fits = [linregress(t, [math.log(a) for a in am]) for _, _, t, am in conds]\n"
            "    lnhl = [math.log(abs(math.log(2) / abs(f.slope))) for f in fits]\n"
            "    aws = []\n"
            "    for c in conds:\n"
            "        if c[0] not in aws: aws.append(c[0])\n"
            "    per_aw = [sorted((c[1], lnhl[i]) for i, c in enumerate(conds) if c[0] == a)\n"
            "              for a in aws]\n"
            "    q10 = sum(math.exp(-10 * linregress([p[0] for p in g], [p[1] for p in g]).slope)\n"
            "              for g in per_aw) / len(aws)\n"
            "    qa = sum(math.exp(-0.1 * linregress(aws, [g[j][1] for g in per_aw]).slope)\n"
            "             for j in range(len(per_aw[0]))) / len(per_aw[0])\n"
            "    ref = conds[0]\n"
            "    L = math.log(100 / left) / -fits[0].slope * q10 ** ((ref[1] - T) / 10) * \\\n"
            "        qa ** ((ref[0] - aw) / 0.1)\n"
            "    print('%.17g %.17g %.17g' % (L, q10, qa))\n"
            "    for f in fits: print('%.17g %.17g %.17g' % (f.slope, f.intercept, f.rvalue ** "
            "2))\n",
        {}, true);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream in(r.output);
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * (1 + std::fabs(b)); };
    for (std::size_t t = 0; t < trials.size(); ++t) {
        const auto& [data, ask] = trials[t];
        const auto res = chemicalStability(data, ask[0], ask[1], ask[2], KineticOrder::First);
        double L, q10, qa;
        in >> L >> q10 >> qa;
        EXPECT_TRUE(near(res.shelfLife, L)) << t << ": " << res.shelfLife << " vs " << L;
        EXPECT_TRUE(near(res.q10, q10)) << t << ": " << res.q10 << " vs " << q10;
        EXPECT_TRUE(near(res.qa, qa)) << t << ": " << res.qa << " vs " << qa;
        for (const auto& c : res.conditions) {
            double slope, intercept, r2;
            in >> slope >> intercept >> r2;
            EXPECT_TRUE(near(c.slope, slope)) << t;
            EXPECT_TRUE(near(c.intercept, intercept)) << t;
            EXPECT_TRUE(near(c.r2, r2)) << t;
        }
    }
}

}  // namespace
}  // namespace hyx

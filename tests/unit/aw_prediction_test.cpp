#include "tools/aw_prediction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "python_runner.h"
#include "tools/shown_decimals.h"

namespace hyx {
namespace {

namespace msg = prediction_messages;

const GroverIngredient& grover(const char* name) {
    const auto* g = findGroverIngredient(name);
    if (!g) throw std::runtime_error(std::string("no Grover ingredient ") + name);
    return *g;
}

const NorrishHumectant& norrish(const char* name) {
    const auto* h = findNorrishHumectant(name);
    if (!h) throw std::runtime_error(std::string("no Norrish humectant ") + name);
    return *h;
}

template <typename F>
std::string refusal(F&& f) {
    try {
        f();
    } catch (const PredictionError& e) {
        return e.what();
    }
    return "(accepted)";
}

std::vector<double> runPythonNumbers(const std::string& script) {
    const auto r = testsupport::runPython(script, {}, true);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::istringstream in(r.output);
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    return v;
}

std::string num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

TEST(AwPredictionTest, TablesAndChoiceOrder) {
    EXPECT_EQ(groverIngredients().size(), 11u);
    EXPECT_EQ(norrishHumectants().size(), 22u);
    EXPECT_DOUBLE_EQ(grover("Sodium Chloride").ei, 9.0);
    EXPECT_DOUBLE_EQ(grover("Invert Sugar").ei, 1.3);
    EXPECT_DOUBLE_EQ(norrish("a-Aminobutyric Acid").k, -2.59);
    EXPECT_DOUBLE_EQ(norrish("PEG 400").molecularWeight, 62.0682);
    EXPECT_DOUBLE_EQ(norrish("Lactic Acid").k, 1.59);
    EXPECT_EQ(findGroverIngredient("sucrose"), nullptr);  // names are matched with case
    EXPECT_EQ(findNorrishHumectant("Sodium Chloride"), nullptr);

    const auto g = groverNames();
    ASSERT_GE(g.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(g.begin(), g.begin() + 4),
              (std::vector<std::string>{"Acids", "Fat", "Glycerol", "Gums"}));
    const auto n = norrishNames();
    EXPECT_EQ(n.front(), "Alanine");
    EXPECT_EQ(n[n.size() - 2], "Xylose");
    EXPECT_EQ(n.back(), "a-Aminobutyric Acid");
}

TEST(AwPredictionTest, WorkedPredictions) {
    const auto p = predictGrover(grover("Sucrose"), 10, MassUnit::Grams, 10, MassUnit::Grams);
    EXPECT_DOUBLE_EQ(p.e0, 1.0);
    EXPECT_NEAR(p.aw, 0.9445, 1e-12);
    EXPECT_DOUBLE_EQ(roundedAsShown(p.aw, 3), 0.945);

    // 1 lbs of water is 453.6 g in the prediction windows.
    const auto lbs = predictGrover(grover("Sucrose"), 453.6, MassUnit::Grams, 1, MassUnit::Pounds);
    EXPECT_DOUBLE_EQ(lbs.e0, 1.0);
    const auto solidLbs =
        predictGrover(grover("Acids"), 1, MassUnit::Pounds, 453.6, MassUnit::Grams);
    EXPECT_DOUBLE_EQ(solidLbs.e0, 2.5);

    const auto n =
        predictNorrish(norrish("Sucrose"), 342.2992, MassUnit::Grams, 1000, MassUnit::Grams);
    EXPECT_NEAR(n.xw, 0.98230, 5e-6);
    EXPECT_NEAR(n.xs, 0.01770, 5e-6);
    EXPECT_NEAR(n.aw, 0.98031, 5e-6);
    EXPECT_DOUBLE_EQ(roundedAsShown(n.aw, 3), 0.980);
}

TEST(AwPredictionTest, WorkedAmountsToAdd) {
    const auto s = groverSoluteToAdd(grover("Sucrose"), 1000, MassUnit::Grams, 0.95, 0.90);
    EXPECT_NEAR(s.a, 0.9474, 5e-5);
    EXPECT_NEAR(s.e0, 0.918, 5e-4);
    EXPECT_NEAR(s.grams, 1000 * s.e0 / 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(s.kilograms, s.grams / 1000);
    EXPECT_DOUBLE_EQ(s.pounds, 2.20462262185 * s.kilograms);
    EXPECT_NEAR(s.molal, s.grams / s.e0 / 1.0, 1e-9);

    // Water in pounds: 453.592 g for the amount, 453.59237 g for the molality.
    const auto p = groverSoluteToAdd(grover("Glycerol"), 2, MassUnit::Pounds, 0.95, 0.90);
    EXPECT_DOUBLE_EQ(p.grams, 2 * 453.592 * p.e0 / 4.0);
    EXPECT_DOUBLE_EQ(p.molal, p.grams / p.e0 / (2 * 453.59237 / 1000));

    // A result of 12.5 g switched to kilograms shows 0.013.
    SoluteAmount shown;
    shown.grams = 12.5;
    shown.kilograms = 0.0125;
    EXPECT_DOUBLE_EQ(roundedAsShown(amountIn(shown, SoluteUnit::Kilograms), 3), 0.013);
    EXPECT_DOUBLE_EQ(amountIn(p, SoluteUnit::Pounds), p.pounds);
    EXPECT_DOUBLE_EQ(amountIn(p, SoluteUnit::Molal), p.molal);

    // Current 1.0, desired 0.4: E0 is about 17.6, beyond what the relation covers.
    EXPECT_NEAR(groverE0FromAw(0.4), 17.6, 0.05);
    EXPECT_EQ(refusal([] { groverSoluteToAdd(grover("Acids"), 10, MassUnit::Grams, 1.0, 0.4); }),
              msg::groverInvalid);
    EXPECT_EQ(
        refusal([] { norrishSoluteToAdd(norrish("Alanine"), 1, MassUnit::Pounds, 0.55, 0.9); }),
        msg::norrishLowAw);
}

TEST(AwPredictionTest, AmountEdgeCases) {
    struct Case {
        const char* what;
        std::function<void()> run;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"Grover: fat lowers nothing",
         [] { groverSoluteToAdd(grover("Fat"), 10, MassUnit::Grams, 0.95, 0.9); },
         msg::groverInvalid},
        {"Grover: current aw 0",
         [] { groverSoluteToAdd(grover("Acids"), 10, MassUnit::Grams, 0.0, 0.9); },
         msg::groverInvalid},
        {"Grover: E0 above 10 (a = 0.47, E0 about 11)",
         [] { groverSoluteToAdd(grover("Acids"), 10, MassUnit::Grams, 1.0, 0.47); },
         msg::groverInvalid},
        {"Grover: E0 below 10 (a = 0.49) is taken",
         [] { groverSoluteToAdd(grover("Acids"), 10, MassUnit::Grams, 1.0, 0.49); }, "(accepted)"},
        {"Norrish: desired below 0.6",
         [] { norrishSoluteToAdd(norrish("Sucrose"), 1, MassUnit::Pounds, 0.9, 0.59); },
         msg::norrishLowAw},
        {"Norrish: ratio below 0.6",
         [] { norrishSoluteToAdd(norrish("Sucrose"), 1, MassUnit::Pounds, 1.0, 0.6 * 0.999); },
         msg::norrishLowAw},
        {"Norrish: raising aw needs a negative amount",
         [] { norrishSoluteToAdd(norrish("Sucrose"), 1, MassUnit::Pounds, 0.9, 0.99); },
         msg::negativeResult},
        {"Norrish: so little water that no grid point stays above 0.6",
         [] { norrishSoluteToAdd(norrish("PEG 600"), 0.01, MassUnit::Pounds, 0.98, 0.95); },
         msg::negativeResult},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.run), c.expected) << c.what;

    // Raising the aw with Grover: the amount is negative and every amount shows 0.
    const auto up = groverSoluteToAdd(grover("Sucrose"), 10, MassUnit::Grams, 0.8, 0.9);
    EXPECT_LT(up.e0, 0);
    EXPECT_EQ(up.grams, 0);
    EXPECT_EQ(up.kilograms, 0);
    EXPECT_EQ(up.pounds, 0);
    EXPECT_EQ(up.molal, 0);

    const auto grid = norrishSoluteGrid();
    ASSERT_EQ(grid.size(), 989u);
    EXPECT_DOUBLE_EQ(grid.front(), 0.0055);
    EXPECT_DOUBLE_EQ(grid[1], 0.006);
    EXPECT_DOUBLE_EQ(grid.back(), 0.4995);
}

TEST(AwPredictionTest, RecipesWorkFromShownValues) {
    // Two rows each carrying the recipe's 100 g of water: the totals use 100 g, not 200 g.
    const std::vector<GroverRecipeRow> rows{
        groverRecipeRow(grover("Sucrose"), 50, MassUnit::Grams, 100, MassUnit::Grams),
        groverRecipeRow(grover("Sodium Chloride"), 2.5, MassUnit::Grams, 100, MassUnit::Grams),
    };
    EXPECT_DOUBLE_EQ(rows[0].ws, 2.0);
    EXPECT_DOUBLE_EQ(rows[0].e0, 0.5);
    EXPECT_DOUBLE_EQ(rows[1].e0, 0.225);
    const auto t = groverRecipeTotals(rows);
    EXPECT_DOUBLE_EQ(t.water, 100);
    EXPECT_DOUBLE_EQ(t.solid, 52.5);
    EXPECT_DOUBLE_EQ(t.ws, 100 / 52.5);
    EXPECT_DOUBLE_EQ(t.e0, 0.725);
    EXPECT_DOUBLE_EQ(t.aw, groverAw(0.725));

    // Pounds become grams by dividing by 0.0022046; totals take three decimals per row.
    const auto lbs = groverRecipeRow(grover("Acids"), 0.1, MassUnit::Pounds, 1, MassUnit::Pounds);
    EXPECT_DOUBLE_EQ(lbs.solid, 0.1 / 0.0022046);
    EXPECT_DOUBLE_EQ(lbs.water, 1 / 0.0022046);
    const auto one = groverRecipeTotals({lbs});
    EXPECT_DOUBLE_EQ(one.solid, roundedAsShown(lbs.solid, 3));
    EXPECT_DOUBLE_EQ(one.water, roundedAsShown(lbs.water, 3));
    EXPECT_DOUBLE_EQ(one.e0, roundedAsShown(lbs.e0, 3));

    EXPECT_NEAR(rossAw({0.9, 0.8}), 0.72, 1e-15);
    EXPECT_DOUBLE_EQ(rossAw({0.9004, 0.7996}), 0.9 * 0.8);  // each part as shown
    EXPECT_EQ(refusal([] { groverRecipeTotals({}); }), msg::enterData);
    EXPECT_EQ(refusal([] { rossAw({}); }), msg::enterData);

    // A row without water has no defined E0; the total cannot be computed either.
    const auto dry = groverRecipeRow(grover("Sucrose"), 10, MassUnit::Grams, 0, MassUnit::Grams);
    EXPECT_FALSE(std::isfinite(groverRecipeTotals({dry}).aw));
}

// Random realistic amounts against an independent computation with SciPy's regression.
TEST(AwPredictionTest, RandomInputsMatchAnIndependentComputation) {
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> water(0.2, 50), cur(0.85, 0.999), drop(0.90, 0.999);
    std::uniform_real_distribution<double> solid(1, 500), grams(50, 2000);
    const auto& table = norrishHumectants();
    std::string cases = "cases = [\n";
    std::vector<std::vector<double>> ours;
    for (int i = 0; i < 40; ++i) {
        const auto& h = table[rng() % table.size()];
        const bool inGrams = i % 2 == 0;
        const double w = inGrams ? water(rng) * 453.6 : water(rng);
        const double c = cur(rng), d = c * drop(rng);
        const double sg = solid(rng), wg = grams(rng);
        std::vector<double> mine;
        try {
            const auto s =
                norrishSoluteToAdd(h, w, inGrams ? MassUnit::Grams : MassUnit::Pounds, c, d);
            mine = {s.grams, s.molal};
        } catch (const PredictionError&) {
            mine = {-1, -1};
        }
        const auto pred = predictNorrish(h, sg, MassUnit::Grams, wg, MassUnit::Grams);
        mine.push_back(pred.aw);
        ours.push_back(mine);
        cases += "  (" + num(h.k) + ", " + num(h.molecularWeight) + ", " + num(w) + ", " +
                 (inGrams ? "'g'" : "'lbs'") + ", " + num(c) + ", " + num(d) + ", " + num(sg) +
                 ", " + num(wg) + "),\n";
    }
    cases += "]\n";
    const auto ref = runPythonNumbers(
        "import math\nimport numpy as np\nfrom scipy.stats import linregress\n" + cases +
        "def aw(wg, sg, K, MW):\n"
        "    nw = wg / 18.02; ns = sg / MW; xw = nw / (nw + ns)\n"
        "    return xw * math.exp(K * (1 - xw) ** 2)\n"
        "for K, MW, w, unit, cur, des, sg, wg in cases:\n"
        "    lbs = w * 0.00220462 if unit == 'g' else w\n"
        "    water = 453.59237 * lbs\n"
        "    pts = [(aw(water, 453.59237 * g, K, MW), 453.59237 * g)\n"
        "           for g in np.round(np.arange(0.0055, 0.5, 0.0005), 4)]\n"
        "    pts = [p for p in pts if p[0] >= 0.6]\n"
        "    s = -1.0\n"
        "    if len(pts) >= 2:\n"
        "        r = linregress([p[0] for p in pts], [p[1] for p in pts])\n"
        "        s = des / cur * r.slope + r.intercept\n"
        "    if s >= 0: print('%.17g %.17g' % (s, s / MW / (water / 1000)))\n"
        "    else: print('-1 -1')\n"
        "    print('%.17g' % aw(wg, sg, K, MW))\n");
    ASSERT_EQ(ref.size(), 3 * ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(ours[i][j], ref[3 * i + j], 1e-9 * (1 + std::fabs(ref[3 * i + j])))
                << "case " << i << " value " << j;
}

}  // namespace
}  // namespace hyx

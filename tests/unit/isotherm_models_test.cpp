#include "tools/isotherm_models.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "model/series_builder.h"
#include "model/table_data.h"
#include "model/test_document.h"
#include "python_runner.h"
#include "tools/linear_regression.h"
#include "tools/lm_fit.h"

namespace hyx {
namespace {

// Runs a python3 (with numpy) snippet and returns its standard output.
std::string runPython(const std::string& script) {
    const auto r = testsupport::runPython(script);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

std::vector<double> readNumbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    return v;
}

std::string pyList(const std::vector<double>& v) {
    std::string s = "[";
    char buf[40];
    for (double x : v) {
        std::snprintf(buf, sizeof buf, "%.17g,", x);
        s += buf;
    }
    return s + "]";
}

// A typical food isotherm (moisture in percent).
const std::vector<double> kAw = {0.11, 0.23, 0.33, 0.43, 0.53, 0.64, 0.75, 0.85};
const std::vector<double> kWc = {2.51, 3.87, 4.98, 6.02, 7.40, 9.31, 12.54, 18.02};

TEST(IsothermModelsTest, EvaluatesTheThreeModels) {
    const double aw = 0.4;
    const double x = std::log(-std::log(aw));
    EXPECT_DOUBLE_EQ(EvalDlp({1, 2, 3, 4}, aw), 4 * x * x * x + 3 * x * x + 2 * x + 1);
    EXPECT_DOUBLE_EQ(EvalGab({10, 0.8, 5}, aw),
                     10 * 0.8 * 5 * aw / ((1 - 0.8 * aw) * (1 - 0.8 * aw + 10 * 0.8 * aw)));
    EXPECT_DOUBLE_EQ(EvalBet({15, 3}, aw), 15 * 3 * aw / ((1 - aw) * (1 + aw * 14)));
    // From c1 = 10000 on, GAB takes its limiting form.
    EXPECT_DOUBLE_EQ(EvalGab({10000, 0.5, 2}, aw), 2 / (1 - 0.5 * aw));
    EXPECT_DOUBLE_EQ(EvalGab({25000, 0.5, 2}, aw), 2 / (1 - 0.5 * aw));
    EXPECT_NE(EvalGab({9999.99, 0.5, 2}, aw), 2 / (1 - 0.5 * aw));
    EXPECT_THROW(EvalBet({1, 2, 3}, aw), FitError);
}

TEST(IsothermModelsTest, DlpFitMatchesPolynomialLeastSquares) {
    const ModelFit fit = fitModel(IsothermModel::DLP, kAw, kWc);
    const auto ref =
        readNumbers(runPython("import numpy as np\n"
                              "aw = np.array(" +
                              pyList(kAw) +
                              ", dtype=np.float32).astype(np.float64)\n"
                              "wc = np.array(" +
                              pyList(kWc) +
                              ", dtype=np.float32).astype(np.float64)\n"
                              "b3, b2, b1, b0 = np.polyfit(np.log(-np.log(aw)), wc, 3)\n"
                              "print('%.17g %.17g %.17g %.17g' % (b0, b1, b2, b3))\n"));
    ASSERT_EQ(ref.size(), 4u);
    ASSERT_EQ(fit.coef.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(fit.coef[i], ref[i], 1e-6 * (1 + std::fabs(ref[i]))) << i;
    ASSERT_EQ(fit.values.size(), kAw.size());
    EXPECT_FLOAT_EQ(fit.values[3],
                    static_cast<float>(EvalDlp(fit.coef, static_cast<float>(kAw[3]))));
}

TEST(IsothermModelsTest, StatisticsMatchAnIndependentRegression) {
    const std::vector<double> p = {11.0, 0.83, 4.2};
    const FitStats s = CalcStats(IsothermModel::GAB, p, kWc, kAw);
    const auto ref = readNumbers(runPython(
        "import numpy as np\n"
        "aw = np.array(" +
        pyList(kAw) +
        ", dtype=np.float32).astype(np.float64)\n"
        "m = np.array(" +
        pyList(kWc) +
        ", dtype=np.float32).astype(np.float64)\n"
        "c1, k, mo = " +
        pyList(p) +
        "\n"
        "pred = (c1*k*mo*aw/((1-k*aw)*(1-k*aw+c1*k*aw))).astype(np.float32).astype(np.float64)\n"
        "coef, cov = np.polyfit(m, pred, 1, cov=True)\n"
        "r = np.corrcoef(m, pred)[0, 1]\n"
        "eop = np.sqrt(np.sum((pred - m)**2) / (len(m) - 1))\n"
        "print('%.17g %.17g %.17g' % (np.sqrt(cov[0, 0]), r*r, eop))\n"));
    ASSERT_EQ(ref.size(), 3u);
    EXPECT_NEAR(s.stdErr, ref[0], 1e-9);
    EXPECT_NEAR(s.rSquared, ref[1], 1e-12);
    EXPECT_NEAR(s.eop, ref[2], 1e-9);
}

TEST(IsothermModelsTest, NonlinearFitsRecoverKnownCoefficients) {
    struct Case {
        IsothermModel model;
        std::vector<double> truth;
        std::vector<double> aw;
    };
    const std::vector<Case> cases = {
        {IsothermModel::GAB, {12.0, 0.85, 4.5}, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}},
        {IsothermModel::GAB, {3.0, 0.7, 8.0}, {0.15, 0.35, 0.55, 0.75, 0.9}},
        {IsothermModel::BET, {18.0, 3.2}, {0.05, 0.15, 0.25, 0.35, 0.45}},
        {IsothermModel::DLP, {8.0, 3.0, 0.7, -0.2}, {0.1, 0.25, 0.4, 0.55, 0.7, 0.85}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(modelName(c.model));
        const std::vector<double> wc = evalModel(c.model, c.truth, c.aw);
        const ModelFit fit = fitModel(c.model, c.aw, wc);
        ASSERT_EQ(fit.coef.size(), c.truth.size());
        for (std::size_t i = 0; i < c.truth.size(); ++i)
            EXPECT_NEAR(fit.coef[i], c.truth[i], 1e-3 * std::fabs(c.truth[i])) << i;
        EXPECT_GT(fit.stats.rSquared, 0.999999);
        EXPECT_LT(fit.stats.eop, 1e-4);
        EXPECT_EQ(fit.values.size(), c.aw.size());
    }
}

TEST(IsothermModelsTest, FitsRefuseWhatCannotBeFitted) {
    struct Case {
        const char* name;
        IsothermModel model;
        std::vector<double> aw, wc;
    };
    const std::vector<Case> cases = {
        {"DLP with 3 points", IsothermModel::DLP, {0.2, 0.4, 0.6}, {3, 5, 8}},
        {"GAB with 2 points", IsothermModel::GAB, {0.2, 0.4}, {3, 5}},
        {"BET with 1 point", IsothermModel::BET, {0.2}, {3}},
        {"DLP at aw 0", IsothermModel::DLP, {0.0, 0.3, 0.5, 0.7, 0.9}, {0, 4, 6, 9, 15}},
        {"DLP at aw 1", IsothermModel::DLP, {0.2, 0.4, 0.6, 1.0}, {3, 5, 8, 30}},
        {"GAB with a NaN", IsothermModel::GAB, {0.2, NAN, 0.6, 0.8}, {3, 5, 8, 12}},
        {"uneven lengths", IsothermModel::GAB, {0.2, 0.4, 0.6, 0.8}, {3, 5, 8}},
    };
    for (const auto& c : cases) EXPECT_THROW(fitModel(c.model, c.aw, c.wc), FitError) << c.name;
    EXPECT_THROW(leastSquares([](const double*, double*) {}, {1, 1, 1}, 2), FitError);
}

TEST(IsothermModelsTest, GenerationPathIsolatesFailures) {
    // 3 points: GAB only; BET needs more than 2 points below aw 0.5.
    ModelResults r = CalculateModels({0.2, 0.4, 0.7}, std::vector<double>{3.1, 5.2, 9.4});
    EXPECT_FALSE(r.dlp);
    ASSERT_TRUE(r.gab);
    EXPECT_EQ(r.gab->values.size(), 3u);
    EXPECT_FALSE(r.bet);
    EXPECT_EQ(r.betAw, (std::vector<double>{0.2, 0.4}));

    // 3 points below 0.5: BET when admitted.
    r = CalculateModels(kAw, kWc, true);
    EXPECT_TRUE(r.dlp && r.gab);
    ASSERT_TRUE(r.bet);
    EXPECT_EQ(r.bet->values.size(), 4u);
    EXPECT_FALSE(CalculateModels(kAw, kWc, false).bet);

    // A water activity of 0 leaves DLP out, the other models are still fitted.
    r = CalculateModels({0.0, 0.2, 0.35, 0.45, 0.6, 0.8},
                        std::vector<double>{0, 3, 4.4, 5.4, 7.6, 12.5});
    EXPECT_FALSE(r.dlp);
    EXPECT_TRUE(r.gab);
    EXPECT_TRUE(r.bet);

    // Moisture contents as two-decimal texts.
    std::vector<std::string> texts;
    for (double w : kWc) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", w);
        texts.push_back(buf);
    }
    EXPECT_EQ(CalculateModels(kAw, texts).gab->coef, CalculateModels(kAw, kWc).gab->coef);
    texts[2] = "n/a";
    EXPECT_THROW(CalculateModels(kAw, texts), FitError);
    EXPECT_THROW(CalculateModels({}, std::vector<double>{}), FitError);
    EXPECT_THROW(CalculateModels({0.2, 0.3}, std::vector<double>{1}), FitError);
}

GridModelRow ddi(const char* aw, const char* mc) {
    return {aw, mc, "DDI", "DDI", "Adsorption"};
}
GridModelRow dvs(const char* aw, const char* mc, const char* type) {
    return {aw, mc, type, "DVS", "Adsorption"};
}

TEST(IsothermModelsTest, MainGridPathSelectsAndAdmitsRows) {
    enum Bet { None, Fitted, Fails };
    struct Case {
        const char* name;
        std::vector<GridModelRow> rows;
        Bet bet;
        std::size_t fitted;  // points in the DLP fit
    };
    const std::vector<Case> cases = {
        {"two rows below 0.5",
         {ddi("0.3000", "4.10"), ddi("0.4500", "5.30"), ddi("0.6000", "7.00"),
          ddi("0.8000", "11.20")},
         Fitted,
         4},
        {"one row below 0.5",
         {ddi("0.3000", "4.10"), ddi("0.5500", "6.30"), ddi("0.6500", "7.60"),
          ddi("0.8000", "11.20")},
         Fails,
         0},
        {"no row below 0.5",
         {ddi("0.5500", "6.30"), ddi("0.6500", "7.60"), ddi("0.7500", "9.20"),
          ddi("0.8500", "12.80")},
         None,
         4},
        {"aw 0.5 is not a BET row",
         {ddi("0.3000", "4.10"), ddi("0.5000", "5.80"), ddi("0.6500", "7.60"),
          ddi("0.8000", "11.20")},
         Fails,
         0},
        {"three usable rows",
         {ddi("0.3000", "4.10"), ddi("0.4500", "5.30"), ddi("***", "7.00"), ddi("0.8000", "11.20")},
         Fails,
         0},
        {"skipped cells",
         {ddi("***", "1.00"), ddi("0.3000", "***"), ddi("0.3500", ""), ddi("", "4.00"),
          ddi("0.3000", "4.10"), ddi("0.4500", "5.30"), ddi("0.6000", "7.00"),
          ddi("0.8000", "11.20")},
         Fitted,
         4},
        {"DVS readings ignored",
         {dvs("0.2000", "9.99", "DVS"), dvs("0.3000", "4.10", "Equilibration Point"),
          dvs("0.3500", "9.99", "DVS"), dvs("0.4500", "5.30", "Endpoint"),
          dvs("0.6000", "7.00", "Equilibration Point"), dvs("0.7000", "oops", "DVS"),
          dvs("0.8000", "11.20", "Equilibration Point")},
         Fitted,
         4},
        {"DDI rows of any type count",
         {ddi("0.3000", "4.10"),
          {"0.4500", "5.30", "Reading", "DDI", "Adsorption"},
          ddi("0.6000", "7.00"),
          {"0.8000", "11.20", "Pre-Test", "DDI", "Adsorption"},
          ddi("0.9000", "16.00")},
         Fitted,
         5},
        {"text that passed the skips",
         {ddi("0.3000", "4,10"), ddi("0.4500", "5.30"), ddi("0.6000", "7.00"),
          ddi("0.8000", "11.20")},
         Fails,
         0},
        {"empty selection", {}, Fails, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bet == Fails) {
            EXPECT_THROW(calculateModels(c.rows), FitError);
            continue;
        }
        const GridModels m = calculateModels(c.rows);
        EXPECT_EQ(m.dlp.values.size(), c.fitted);
        EXPECT_EQ(m.gab.values.size(), c.fitted);
        EXPECT_EQ(m.bet.has_value(), c.bet == Fitted);
    }
    // The rows that were skipped do not change the result.
    EXPECT_EQ(calculateModels(cases[5].rows).gab.coef, calculateModels(cases[0].rows).gab.coef);
    EXPECT_EQ(calculateModels(cases[6].rows).dlp.coef, calculateModels(cases[0].rows).dlp.coef);
}

TEST(IsothermModelsTest, FailedCalculationBoxGivesTheReason) {
    auto boxText = [](const std::vector<GridModelRow>& rows) {
        try {
            calculateModels(rows);
        } catch (const std::exception& e) {
            return modelCalculationFailedText(e);
        }
        return std::string("no failure");
    };
    const std::string first = "Unable to generate model with selected values.\n";
    EXPECT_EQ(boxText({ddi("0.3000", "4.10"), ddi("0.6000", "7.00")}),
              first + "The DLP model needs at least 4 points; 2 given.");
    EXPECT_EQ(boxText({ddi("0.3000", "4,10"), ddi("0.4500", "5.30")}),
              first + "Invalid moisture content: \"4,10\"");
    // Without any moisture content values the standard text is the reason.
    EXPECT_EQ(boxText({ddi("0.3000", ""), ddi("0.4500", "***")}), kModelCalculationFailedText);
    EXPECT_EQ(modelCalculationFailedText(std::runtime_error("other")), kModelCalculationFailedText);
}

TEST(IsothermModelsTest, GridRowsAreReadFromTheirColumns) {
    std::vector<std::string> test = {
        "",   "7", "t", "0.5", "0.4321", "-1", "100", "3", "12.35", "25", "Equilibration Point",
        "DVS"};
    GridModelRow r = gridModelRow(test, false);
    EXPECT_EQ(r.aw, "0.4321");
    EXPECT_EQ(r.moisture, "12.35");
    EXPECT_EQ(r.dataType, "Equilibration Point");
    EXPECT_EQ(r.method, "DVS");
    std::vector<std::string> iso = {"",    "7",     "t",  "0.5", "0.4321", "-1",
                                    "100", "12.35", "25", "DDI", "DDI"};
    r = gridModelRow(iso, true);
    EXPECT_EQ(r.moisture, "12.35");
    EXPECT_EQ(r.dataType, "DDI");
    EXPECT_EQ(r.method, "DDI");
    EXPECT_EQ(gridModelRow({"", "1"}, true).aw, "");
}

TEST(IsothermModelsTest, FitsTheRowsTheGridShows) {
    // A DVS test on a dry basis (dry weight 1000 mg): readings, and equilibration points whose
    // moisture contents have more decimals than the grid shows.
    struct Rec {
        double aw, weight;
        int type;
    };
    const std::vector<Rec> recs = {{0.10, 1010.0, 5},   {0.20, 1023.456, 4}, {0.27, 1030.0, 5},
                                   {0.35, 1041.234, 4}, {0.42, 1050.0, 5},   {0.50, 1058.765, 4},
                                   {0.65, 1079.999, 6}, {0.72, 1090.0, 5},   {0.80, 1123.456, 4}};
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "%zu,%zu,%zu,%.4f,%.3f,0,0,25.0,%d,1,1,%zu,0,0,0,0,0,0,0.1",
                      i + 1, 788918400 + 3600 * i, 3600 * i, recs[i].aw, recs[i].weight,
                      recs[i].type, i);
        lines.push_back(buf);
    }
    ValuePtr doc = createEmptyData();
    appendRecords(*doc, lines);
    doc->set("dtype", Value::text("DVS"));
    doc->set("basis", Value::text("Dry Basis"));
    doc->set("dry_weight", Value::real(1000.0));
    const std::string key = "dvs.hyx";
    RefreshData refresh = buildTableAndSeries({{key, doc}}, key, ViewState{});
    ASSERT_FALSE(refresh.cleared());
    TableData table;
    table.updateTable(std::move(*refresh.table), refresh.labels);

    const GridModels all =
        calculateModels(gridModelRows(table, 0, table.GetNumberRows() - 1, false));
    // Equilibration points and endpoints only, at the aw and moisture texts shown.
    const std::vector<double> aw = {0.2, 0.35, 0.5, 0.65, 0.8};
    const std::vector<double> mc = {2.35, 4.12, 5.88, 8.00, 12.35};
    EXPECT_EQ(all.dlp.coef, fitModel(IsothermModel::DLP, aw, mc).coef);
    EXPECT_EQ(all.gab.coef, fitModel(IsothermModel::GAB, aw, mc).coef);
    ASSERT_TRUE(all.bet);
    EXPECT_EQ(all.bet->coef, fitModel(IsothermModel::BET, {0.2, 0.35}, {2.35, 4.12}).coef);

    // A range holding one BET row fails; ranges are clamped to the table.
    EXPECT_THROW(calculateModels(gridModelRows(table, 2, 8, false)), FitError);
    EXPECT_EQ(gridModelRows(table, -3, 100, false).size(), recs.size());
}

TEST(IsothermModelsTest, ReportText) {
    GridModels m{ModelFit{{1.5, -2.25, 0.125, 3}, {0.01, 0.998877, 0.1234567}, {}, {}},
                 ModelFit{{10.5, 0.8, 4.2}, {0.02, 0.5, 2.0}, {}, {}}, std::nullopt};
    const std::string head =
        "Models generate from data measured from 01 Jan 2024 10:00 to 02 Jan 2024 11:00\n"
        "If you find any problems with these models please contact Quorvane.\n\n"
        "DLP\nm=(b3*x^3 + b2*x^2 + b1*x + b0)\nx = ln(-ln(aw))\nb0 = 1.500000\nb1 = -2.250000\n"
        "b2 = 0.125000\nb3 = 3.000000\nR-Squared: 0.998877, Error of Prediction: 0.123457\n"
        "\nGAB\nm = (c1*k*mo*aw)/((1-k*aw)*(1-k*aw + c1*k*aw))\nc1 = 10.500000\nk = 0.800000\n"
        "mo = 4.200000\nR-Squared: 0.500000, Error of Prediction: 2.000000\n";
    EXPECT_EQ(viewModelsReport(m, "01 Jan 2024 10:00", "02 Jan 2024 11:00"),
              head + "\nBET\naw values < 0.5 are required for BET model.\n");
    m.bet = ModelFit{{20, 3.5}, {0, 1, NAN}, {}, {}};
    EXPECT_EQ(viewModelsReport(m, "01 Jan 2024 10:00", "02 Jan 2024 11:00"),
              head +
                  "\nBET\nm = (c*mo*aw) / ((1-aw)[1+(aw(c-1))])\nc = 20.000000\nmo = 3.500000\n"
                  "R-Squared: 1.000000, Error of Prediction: nan\n");
}

TEST(IsothermModelsTest, DecimalTexts) {
    EXPECT_EQ(parseDecimal("12.35"), 12.35);
    EXPECT_EQ(parseDecimal(" -0.5 "), -0.5);
    EXPECT_EQ(parseDecimal("+3"), 3.0);
    EXPECT_EQ(parseDecimal("1e-3"), 1e-3);
    for (const char* bad : {"", " ", "12,35", "1.2.3", "abc", "++1", "0x10"})
        EXPECT_FALSE(parseDecimal(bad).has_value()) << bad;
}

TEST(LinearRegressionTest, DegenerateInputs) {
    LinearFit f = linearRegression({1, 2, 3}, {2, 4, 6});
    EXPECT_DOUBLE_EQ(f.slope, 2);
    EXPECT_DOUBLE_EQ(f.intercept, 0);
    EXPECT_DOUBLE_EQ(f.r, 1);
    EXPECT_DOUBLE_EQ(f.stdErrSlope, 0);
    f = linearRegression({1, 1, 1}, {2, 4, 6});  // x does not vary
    EXPECT_EQ(f.r, 0);
    EXPECT_TRUE(std::isnan(f.slope));
    f = linearRegression({1, 2}, {3, 5});  // two points: no standard error
    EXPECT_TRUE(std::isnan(f.stdErrSlope));
    EXPECT_TRUE(std::isnan(linearRegression({1}, {1}).slope));
}

}  // namespace
}  // namespace hyx

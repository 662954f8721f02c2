// The temperature-effect window's and the model viewer's decisions: checks and their order,
// points, log lines, chart contents, pane texts and the coefficient statistics shown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/heat_sorption_form.h"
#include "app/model_viewer.h"
#include "python_runner.h"
#include "temp_dir.h"
#include "tools/isotherm_file.h"
#include "tools/temperature_effect.h"

namespace hyx {
namespace {

using app::HeatSorptionInputs;
using app::Words;

// A hand-entered isotherm file of one temperature and direction (DDI rows).
std::string isothermFile(const testsupport::TempDir& dir, const std::string& name,
                         const std::vector<double>& aw, const std::vector<double>& mc,
                         double celsius, bool adsorption = true) {
    const auto rows = ImportManualData(aw, mc, celsius, true, adsorption, {}, {});
    const std::string path = dir.file(name);
    CreateIsoFileNoAdd(path, rows, fitIsothermRows(rows->items()));
    return path;
}

// The message a calculation stops with ("" when it computes).
std::string refusal(const HeatSorptionInputs& in) {
    app::HeatSorptionForm form;
    const auto out = form.calculate(in, nullptr);
    return out.failure ? out.failure->message : "";
}

HeatSorptionInputs typed(std::vector<std::pair<std::string, std::string>> pairs) {
    HeatSorptionInputs in;
    in.useFiles = false;
    in.pairs = std::move(pairs);
    return in;
}

TEST(HeatSorptionForm, ChecksInOrderAndPoints) {
    testsupport::TempDir dir("heat-tool");
    const std::string at25 =
        isothermFile(dir, "a25.isotherm", {0.2, 0.4, 0.6, 0.8}, {5, 8, 10, 15}, 25);
    const std::string at35 =
        isothermFile(dir, "a35.isotherm", {0.3, 0.5, 0.7, 0.85}, {5, 8, 10, 15}, 35);
    const std::string desorbed =
        isothermFile(dir, "d.isotherm", {0.2, 0.4, 0.6, 0.8}, {5, 8, 10, 15}, 25, false);

    HeatSorptionInputs data = typed({{"25.0000", "0.5000"}, {"35.0000", "0.5500"}});
    data.files = {"ignored in data mode"};
    EXPECT_EQ(refusal(data), kEnterThreeEntries);
    data.pairs.push_back({"45.0000", "0.6000"});
    {
        app::HeatSorptionForm form;
        const auto out = form.calculate(data, nullptr);
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(out.data["points"], nlohmann::json::parse("[[0.5,25.0],[0.55,35.0],[0.6,45.0]]"));
    }

    struct Case {
        std::vector<std::string> files, temps;
        std::string moisture, message;  // message "" when a line is found
    } cases[] = {
        {{}, {}, "", Words::text("ERR_VALIDATE_ENTER")},  // the moisture is judged first
        {{at25}, {"25"}, "x", Words::text("ERR_VALIDATE_INVALID")},
        {{}, {}, "10", kEnterFile},
        {{}, {"25"}, "10", kEnterFile},
        {{at25}, {}, "10", kEnterTemperatures},
        {{at25}, {"50"}, "10", kNoDataNearValues},
        {{desorbed}, {"25"}, "10", kNoDataNearValues},  // the other direction
        {{at25}, {"25"}, "10", kNoRegression},          // one point: no line
        {{at25, at35}, {"25", "35"}, "10", ""},
    };
    for (const auto& c : cases) {
        HeatSorptionInputs in;
        in.files = c.files;
        in.temperatures = c.temps;
        in.moisture = c.moisture;
        EXPECT_EQ(refusal(in), c.message) << ::testing::PrintToString(c.files) << c.moisture;
    }
    // One point per file and temperature, closest to the moisture asked for; the moisture
    // field is rewritten with four decimals.
    HeatSorptionInputs files;
    files.files = {at25, at35};
    files.temperatures = {"25.0000", "35.0000"};
    files.moisture = "9.4";
    app::HeatSorptionForm form;
    const auto out = form.calculate(files, nullptr);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.values.at("moisture"), "9.4000");
    // Moisture 10 is closest to 9.4 in both files.
    EXPECT_EQ(out.data["points"], nlohmann::json::parse("[[0.6,25.0],[0.7,35.0]]"));
    // An unreadable file stops the calculation with the reader's error, for the run log too.
    files.files = {dir.file("missing.isotherm")};
    const auto unread = form.calculate(files, nullptr);
    ASSERT_FALSE(unread.ok());
    EXPECT_TRUE(unread.failure->toRunLog);
    EXPECT_NE(unread.failure->reason.find("missing.isotherm"), std::string::npos);
}

TEST(HeatSorptionForm, EntriesAsListed) {
    using F = app::HeatSorptionForm;
    EXPECT_EQ(F::pair({{"temperature", "25"}, {"aw", " .5 "}}).cells,
              (std::vector<std::string>{"25.0000", "0.5000"}));
    const auto blank = F::pair({{"temperature", "25"}, {"aw", ""}});
    ASSERT_FALSE(blank.ok());
    EXPECT_EQ(blank.failure->field, "aw");
    EXPECT_EQ(blank.failure->message, Words::text("ERR_VALIDATE_ENTER"));
    EXPECT_EQ(F::temperature({{"temperature", "1e999"}}).failure->message,
              Words::text("ERR_VALIDATE_INVALID"));
    EXPECT_EQ(F::temperature({{"temperature", "-5.25"}}).cells[0], "-5.2500");
    EXPECT_EQ(F::file({{"file", "a.ISOTHERM"}}).failure->message, "Invalid File Type!");
    EXPECT_EQ(F::file({{"file", "/x/a.isotherm"}}).cells[0], "/x/a.isotherm");
    EXPECT_EQ(F::editText("25.1250"), "25.125");
    EXPECT_EQ(F::editText("/x/a.isotherm"), "/x/a.isotherm");
}

TEST(HeatSorptionForm, LogLinesAndPredict) {
    testsupport::TempDir dir("heat-log");
    const app::CalcLog log(dir.path() / "log.dat");
    app::HeatSorptionForm form;
    // Predict needs a calculation that succeeded first.
    EXPECT_EQ(form.predict({{"predict_at", "30"}}, &log).failure->message,
              app::kCalculateHeatFirst);
    HeatSorptionInputs in;
    in.moisture = "12.5";
    EXPECT_FALSE(form.calculate(in, &log).ok());
    in = typed({{"25.0000", "0.5000"}, {"35.0000", "0.5500"}, {"45.0000", "0.6000"}});
    in.moisture = "12.5";
    in.files = {"/a/b.isotherm"};
    in.temperatures = {"25.0000"};
    const auto out = form.calculate(in, &log);
    ASSERT_TRUE(out.ok());
    const HeatOfSorption h = heatOfSorption({{0.5, 25}, {0.55, 35}, {0.6, 45}});
    EXPECT_EQ(out.values.at("heat"), app::fixed(h.heat, 4));
    const auto predicted = form.predict({{"predict_at", "30"}}, &log);
    ASSERT_TRUE(predicted.ok());
    const double aw = predictWaterActivity(h.hOverR, {0.55, 35}, 30);
    EXPECT_EQ(predicted.values.at("predict_at"), "30.000");
    EXPECT_EQ(predicted.values.at("predicted"), app::fixed(aw, 3));
    EXPECT_DOUBLE_EQ(predicted.data["aw_pred"].get<double>(), aw);
    EXPECT_EQ(form.predict({{"predict_at", ""}}, &log).failure->field, "predict_at");
    auto f4 = [](double v) { return app::fixed(v, 4); };
    EXPECT_EQ(testsupport::readWholeFile(log.path()),
              "\nSaving data...\nUse data: False\nUse file: True\nMoisture Content: 12.5\n"
              "No data entered\n"
              "\nSaving data...\nUse data: True\nUse file: False\nMoisture Content: 12.5\n"
              "Temperature\tAw\n25.0000\t0.5000\n35.0000\t0.5500\n45.0000\t0.6000\n"
              "Files:\n/a/b.isotherm\nSpecified Temps:\n25.0000\n"
              "Slope: " +
                  f4(h.slope) + "\nIntercept: " + f4(h.intercept) +
                  "\nR-Squared: " + f4(h.rSquared) + "\nHeat Sorption: " + f4(h.heat) +
                  "\nHeat Sorption: " + f4(h.heat) +
                  "\nPrediction Temperature: 30.000\nPredicted Aw: " + app::fixed(aw, 3) + "\n\n");
}

TEST(HeatSorptionForm, ChartPointsAndLine) {
    app::HeatSorptionForm form;
    EXPECT_TRUE(form.chart().axes[0].objects[0]->line_groups[0].empty());
    const auto out = form.calculate(
        typed({{"25.0000", "0.5000"}, {"35.0000", "0.5500"}, {"45.0000", "0.6000"}}), nullptr);
    const HeatOfSorption h = heatOfSorption({{0.5, 25}, {0.55, 35}, {0.6, 45}});
    const auto list = form.chart();
    ASSERT_EQ(list.size(), 1u);
    const auto& axis = list.axes[0];
    EXPECT_EQ(axis.xLabel, "1000/Temp(K-1)");
    EXPECT_EQ(axis.yLabel, "ln(aw)");
    ASSERT_EQ(axis.objects.size(), 2u);
    const auto& dots = axis.objects[0]->line_groups[0];
    EXPECT_FLOAT_EQ(dots[0].x, 1000.0 / 298);
    EXPECT_FLOAT_EQ(dots[2].y, std::log(0.6));
    EXPECT_EQ(out.series.at("points.y").size(), 3u);
    const auto& line = *axis.objects[1];
    EXPECT_TRUE(line.attr.isLine());
    EXPECT_EQ(line.attr.legend, "f(x) = " + app::fixed(h.slope, 4) + " x + " +
                                    app::fixed(h.intercept, 4) +
                                    " R^2 = " + app::fixed(h.rSquared, 4));
    const auto& xs = line.line_groups[0];
    EXPECT_NEAR(xs.front().x, dots[2].x - 1, 1e-12);  // 45 degC has the smallest x
    EXPECT_LT(xs.back().x, dots[0].x + 1);
    EXPECT_GT(xs.back().x, dots[0].x + 0.9);
    EXPECT_NEAR(xs[1].x - xs[0].x, 0.1, 1e-12);
    EXPECT_NEAR(xs[3].y, h.slope * xs[3].x + h.intercept, 1e-12);
    EXPECT_EQ(app::heatPointLabel({3.355705, -0.693147}), "X: 3.355705\nY: -0.693147");
    // Every pair at one temperature gives no line: its numbers are "N/A", never "nan".
    const auto flat = form.calculate(
        typed({{"25.0000", "0.5000"}, {"25.0000", "0.5500"}, {"25.0000", "0.6000"}}), nullptr);
    ASSERT_TRUE(flat.ok());
    EXPECT_EQ(flat.values.at("heat"), "N/A");
    EXPECT_TRUE(flat.data["slope"].is_null());
    EXPECT_EQ(form.chart().axes[0].objects.size(), 1u);
    // A refusal before any point leaves the chart as it was.
    EXPECT_TRUE(form.calculate(typed({}), nullptr).series.empty());
    EXPECT_EQ(app::resultText(-1234.56789, 4), "-1234.5679");
}

// An isotherm file written by the generation path from hand-entered rows.
app::ModelViewerData viewerOf(const testsupport::TempDir& dir, const std::string& name,
                              const std::vector<double>& aw, const std::vector<double>& mc) {
    return app::viewIsothermModels(isothermFile(dir, name, aw, mc, 25));
}

TEST(ModelViewer, FileChoiceAndModelChoices) {
    testsupport::TempDir dir("viewer-file");
    EXPECT_EQ(app::modelFileFailure({{"iso", ""}})->message, Words::text("ERR_VALIDATE_ENTER"));
    EXPECT_EQ(app::modelFileFailure({{"iso", "a.ISOTHERM"}})->field, "iso");
    EXPECT_FALSE(app::modelFileFailure({{"iso", "/x/a.isotherm"}}));
    EXPECT_THROW(app::viewIsothermModels(dir.file("missing.isotherm")), std::exception);
    EXPECT_EQ(app::modelChoices(), (std::vector<std::string>{"", "DLP", "GAB", "BET"}));
    for (const auto& c : app::modelChoices())
        EXPECT_EQ(app::modelChoice(c).has_value(), !c.empty());
}

const std::vector<double> kAw{0.11, 0.23, 0.33, 0.43, 0.53, 0.65, 0.75, 0.84};
const std::vector<double> kMc{3.1, 4.6, 5.6, 6.7, 7.9, 9.8, 12.1, 15.6};

TEST(ModelViewer, OpeningMessagesTexts) {
    testsupport::TempDir dir("viewer");
    struct Case {
        std::vector<double> aw, mc;
        std::vector<std::string> messages;
        bool dlp, gab, bet;
    } cases[] = {
        {kAw, kMc, {}, true, true, true},
        // Two rows below 0.5: no BET.
        {{0.33, 0.43, 0.53, 0.65, 0.75},
         {5.6, 6.7, 7.9, 9.8, 12.1},
         {app::kNoBetMessage},
         true,
         true,
         false},
        // Three rows: GAB and BET, no DLP.
        {{0.11, 0.23, 0.33}, {3.1, 4.6, 5.6}, {app::kNoDlpMessage}, false, true, true},
        // Two rows: nothing at all.
        {{0.11, 0.23}, {3.1, 4.6}, {app::kNoGabMessage}, false, false, false},
    };
    for (const auto& c : cases) {
        const auto d = viewerOf(dir, "case.isotherm", c.aw, c.mc);
        EXPECT_EQ(d.messages, c.messages) << c.aw.size();
        EXPECT_EQ(d.models[0].available, c.dlp);
        EXPECT_EQ(d.models[1].available, c.gab);
        EXPECT_EQ(d.models[2].available, c.bet);
        for (const auto& m : d.models)
            if (!m.available) {
                EXPECT_EQ(m.text, std::string(modelName(m.model)) + " Unavailable");
            }
    }

    const auto d = viewerOf(dir, "full.isotherm", kAw, kMc);
    const auto& dlp = d.models[0];
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "b0: %.4f\n\nb1: %.4f\n\nb2: %.4f\n\nb3: %.4f\n\nR-Squared: %.4f\n\n Error of "
                  "Prediction: %.4f\n\n",
                  dlp.coef[0], dlp.coef[1], dlp.coef[2], dlp.coef[3], dlp.stats.rSquared,
                  dlp.stats.eop);
    EXPECT_EQ(dlp.text.substr(0, std::strlen(expected)), expected);
    const auto& bet = d.models[2];
    std::snprintf(expected, sizeof expected,
                  "c: %.4f\n\nm0: %.4f\n\nR-Squared: %.4f\n\nError of Prediction: %.4f\n\n",
                  bet.coef[0], bet.coef[1], bet.stats.rSquared, bet.stats.eop);
    EXPECT_EQ(bet.text.substr(0, std::strlen(expected)), expected);
    EXPECT_NE(d.models[1].text.find("\nk: "), std::string::npos);
    EXPECT_NE(d.models[1].text.find("\nAICc: "), std::string::npos);
    EXPECT_EQ(d.betAw, (std::vector<double>{0.11, 0.23, 0.33, 0.43}));
}

TEST(ModelViewer, ChoicesPanesAndCurves) {
    testsupport::TempDir dir("viewer-choices");
    const auto d = viewerOf(dir, "full.isotherm", kAw, kMc);
    // The same model three times: one pane, one curve.
    auto panes = app::paneTexts(d, {"DLP", "DLP", "DLP"});
    EXPECT_EQ(panes[0], d.models[0].text);
    EXPECT_EQ(panes[1], "");
    EXPECT_EQ(panes[2], "");
    auto chart = app::modelViewerChart(d, {"DLP", "DLP", "DLP"});
    ASSERT_EQ(chart.axes[0].objects.size(), 2u);
    EXPECT_EQ(chart.axes[0].objects[0]->attr.legend, "Isotherm");
    EXPECT_EQ(chart.axes[0].objects[1]->attr.legend, "DLP");
    panes = app::paneTexts(d, {"", "BET", "GAB"});
    EXPECT_EQ(panes[0], "");
    EXPECT_EQ(panes[1], d.models[2].text);
    EXPECT_EQ(app::modelViewerChart(d, {"", "BET", "GAB"}).axes[0].objects.size(), 3u);

    // 100 steps from the smallest aw, the largest left out; BET stops below 0.5.
    const auto gab = app::modelCurve(d, IsothermModel::GAB);
    ASSERT_EQ(gab.size(), 100u);
    const double step = (0.84 - 0.11) / 100;
    EXPECT_DOUBLE_EQ(gab.front().x, 0.11);
    EXPECT_NEAR(gab.back().x, 0.84 - step, 1e-12);
    const auto& p = d.models[1].shownCoef;
    const double aw = gab[10].x;
    EXPECT_NEAR(gab[10].y,
                p[0] * p[1] * p[2] * aw / ((1 - p[1] * aw) * (1 - p[1] * aw + p[0] * p[1] * aw)),
                1e-12);
    EXPECT_EQ(p[1], std::round(d.models[1].coef[1] * 1e4) / 1e4);
    const auto bet = app::modelCurve(d, IsothermModel::BET);
    EXPECT_EQ(bet.size(), static_cast<std::size_t>(std::ceil((0.5 - 0.11) / step)));
    EXPECT_LT(bet.back().x, 0.5);
    // A file whose smallest aw is 0.55 has an empty BET range.
    app::ModelViewerData high = d;
    high.minAw = 0.55;
    EXPECT_TRUE(app::modelCurve(high, IsothermModel::BET).empty());
    EXPECT_EQ(app::modelPointLabel({0.25, 4.5}), "X: 0.250000 aw\nY: 4.500000 wc");
}

TEST(ModelViewer, DvsFileShowsEquilibriumAndEndPointsOnly) {
    Value::List rows;
    auto row = [](double aw, double mc, double type) {
        Value::List c(isorow::size, Value::none());
        c[isorow::aw] = Value::real(aw);
        c[isorow::moisture] = Value::real(mc);
        c[isorow::dataType] = Value::real(type);
        c[isorow::method] = Value::real(1);
        c[isorow::sorption] = Value::real(1);
        return Value::list(std::move(c));
    };
    const double types[] = {5, 4, 5, 6, 5, 4, 5, 4};
    for (std::size_t i = 0; i < kAw.size(); ++i) rows.push_back(row(kAw[i], kMc[i], types[i]));
    IsothermFileData iso;
    iso.data = Value::list(rows);
    for (ValuePtr* v :
         {&iso.dlpCoef, &iso.dlpErr, &iso.gabCoef, &iso.gabErr, &iso.betCoef, &iso.betErr, &iso.dlp,
          &iso.gab, &iso.bet, &iso.dlpCoefStats, &iso.gabCoefStats, &iso.betCoefStats})
        *v = Value::none();
    const auto d = app::viewIsothermModels(iso);
    EXPECT_TRUE(d.dvs);
    ASSERT_EQ(d.points.size(), 4u);
    EXPECT_EQ(d.points[0].x, 0.23);
    EXPECT_EQ(d.points[1].x, 0.43);
    EXPECT_EQ(d.minAw, 0.11);  // the curves span every row
    EXPECT_EQ(d.betAw, (std::vector<double>{0.23, 0.43}));
    EXPECT_EQ(d.messages, std::vector<std::string>{app::kNoGabMessage});
    EXPECT_TRUE(app::modelViewerChart(d, {"BET", "GAB", "DLP"}).axes[0].objects.size() == 1);
}

// The statistics shown beyond the stored ones: stored keys are used as they are; without them
// the viewer computes the same from the file's rows, and both agree with numpy.
TEST(ModelViewer, CoefficientStatisticsAgainstNumpy) {
    testsupport::TempDir dir("viewer-stats");
    const std::string path = isothermFile(dir, "full.isotherm", kAw, kMc, 25);
    IsothermFileData iso = ImportIso(path);
    const auto stored = app::viewIsothermModels(iso);
    iso.dlpCoefStats = iso.gabCoefStats = iso.betCoefStats = Value::none();
    const auto computed = app::viewIsothermModels(iso);

    std::ostringstream script;
    script
        << "import numpy as np\nfrom scipy.stats import t as student\n"
        << "aw = np.array(" << testsupport::pyList(kAw) << ", dtype=np.float32).astype(float)\n"
        << "mc = np.array([round(v, 2) for v in " << testsupport::pyList(kMc)
        << "], dtype=np.float32).astype(float)\n"
        << "def dlp(p, a):\n    x = np.log(-np.log(a))\n"
        << "    return p[0] + p[1]*x + p[2]*x**2 + p[3]*x**3\n"
        << "def gab(p, a):\n    c, k, m = p\n"
        << "    return m/(1-k*a) if c >= 1e4 else c*k*m*a/((1-k*a)*(1-k*a+c*k*a))\n"
        << "def bet(p, a):\n    c, m = p\n    return c*m*a/((1-a)*(1+a*(c-1)))\n"
        << "def stats(f, p, a, y):\n    p = np.array(p); n, q = len(a), len(p)\n"
        << "    r = y - f(p, a); ssr = float(r @ r)\n"
        << "    J = np.empty((n, q))\n"
        << "    for j in range(q):\n"
        << "        h = 1e-6 * max(abs(p[j]), 1e-3); u = p.copy(); d = p.copy()\n"
        << "        u[j] += h; d[j] -= h; J[:, j] = (f(u, a) - f(d, a)) / (2*h)\n"
        << "    cov = ssr / (n - q) * np.linalg.inv(J.T @ J)\n"
        << "    se = np.sqrt(np.diag(cov)); tq = student.ppf(0.975, n - q); k = q + 1\n"
        << "    aicc = n*np.log(ssr/n) + 2*k + 2*k*(k+1)/(n-k-1) if n-k-1 > 0 else float('nan')\n"
        << "    print(' '.join(repr(float(v)) for v in [*se, *(p - tq*se), *(p + tq*se), aicc]))\n";
    const char* names[] = {"dlp", "gab", "bet"};
    for (std::size_t m = 0; m < 3; ++m) {
        const bool isBet = m == 2;
        script << "sel = aw < 0.5\n"
               << "stats(" << names[m] << ", " << testsupport::pyList(stored.models[m].coef)
               << (isBet ? ", aw[sel], mc[sel])\n" : ", aw, mc)\n");
    }
    const auto py = testsupport::runPython(script.str());
    ASSERT_EQ(py.exitCode, 0) << py.output;
    std::istringstream in(py.output);
    for (std::size_t m = 0; m < 3; ++m) {
        const auto& a = *stored.models[m].coefStats;
        const auto& b = *computed.models[m].coefStats;
        const std::size_t q = stored.models[m].coef.size();
        std::vector<double> ref(3 * q + 1);
        for (auto& v : ref) {
            std::string word;
            ASSERT_TRUE(in >> word) << py.output;
            v = std::strtod(word.c_str(), nullptr);  // also "nan"
        }
        for (std::size_t j = 0; j < q; ++j) {
            EXPECT_NEAR(a.stdErr[j], b.stdErr[j], 1e-9 * (1 + std::abs(a.stdErr[j])));
            EXPECT_NEAR(a.stdErr[j], ref[j], 1e-4 * std::abs(ref[j])) << names[m] << j;
            EXPECT_NEAR(a.ciLow[j], ref[q + j], 1e-4 * (1 + std::abs(ref[q + j])));
            EXPECT_NEAR(a.ciHigh[j], ref[2 * q + j], 1e-4 * (1 + std::abs(ref[2 * q + j])));
        }
        // Four BET points leave no AICc (n - k - 1 = 0); it shows as N/A.
        if (std::isnan(ref[3 * q])) {
            EXPECT_TRUE(std::isnan(a.aicc) && std::isnan(b.aicc)) << names[m];
            EXPECT_NE(stored.models[m].text.find("\nAICc: N/A"), std::string::npos);
        } else {
            EXPECT_NEAR(a.aicc, ref[3 * q], 1e-6 * (1 + std::abs(ref[3 * q]))) << names[m];
            EXPECT_NEAR(b.aicc, a.aicc, 1e-9 * (1 + std::abs(a.aicc)));
        }
        // The pane shows them.
        char line[128];
        std::snprintf(line, sizeof line, "\n%s: %.4f, %.4f to %.4f",
                      m == 0 ? "b0" : (m == 1 ? "c1" : "c"), a.stdErr[0], a.ciLow[0], a.ciHigh[0]);
        EXPECT_NE(stored.models[m].text.find(line), std::string::npos) << stored.models[m].text;
    }
}

}  // namespace
}  // namespace hyx

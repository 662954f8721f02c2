// The temperature-effect window's and the model viewer's decisions: checks and their order,
// points, log lines, chart contents, pane texts and the coefficient statistics shown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/heat_sorption_tool.h"
#include "app/model_viewer.h"
#include "python_runner.h"
#include "temp_dir.h"
#include "tools/isotherm_file.h"

namespace hyx {
namespace {

using app::HeatSorptionInputs;

// A hand-entered isotherm file of one temperature and direction (DDI rows).
std::string isothermFile(const testsupport::TempDir& dir, const std::string& name,
                         const std::vector<double>& aw, const std::vector<double>& mc,
                         double celsius, bool adsorption = true) {
    const auto rows = ImportManualData(aw, mc, celsius, true, adsorption, {}, {});
    const std::string path = dir.file(name);
    CreateIsoFileNoAdd(path, rows, fitIsothermRows(rows->items()));
    return path;
}

std::string thrown(const HeatSorptionInputs& in, double mc = 10) {
    try {
        app::heatSorptionPoints(in, mc);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(HeatSorptionTool, ChecksInOrderAndPoints) {
    testsupport::TempDir dir("heat-tool");
    const std::string at25 =
        isothermFile(dir, "a25.isotherm", {0.2, 0.4, 0.6, 0.8}, {5, 8, 10, 15}, 25);
    const std::string at35 =
        isothermFile(dir, "a35.isotherm", {0.3, 0.5, 0.7, 0.85}, {5, 8, 10, 15}, 35);
    const std::string desorbed =
        isothermFile(dir, "d.isotherm", {0.2, 0.4, 0.6, 0.8}, {5, 8, 10, 15}, 25, false);

    HeatSorptionInputs data;
    data.useFiles = false;
    data.pairs = {{"25.0000", "0.5000"}, {"35.0000", "0.5500"}};
    data.files = {"ignored in data mode"};
    EXPECT_EQ(thrown(data), kEnterThreeEntries);
    data.pairs.push_back({"45.0000", "0.6000"});
    const auto pairs = app::heatSorptionPoints(data, 0);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[1].aw, 0.55);
    EXPECT_EQ(pairs[1].celsius, 35);

    struct Case {
        std::vector<std::string> files, temps;
        std::string message;  // "" when points are found
    } cases[] = {
        {{}, {}, kEnterFile},
        {{}, {"25"}, kEnterFile},
        {{at25}, {}, kEnterTemperatures},
        {{at25}, {"50"}, kNoDataNearValues},
        {{desorbed}, {"25"}, kNoDataNearValues},  // the other direction
        {{at25, at35}, {"25", "35"}, ""},
    };
    for (const auto& c : cases) {
        HeatSorptionInputs in;
        in.files = c.files;
        in.temperatures = c.temps;
        EXPECT_EQ(thrown(in), c.message) << ::testing::PrintToString(c.files);
    }
    // One point per file and temperature, closest to the moisture asked for.
    HeatSorptionInputs files;
    files.files = {at25, at35};
    files.temperatures = {"25.0000", "35.0000"};
    const auto points = app::heatSorptionPoints(files, 9.4);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].aw, 0.6);  // moisture 10 is closest to 9.4
    EXPECT_EQ(points[1].aw, 0.7);
    EXPECT_EQ(points[1].celsius, 35);
    // One file at one temperature: one point, no line.
    files.files = {at25};
    files.temperatures = {"25"};
    EXPECT_FALSE(heatOfSorption(app::heatSorptionPoints(files, 9.4)).valid());
    // An unreadable file fails the calculation with the reader's error.
    files.files = {dir.file("missing.isotherm")};
    EXPECT_NE(thrown(files), "");
}

TEST(HeatSorptionTool, LogLines) {
    testsupport::TempDir dir("heat-log");
    const app::CalcLog log(dir.path() / "log.dat");
    HeatSorptionInputs in;
    in.moisture = "12.5";
    app::logHeatSorptionInputs(log, in);
    in.useFiles = false;
    in.pairs = {{"25.0000", "0.5000"}, {"35.0000", "0.5500"}};
    in.files = {"/a/b.isotherm"};
    in.temperatures = {"25.0000"};
    app::logHeatSorptionInputs(log, in);
    HeatOfSorption h;
    h.slope = -0.5;
    h.intercept = 1.25;
    h.rSquared = 0.99;
    h.heat = -4157;
    app::logHeatSorptionResults(log, h);
    EXPECT_EQ(testsupport::readWholeFile(log.path()),
              "\nSaving data...\nUse data: False\nUse file: True\nMoisture Content: 12.5\n"
              "No data entered\n"
              "\nSaving data...\nUse data: True\nUse file: False\nMoisture Content: 12.5\n"
              "Temperature\tAw\n25.0000\t0.5000\n35.0000\t0.5500\n"
              "Files:\n/a/b.isotherm\nSpecified Temps:\n25.0000\n"
              "Slope: -0.5000\nIntercept: 1.2500\nR-Squared: 0.9900\nHeat Sorption: -4157.0000\n");
}

TEST(HeatSorptionTool, ChartPointsAndLine) {
    const std::vector<SorptionPoint> pts{{0.5, 25}, {0.55, 35}, {0.6, 45}};
    const HeatOfSorption h = heatOfSorption(pts);
    const auto list = app::heatSorptionChart(pts, h);
    ASSERT_EQ(list.size(), 1u);
    const auto& axis = list.axes[0];
    EXPECT_EQ(axis.xLabel, "1000/Temp(K-1)");
    EXPECT_EQ(axis.yLabel, "ln(aw)");
    ASSERT_EQ(axis.objects.size(), 2u);
    const auto& dots = axis.objects[0]->line_groups[0];
    EXPECT_FLOAT_EQ(dots[0].x, 1000.0 / 298);
    EXPECT_FLOAT_EQ(dots[2].y, std::log(0.6));
    const auto& line = *axis.objects[1];
    EXPECT_TRUE(line.attr.isLine());
    EXPECT_EQ(line.attr.legend,
              app::regressionText(h).replace(app::regressionText(h).find('\n'), 1, " "));
    const auto& xs = line.line_groups[0];
    EXPECT_NEAR(xs.front().x, dots[2].x - 1, 1e-12);  // 45 degC has the smallest x
    EXPECT_LT(xs.back().x, dots[0].x + 1);
    EXPECT_GT(xs.back().x, dots[0].x + 0.9);
    EXPECT_NEAR(xs[1].x - xs[0].x, 0.1, 1e-12);
    EXPECT_NEAR(xs[3].y, h.slope * xs[3].x + h.intercept, 1e-12);
    // Without a valid line only the points are drawn.
    EXPECT_EQ(app::heatSorptionChart(pts, std::nullopt).axes[0].objects.size(), 1u);
    EXPECT_EQ(app::heatPointLabel({3.355705, -0.693147}), "X: 3.355705\nY: -0.693147");
    EXPECT_EQ(app::regressionText(h).substr(0, 7), "f(x) = ");
    // Every pair at one temperature gives no line: its numbers are "N/A", never "nan".
    const HeatOfSorption flat =
        heatOfSorption({{0.5, 25.0}, {0.55, 25.0}, {0.6, 25.0}});
    EXPECT_EQ(app::regressionText(flat), "f(x) = N/A x + N/A\nR^2 = 0.0000");
    EXPECT_EQ(app::resultText(flat.heat, 4), "N/A");
    EXPECT_EQ(app::resultText(-1234.56789, 4), "-1234.5679");
}

// An isotherm file written by the generation path from hand-entered rows.
app::ModelViewerData viewerOf(const testsupport::TempDir& dir, const std::string& name,
                              const std::vector<double>& aw, const std::vector<double>& mc) {
    return app::viewIsothermModels(ImportIso(isothermFile(dir, name, aw, mc, 25)));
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

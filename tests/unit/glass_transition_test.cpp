#include "tools/glass_transition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "python_runner.h"
#include "tools/isotherm_file.h"

namespace hyx {
namespace {

namespace msg = glass_messages;

// A typed-in DDI isotherm of n rows: aw rising evenly, moisture from the given function.
Value::List ddiRows(std::size_t n, double (*moisture)(double aw)) {
    std::vector<double> aw, wc;
    for (std::size_t i = 0; i < n; ++i) {
        aw.push_back(0.05 + 0.9 * static_cast<double>(i) / static_cast<double>(n));
        wc.push_back(moisture(aw.back()));
    }
    return ImportManualData(aw, wc, 25.0, true, true, {}, {})->items();
}

double gab(double aw) {
    return 0.8 * 12 * 5.5 * aw / ((1 - 0.8 * aw) * (1 - 0.8 * aw + 12 * 0.8 * aw));
}

std::string refusal(const Value::List& rows) {
    try {
        glassTransition(rows);
    } catch (const GlassTransitionError& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(GlassTransitionTest, RowCountsAndMethods) {
    const auto rows21 = ddiRows(21, gab);
    const auto c = glassTransition(rows21);
    EXPECT_EQ(c.d1.size(), 11u);
    ASSERT_EQ(c.d2.size(), 1u);
    ASSERT_EQ(c.d2Aw.size(), 1u);
    EXPECT_DOUBLE_EQ(c.d2Aw[0], rows21[10]->items()[isorow::aw]->asDouble());
    EXPECT_EQ(c.aw.size(), 21u);

    EXPECT_EQ(refusal(ddiRows(20, gab)), msg::tooFewPoints);
    EXPECT_EQ(refusal(ddiRows(5, gab)), msg::tooFewPoints);
    EXPECT_EQ(refusal({}), msg::tooFewPoints);

    // One DVS row anywhere refuses the file, before its length is judged.
    for (std::size_t n : {30u, 5u}) {
        auto rows = ddiRows(n, gab);
        rows[n / 2]->items()[isorow::method] = Value::real(1.0);
        EXPECT_EQ(refusal(rows), msg::notDdi) << n;
    }
    auto noMethod = ddiRows(25, gab);
    noMethod[3]->items()[isorow::method] = Value::none();
    EXPECT_EQ(refusal(noMethod), msg::notDdi);

    auto noMoisture = ddiRows(25, gab);
    noMoisture[7]->items()[isorow::moisture] = Value::text("");
    EXPECT_THROW(glassTransition(noMoisture), IsothermFileError);
}

TEST(GlassTransitionTest, LinearMoistureHasNoCurvature) {
    std::vector<double> m;
    for (int i = 0; i < 40; ++i) m.push_back(3.0 + 0.25 * i);
    const auto d1 = savitzkyGolayDerivative11(m, 110.0);
    ASSERT_EQ(d1.size(), 30u);
    for (float v : d1) EXPECT_FLOAT_EQ(v, 0.25f);
    const auto d2 = savitzkyGolayDerivative11(std::vector<double>(d1.begin(), d1.end()), 429.0);
    ASSERT_EQ(d2.size(), 20u);
    for (float v : d2) EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(savitzkyGolayDerivative11(std::vector<double>(10, 1.0), 110.0).empty());
}

// Random isotherms against SciPy's Savitzky-Golay filter (window 11, quadratic, first
// derivative); its full-window points are the series, the second scaled by 110/429.
TEST(GlassTransitionTest, SmoothingMatchesSavitzkyGolayFilter) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> noise(-0.3, 0.3);
    std::uniform_int_distribution<int> count(21, 80);
    std::vector<std::vector<double>> series;
    std::string lists = "series = [\n";
    for (int trial = 0; trial < 8; ++trial) {
        const std::size_t n = static_cast<std::size_t>(count(rng));
        std::vector<double> m;
        lists += "  [";
        for (std::size_t i = 0; i < n; ++i) {
            m.push_back(gab(0.05 + 0.9 * static_cast<double>(i) / static_cast<double>(n)) +
                        noise(rng));
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.17g,", m.back());
            lists += buf;
        }
        lists += "],\n";
        series.push_back(std::move(m));
    }
    lists += "]\n";
    const auto r = testsupport::runPython(
        "import numpy as np\nfrom scipy.signal import savgol_filter\n" + lists +
            "for m in series:\n"
            "    d1 = savgol_filter(np.array(m), 11, 2, deriv=1)[5:-5].astype(np.float32)\n"
            "    d2 = savgol_filter(d1.astype(np.float64), 11, 2, deriv=1)[5:-5] * 110 / 429\n"
            "    print(len(d1), len(d2))\n"
            "    print(' '.join('%.9g' % v for v in d1))\n"
            "    print(' '.join('%.9g' % v for v in d2))\n",
        {}, true);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream in(r.output);
    for (std::size_t t = 0; t < series.size(); ++t) {
        const auto ours1 = savitzkyGolayDerivative11(series[t], 110.0);
        const auto ours2 =
            savitzkyGolayDerivative11(std::vector<double>(ours1.begin(), ours1.end()), 429.0);
        std::size_t n1 = 0, n2 = 0;
        in >> n1 >> n2;
        ASSERT_EQ(n1, ours1.size()) << t;
        ASSERT_EQ(n2, ours2.size()) << t;
        double scale = 0;
        for (float v : ours1) scale = std::max(scale, std::fabs(static_cast<double>(v)));
        for (std::size_t i = 0; i < n1; ++i) {
            double ref = 0;
            in >> ref;
            EXPECT_NEAR(ours1[i], ref, 1e-6 * scale) << "series " << t << " d1 " << i;
        }
        for (std::size_t i = 0; i < n2; ++i) {
            double ref = 0;
            in >> ref;
            EXPECT_NEAR(ours2[i], ref, 1e-6 * scale) << "series " << t << " d2 " << i;
        }
    }
}

}  // namespace
}  // namespace hyx

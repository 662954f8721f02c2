#include "tools/surface_area.h"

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

Value::List rowsOf(const std::vector<double>& aw, const std::vector<double>& wc) {
    return ImportManualData(aw, wc, 25.0, true, true, {}, {})->items();
}

float chiOf(double aw) {
    return static_cast<float>(-std::log(-std::log(aw)));
}

TEST(SurfaceAreaTest, ChiMethod) {
    // Moisture rising by 1 %db per unit of chi: 0.01 * 3530 * 1.84.
    std::vector<double> aw{0.11, 0.23, 0.33, 0.43, 0.53, 0.64, 0.75}, wc;
    for (double a : aw) wc.push_back(4.0 + chiOf(a));
    const auto r = chiSurfaceArea(rowsOf(aw, wc));
    EXPECT_NEAR(r.slope, 1.0, 1e-12);
    EXPECT_NEAR(r.area, 64.952, 1e-9);
    EXPECT_EQ(r.chi.size(), aw.size());

    // Rows at aw 0 and 1 have no finite chi and are left out.
    auto withEnds = aw;
    auto wcEnds = wc;
    withEnds.insert(withEnds.begin(), 0.0);
    wcEnds.insert(wcEnds.begin(), 0.0);
    withEnds.push_back(1.0);
    wcEnds.push_back(80.0);
    const auto ends = chiSurfaceArea(rowsOf(withEnds, wcEnds));
    EXPECT_EQ(ends.chi.size(), aw.size());
    EXPECT_DOUBLE_EQ(ends.area, r.area);

    // Fewer than two usable rows: no area, and no crash.
    EXPECT_TRUE(std::isnan(chiSurfaceArea(rowsOf({0.5}, {6.0})).area));
    EXPECT_TRUE(std::isnan(chiSurfaceArea({}).area));
    auto broken = rowsOf(aw, wc);
    broken[2]->items()[3] = Value::none();
    EXPECT_THROW(chiSurfaceArea(broken), IsothermFileError);
}

TEST(SurfaceAreaTest, BetMethod) {
    IsothermFileData file;
    file.data = Value::list(rowsOf({0.1, 0.2}, {3, 4}));
    EXPECT_THROW(betSurfaceArea(file), SurfaceAreaError);
    file.betCoef = coefficientsValue({14.2, 5.37});
    EXPECT_DOUBLE_EQ(betSurfaceArea(file), 0.0537);
    file.betCoef = Value::list({Value::real(9.0), Value::real(4.0)});  // plain list form
    EXPECT_DOUBLE_EQ(betSurfaceArea(file), 0.04);
    EXPECT_DOUBLE_EQ(betSurfaceCurve(10, 4, 0.3), 10 * 4 * 0.3 / (0.7 * (1 - 10 * std::log(0.7))));
}

// Random isotherms against SciPy's regression of moisture on single-precision chi.
TEST(SurfaceAreaTest, ChiMatchesAnIndependentRegression) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> awDist(0.02, 0.97), noise(-0.4, 0.4);
    std::string py = "sets = [\n";
    std::vector<ChiSurfaceArea> ours;
    for (int t = 0; t < 6; ++t) {
        std::vector<double> aw, wc;
        for (int i = 0; i < 8 + 3 * t; ++i) {
            aw.push_back(awDist(rng));
            const double a = aw.back();
            wc.push_back(0.8 * 12 * 5.5 * a / ((1 - 0.8 * a) * (1 - 0.8 * a + 9.6 * a)) +
                         noise(rng));
        }
        ours.push_back(chiSurfaceArea(rowsOf(aw, wc)));
        py += " ([";
        char buf[40];
        for (double a : aw) {
            std::snprintf(buf, sizeof buf, "%.17g,", a);
            py += buf;
        }
        py += "], [";
        for (double m : wc) {
            std::snprintf(buf, sizeof buf, "%.17g,", m);
            py += buf;
        }
        py += "]),\n";
    }
    py += "]\n";
    const auto r = testsupport::runPython(
        "import numpy as np\nfrom scipy.stats import linregress\n" + py +
            "for aw, wc in sets:\n"
            "    chi = -np.log(-np.log(np.array(aw))).astype(np.float32).astype(np.float64)\n"
            "    f = linregress(chi, wc)\n"
            "    print('%.17g %.17g' % (f.slope, f.slope / 100 * 3530 * 1.84))\n",
        {}, true);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream in(r.output);
    for (std::size_t t = 0; t < ours.size(); ++t) {
        double slope = 0, area = 0;
        in >> slope >> area;
        EXPECT_NEAR(ours[t].slope, slope, 1e-10 * (1 + std::fabs(slope))) << t;
        EXPECT_NEAR(ours[t].area, area, 1e-10 * (1 + std::fabs(area))) << t;
    }
}

}  // namespace
}  // namespace hyx

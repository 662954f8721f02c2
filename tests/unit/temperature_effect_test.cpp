#include "tools/temperature_effect.h"

#include <gtest/gtest.h>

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

// An isotherm row with what the temperature effect reads.
ValuePtr row(double aw, double mc, double celsius, double method, double type,
             double direction = 1) {
    Value::List cells(isorow::size);
    for (auto& c : cells) c = Value::none();
    cells[isorow::aw] = Value::real(aw);
    cells[isorow::temperature] = Value::real(celsius);
    cells[isorow::dataType] = Value::real(type);
    cells[isorow::method] = Value::real(method);
    cells[isorow::sorption] = Value::real(direction);
    cells[isorow::moisture] = Value::real(mc);
    return Value::list(std::move(cells));
}

TEST(TemperatureEffectTest, ThreePairsWorkedCase) {
    const std::vector<SorptionPoint> pairs{{0.5, 25}, {0.55, 35}, {0.6, 45}};
    const HeatOfSorption h = heatOfSorption(pairs);
    ASSERT_TRUE(h.valid());
    EXPECT_LT(h.slope, 0);
    EXPECT_LT(h.heat, 0);
    EXPECT_DOUBLE_EQ(h.hOverR, 1000 * h.slope);
    EXPECT_DOUBLE_EQ(h.heat, h.hOverR * 8.314);
    // Points are 32-bit x = 1000 / (T + 273) and y = ln aw.
    const double x0 = static_cast<float>(1000.0 / 298), x2 = static_cast<float>(1000.0 / 318);
    const double y0 = static_cast<float>(std::log(0.5)), y2 = static_cast<float>(std::log(0.6));
    EXPECT_NEAR(h.slope, (y2 - y0) / (x2 - x0), 0.02);
    EXPECT_GT(h.rSquared, 0.99);
    // The prediction starts from the second pair (0.55 at 35 degC).
    const double at30 = predictWaterActivity(h.hOverR, pairs[1], 30);
    EXPECT_DOUBLE_EQ(at30, 0.55 * std::exp(-h.hOverR * (1.0 / 308 - 1.0 / 303)));
    EXPECT_DOUBLE_EQ(predictWaterActivity(h.hOverR, pairs[1], 35), 0.55);
}

TEST(TemperatureEffectTest, PointsFromAnIsothermFile) {
    const Value::List rows{
        row(0.30, 4.0, 24.0, 0, 3),     // 24.0 is not strictly within 1 degC of 25
        row(0.31, 5.25, 24.5, 0, 3),    // DDI at 25
        row(0.32, 4.75, 25.4, 0, 3),    // DDI at 25, as close to 5.0 as the one before: later
        row(0.33, 5.0, 25.0, 0, 3, 0),  // desorption: ignored
        row(0.40, 5.1, 25.2, 1, 4),     // DVS equilibration point at 25
        row(0.41, 5.0, 25.2, 1, 6),     // DVS endpoint: not used
        row(0.42, 4.0, 34.6, 1, 4),     // DVS at 35
        row(0.50, 6.0, 35.5, 0, 3),     // DDI at 35
    };
    const auto points = isothermSorptionPoints(rows, 5.0, {25, 35}, 1);
    ASSERT_EQ(points.size(), 4u);
    // DVS groups first, in temperature order, then DDI groups; T is the specified one.
    EXPECT_DOUBLE_EQ(points[0].aw, 0.40);
    EXPECT_DOUBLE_EQ(points[0].celsius, 25);
    EXPECT_DOUBLE_EQ(points[1].aw, 0.42);
    EXPECT_DOUBLE_EQ(points[1].celsius, 35);
    EXPECT_DOUBLE_EQ(points[2].aw, 0.31);
    EXPECT_DOUBLE_EQ(points[3].aw, 0.50);

    // Desorption picks the other rows.
    const auto desorption = isothermSorptionPoints(rows, 5.0, {25}, 0);
    ASSERT_EQ(desorption.size(), 1u);
    EXPECT_DOUBLE_EQ(desorption[0].aw, 0.33);
    // Nothing near the temperatures given.
    EXPECT_TRUE(isothermSorptionPoints(rows, 5.0, {60}, 1).empty());

    // One file at one temperature: a DVS and a DDI point at the same x, no line.
    const auto one = isothermSorptionPoints(rows, 5.0, {25}, 1);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_FALSE(heatOfSorption(one).valid());
    EXPECT_FALSE(heatOfSorption({{0.5, 25}}).valid());
}

TEST(TemperatureEffectTest, RandomPointsMatchTheReferenceRegression) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::vector<SorptionPoint>> sets;
    std::ostringstream script;
    script << "import numpy as np\nfrom scipy.stats import linregress\n"
              "def fit(T, aw):\n"
              "    x = (1000/(np.array(T) + 273)).astype(np.float32).astype(np.float64)\n"
              "    y = np.log(np.array(aw)).astype(np.float32).astype(np.float64)\n"
              "    r = linregress(x, y)\n"
              "    print('%.17g %.17g %.17g' % (r.slope, r.intercept, r.rvalue**2))\n";
    for (int k = 0; k < 30; ++k) {
        std::vector<SorptionPoint> pts;
        std::vector<double> t, a;
        const double h = 2000 + 3000 * u(rng);
        const int n = 3 + static_cast<int>(u(rng) * 6);
        for (int i = 0; i < n; ++i) {
            const double celsius = 5 + 50 * u(rng);
            const double aw =
                std::min(0.98, 0.4 * std::exp(-h / 8.314 * (1 / (celsius + 273.0) - 1 / 298.0)) *
                                   (1 + 0.05 * (u(rng) - 0.5)));
            pts.push_back({aw, celsius});
            t.push_back(celsius);
            a.push_back(aw);
        }
        script << "fit(" << testsupport::pyList(t) << ", " << testsupport::pyList(a) << ")\n";
        sets.push_back(pts);
    }
    const auto py = testsupport::runPython(script.str());
    ASSERT_EQ(py.exitCode, 0) << py.output;
    std::istringstream in(py.output);
    for (const auto& pts : sets) {
        double slope, intercept, r2;
        ASSERT_TRUE(in >> slope >> intercept >> r2);
        const HeatOfSorption h = heatOfSorption(pts);
        EXPECT_NEAR(h.slope, slope, 1e-9 * std::abs(slope));
        EXPECT_NEAR(h.intercept, intercept, 1e-6 * (1 + std::abs(intercept)));
        EXPECT_NEAR(h.rSquared, r2, 1e-12);
    }
}

}  // namespace
}  // namespace hyx

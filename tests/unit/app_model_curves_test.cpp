// Model Curves: the models of a test fitted from its equilibrium points, an isotherm's stored
// models, both evaluated over the drawn water activities and drawn as lines on the moisture
// axis; off, or on another principal axis, nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "app/model_curves.h"
#include "chart/chart_content.h"
#include "model/object_stream.h"
#include "model/quantities.h"
#include "tools/isotherm_file.h"
#include "tools/isotherm_models.h"

using namespace hyx;

namespace {

// A test's equilibrium points on a known GAB isotherm.
RefreshData gabPoints(const std::vector<double>& gab) {
    RefreshData r;
    DrawnDocument d;
    d.key = "/data/run.hyx";
    for (double aw = 0.1; aw < 0.95; aw += 0.1) {
        d.series.series["Water Activity"].push_back(aw);
        d.series.series["% Moisture Content"].push_back(EvalGab(gab, aw));
    }
    d.series.series["Water Activity"].push_back(NAN);  // a gap is no point
    d.series.series["% Moisture Content"].push_back(3);
    r.plots.push_back(std::move(d));
    return r;
}

ViewState curvesView() {
    ViewState v;
    v.principalAxis = std::string(kAxisWaterActivity);
    v.modelCurves = true;
    return v;
}

}  // namespace

TEST(ModelCurves, FittedFromATestsPointsOverTheirRange) {
    const std::vector<double> gab{10, 0.8, 5};
    RefreshData data = gabPoints(gab);
    app::addModelCurves(data, {}, curvesView());
    ASSERT_EQ(data.modelCurves.size(), 3u);
    for (const ModelCurve& c : data.modelCurves) {
        ASSERT_EQ(c.aw.size(), static_cast<std::size_t>(app::kModelCurveSteps + 1)) << c.model;
        EXPECT_NEAR(c.aw.front(), 0.1, 1e-12) << c.model;
        // BET only where it is fitted, below aw 0.5.
        EXPECT_NEAR(c.aw.back(), c.model == "BET" ? 0.5 : 0.9, 1e-9) << c.model;
        if (c.model == "GAB") {
            for (std::size_t i = 0; i < c.aw.size(); ++i)
                EXPECT_NEAR(c.moisture[i], EvalGab(gab, c.aw[i]), 0.05) << c.aw[i];
        }
    }
    // Off, or on another principal axis: no curves.
    for (const char* axis : {"Water Activity", "Cumulative Time (hr)"}) {
        ViewState v = curvesView();
        v.principalAxis = axis;
        v.modelCurves = std::string(axis) != "Water Activity";
        RefreshData again = gabPoints(gab);
        app::addModelCurves(again, {}, v);
        EXPECT_TRUE(again.modelCurves.empty()) << axis;
    }
    // Too few points for any model: nothing, and no failure.
    RefreshData few;
    DrawnDocument d;
    d.key = "/data/two.hyx";
    d.series.series["Water Activity"] = {0.2, 0.6};
    d.series.series["% Moisture Content"] = {3, 6};
    few.plots.push_back(d);
    app::addModelCurves(few, {}, curvesView());
    EXPECT_TRUE(few.modelCurves.empty());
}

TEST(ModelCurves, AnIsothermDrawsItsStoredModels) {
    const std::string file = std::string(TEST_DATA_DIR) + "/isotherm/numpy_written.isotherm";
    std::map<std::string, ValuePtr> open{{file, readObjectStreamFile(file)}};
    const ViewState view = curvesView();
    RefreshData data = buildTableAndSeries(open, file, view);
    app::addModelCurves(data, open, view);
    const auto stored = numbersOf(open[file]->get("dlpCoef"));
    ASSERT_TRUE(stored);
    bool dlp = false;
    for (const ModelCurve& c : data.modelCurves)
        if (c.model == "DLP") {
            dlp = true;
            for (std::size_t i = 0; i < c.aw.size(); i += 50)
                EXPECT_DOUBLE_EQ(c.moisture[i], EvalDlp(*stored, c.aw[i]));
        }
    EXPECT_TRUE(dlp);

    // On the chart: one line per model on the moisture axis, after the points, in the legend.
    chart::ChartContent content = chart::buildChartContent(data, view);
    const chart::PlotGraphics* moisture = nullptr;
    for (const auto& a : content.list.axes)
        if (a.yLabel == "% Moisture Content (db)") moisture = &a;  // no basis recorded
    ASSERT_NE(moisture, nullptr);
    ASSERT_EQ(moisture->objects.size(), 1 + data.modelCurves.size());
    EXPECT_FALSE(moisture->objects.front()->attr.isLine());
    const auto& line = moisture->objects[1];
    EXPECT_TRUE(line->attr.isLine());
    EXPECT_EQ(line->attr.legend, "DLP model (numpy_written)");
}

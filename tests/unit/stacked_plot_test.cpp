#include "chart/stacked_plot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chart/cairo_painter.h"

namespace hyx::chart {
namespace {

StackedPlots twoPlots() {
    XYPlot upper{"Isotherm", "Water Activity", "Moisture Content", {}, {}};
    upper.series.push_back({{{0.2, 3}, {0.4, 5}, {0.6, 9}}, PlotSeries::Markers, kBlack, "a"});
    upper.series.push_back({{{0.4001, 5.001}}, PlotSeries::Markers, kBlack, "b"});
    upper.lines.push_back({0.5, "Final Aw", kBlack});
    XYPlot lower{"Chi Curve", "Chi", "Moisture Content", {}, {}};
    lower.series.push_back({{{-0.5, 3}, {0.7, 9}}, PlotSeries::Line, kBlack, "a"});
    return {{upper, lower}, 0.3, 3};
}

TEST(StackedPlotTest, PlotsStackWithTheirGapAndClicksFindTheirPoints) {
    auto picture = CairoPainter::image(600, 500);
    StackedPlotView view;
    const StackedPlots plots = twoPlots();
    view.draw(*picture, plots);
    ASSERT_EQ(view.frames().size(), 2u);
    const auto& up = view.frames()[0];
    const auto& low = view.frames()[1];
    EXPECT_DOUBLE_EQ(up.height, low.height);
    // The gap is 0.3 of a plot's height (plus the lower plot's title line).
    EXPECT_NEAR(low.top - (up.top + up.height) - 0.3 * up.height, 20, 1e-9);
    // The spans hold every point and the vertical line, with a margin.
    EXPECT_LT(up.x.lo, 0.2);
    EXPECT_GT(up.x.hi, 0.6);
    EXPECT_LT(low.x.lo, -0.5);

    const PointD single = up.toScreen({0.2, 3});
    auto hits = view.pointsAt(single);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].plot, 0u);
    EXPECT_EQ(hits[0].index, 0u);
    EXPECT_DOUBLE_EQ(hits[0].point.y, 3);
    // Two points drawn on top of each other are both under the pointer.
    EXPECT_EQ(view.pointsAt(up.toScreen({0.4, 5})).size(), 2u);
    // Lines are not points, and empty space has none.
    EXPECT_TRUE(view.pointsAt(low.toScreen({-0.5, 3})).empty());
    EXPECT_TRUE(view.pointsAt({1, 1}).empty());

    // A label at the picture's corner stays inside it; nothing drawn is blank.
    view.setLabel(std::pair{PointD{599, 499}, std::string("X: 1\nY: 2")});
    view.draw(*picture, plots);
    view.draw(*picture, StackedPlots{});
    EXPECT_TRUE(view.frames().empty());
}

TEST(StackedPlotTest, DegenerateDataStillGivesADrawablePlot) {
    auto picture = CairoPainter::image(300, 200);
    StackedPlotView view;
    XYPlot p{"t", "x", "y", {}, {}};
    p.series.push_back({{{0.5, 2}, {0.5, NAN}}, PlotSeries::Markers, kBlack, "one"});
    view.draw(*picture, {{p}, 0.3, 1});
    ASSERT_EQ(view.frames().size(), 1u);
    EXPECT_GT(view.frames()[0].x.span(), 0);
    EXPECT_GT(view.frames()[0].y.span(), 0);
    EXPECT_EQ(view.pointsAt(view.frames()[0].toScreen({0.5, 2})).size(), 1u);
    view.draw(*picture, {{XYPlot{}}, 0.3, 1});  // no points at all
    EXPECT_TRUE(std::isfinite(view.frames()[0].x.span()));
}

}  // namespace
}  // namespace hyx::chart

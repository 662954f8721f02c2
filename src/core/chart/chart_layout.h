// Where everything of one chart drawing goes, computed from the axis list, the completed
// ranges and measured text alone: legend entries, margins laid out from the tick and axis
// labels as they will be drawn, the plot frame (inset by a marker radius so markers at the
// edge are whole), the strips of the further y axes (dropped from the right when they would
// squeeze the plot below its least width), scales, shifts and ticks. Nothing is drawn here.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/painter.h"
#include "chart/plot_model.h"
#include "chart/ticks.h"

namespace hyx::chart {

// Width and line height of a text in a font (a painter's textExtent, or a stand-in in tests).
using MeasureText = std::function<TextSize(const Font&, std::string_view)>;
// A painter's measurement.
MeasureText measureWith(Painter& painter);

// Fonts of the chart's texts in points, scaled by the axis's printerScale.
inline constexpr double kLabelFont = 10, kTickFont = 8, kLegendFont = 7, kHoverFont = 10;

// One legend entry: the check box square at (x, y), the marker right of it, then the text.
struct LegendEntry {
    double x = 0, y = 0, w = 12, h = 12;
    TracePtr trace;
    int axis = 0;
    double textWidth = 0;  // in the legend font
};

struct LayoutRequest {
    double width = 0, height = 0;
    Range x;
    std::vector<Range> y;  // one per axis, completed (lo < hi)
    // The x scale to keep (pixels per unit); absent: the x range fills the plot width.
    std::optional<double> xScale;
    bool timeAxis = false;
    bool legend = true;
    // Legend entries of hidden traces are left out (a printed chart has no check boxes).
    bool omitHiddenEntries = false;
    std::function<std::string(std::int64_t)> timeFormat;
};

struct ChartLayout {
    double W = 0, H = 0;
    bool timeAxis = false;
    int legendColumns = 1;
    std::vector<LegendEntry> legend;
    double legendBottom = 0;  // the legend band ends here (0 without a legend)
    // The plot frame in pixels; the primary y axis is its left edge.
    double left = 0, right = 0, top = 0, bottom = 0;
    double inset = 0;  // data are mapped inside the frame by this much on every side
    double xScale = 0, xShift = 0;
    std::vector<double> yScale, yShift;
    Range x;
    std::vector<Range> y;
    std::vector<Tick> xTicks;
    std::vector<std::vector<Tick>> yTicks;
    // Further y axes: the x of each axis line (index 0 is the primary axis, at `left`), the
    // strip width, and which of them have room to be drawn.
    std::vector<double> axisX;
    std::vector<bool> axisShown;
    double stripWidth = 0;
    double primaryLabelX = 0, xLabelY = 0;
    double tickLineHeight = 0;

    double plotWidth() const { return right - left; }
    double plotHeight() const { return bottom - top; }
    PointD toScreen(PointD user, std::size_t axis) const {
        return {user.x * xScale + xShift, user.y * yScale[axis] + yShift[axis]};
    }
};

// The least width of the plot frame; further y axes that would leave less are not drawn.
double minimumPlotWidth(double width);

// The layout of a drawing. The request's ranges must be completed and one per axis.
ChartLayout computeLayout(const GraphicsList& list, const LayoutRequest& request,
                          const MeasureText& measure);

// Whether a chart of this size can hold the list's legend and a plot: at least 300 wide and
// 100 taller than the legend.
bool roomToDraw(const GraphicsList& list, const LayoutRequest& request, const MeasureText& measure);

// True for the x-axis types that are times (their ranges never start below 0).
bool isTimeAxis(std::string_view xAxisType);

}  // namespace hyx::chart

// The multi-axis chart without a window: every y axis with its own range, colour and tick
// labels (the primary one left of the plot, further ones in strips to the right), stacked
// bands or overlapping axes, a shared numeric or time x axis, a legend of check boxes across
// the top. It holds the drawing and its ranges and ties together the pure parts: the layout
// (chart_layout.h), the renderer (chart_renderer.h), the hit index of hover and point picking
// (hit_index.h) and the pointer's state machine (pointer_state.h); pan, zoom and the hover
// label are its operations. A host gives it a painter (its off-screen picture) and forwards
// the pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_layout.h"
#include "chart/chart_renderer.h"
#include "chart/hit_index.h"
#include "chart/painter.h"
#include "chart/plot_model.h"
#include "chart/pointer_state.h"
#include "chart/ticks.h"
#include "support/message_bus.h"
#include "support/status.h"

namespace hyx::chart {

class PlotCanvas;

// What lies under a point of the chart.
struct ClickArea {
    enum Kind { Legend, X, All, Axis } kind = Legend;
    int axis = -1;  // for Axis
    bool operator==(const ClickArea&) const = default;
};

using LegendBox = LegendEntry;

// The message "BuildTooltip": a hover search found a point near the pointer.
struct TooltipRequest {
    PlotCanvas* chart = nullptr;
    PointD point;  // user units
    std::string xAxisType;
    TracePtr trace;
    PointD scaled;  // screen
};
namespace topics {
inline constexpr Topic<TooltipRequest> buildTooltip{"BuildTooltip"};
}

struct StoredDrawing {
    GraphicsList list;
    std::optional<Range> x;
    std::optional<std::vector<Range>> y;
    bool hasRanges() const { return x.has_value() && y.has_value(); }
};

class PlotCanvas {
public:
    PlotCanvas();

    // The surface the chart draws on (the host's off-screen picture); its size is the chart's.
    void setPainter(Painter* painter) { painter_ = painter; }
    Painter* painter() const { return painter_; }
    // Called after every drawing pass, to show the picture.
    std::function<void()> onShow;
    // Zoom progress, as the message "publishStatus" carries it; ready at the end.
    std::function<void(const Status&)> publishStatus;

    // State (names as the rest of the program knows them).
    std::optional<StoredDrawing> last_draw;
    bool emptyPlot = true;
    int num_axis = 0;
    std::string xAxisType = "Absolute Time";
    std::function<std::string(std::int64_t)> timeFormatFunc;
    bool overlapAxes = false;
    std::vector<Colour> axis_colors;
    bool dirtyZoom = false;
    std::optional<HoverMarker> hoverMarker;
    int bold_axis = -1;
    TracePtr selectedLine;
    std::vector<LegendBox> legendBoxes;
    std::vector<double> axes_starts;
    double x_axis_start = 0, startPlotY = 0, plotStart = 0, plotEnd = 0, plotWidth = 0;
    double yaxis_width = 20;
    int numLegendCols = 1;
    bool legendEnabled = true;
    bool dragEnabled = true;
    // The short text shown in place of a chart when there is nothing to draw (no axes), and
    // when the surface is too small for one.
    std::string emptyHint;
    std::string tooSmallHint = "Enlarge the window to see the chart.";
    // Drawn as for print (a file written without a window): no legend check boxes, hidden
    // traces left out of the legend.
    bool printed = false;

    // Draws a new axis list; absent ranges are generated. An x range with equal ends, or a
    // first y range with equal ends, draws nothing.
    void Draw(GraphicsList list, std::optional<Range> xRange = std::nullopt,
              std::optional<std::vector<Range>> yRanges = std::nullopt);
    // The stored drawing again with its ranges.
    void Redraw();
    // Forgets the stored drawing and restores the default axis colours.
    void reset();
    // A blank chart (no axes): the empty hint.
    void clear() { Draw(GraphicsList{}); }
    bool hasDrawing() const { return last_draw && !last_draw->list.empty(); }
    // Whether the last pass drew a chart (not a hint).
    bool drewChart() const { return layout_.has_value(); }

    // The drawing as it is now on another surface, as printed: without the legend's check
    // boxes, hidden traces left out of the legend, no hover label. The chart's own state and
    // picture stay as they are. False when there is nothing to draw at that size.
    bool renderPrinted(Painter& target) const;

    // The size of the surface changed: keep the data scale (a larger window shows more data)
    // and redraw.
    void OnSize();

    // user = (screen - shift) / scale, on the x axis and axis `axis`.
    PointD PositionScreenToUser(PointD screen, int axis) const;
    PointD PositionUserToScreen(PointD user, int axis) const;

    ClickArea GetClickAxis(PointD p) const;
    // The legend entry under a point, or null.
    const LegendBox* legendEntryAt(PointD p) const;

    // Zoom about a point: x span times ratio.x, y half-span times ratio.y (Zoom), for an area.
    void Zoom(PointD pos, PointD ratio, const ClickArea& area);
    void ZoomIn(PointD pos, const ClickArea& area) { Zoom(pos, {0.5, 0.25}, area); }
    void ZoomOut(PointD pos, const ClickArea& area) { Zoom(pos, {2, 1}, area); }
    // Drag step from `from` to `to` over an area. On a time axis the x range stays within
    // 0 .. kMaxXStart; other axes may go below 0.
    void pan(PointD from, PointD to, const ClickArea& area);
    // Replace the x range, or the range of y axis k; both redraw.
    void specifyPeriod(double lo, double hi);
    void specifyAxis(int k, double lo, double hi);
    // The current range of an area (x or a y axis), if drawn.
    std::optional<Range> rangeOf(const ClickArea& area) const;

    // The nearest point of the visible traces to a screen position within 16 pixels, or
    // nullopt. Uses the hit index built once per drawing.
    std::optional<ClosestPoint> GetClosestPoint(PointD pos);
    // The markers under a screen position (the same index), for point picking.
    std::vector<ClosestPoint> pointsUnder(PointD pos, double minRadius);
    // Stores the label (or none) and redraws twice.
    void UpdateTooltip(std::optional<HoverMarker> marker);
    void ClearTooltip() { UpdateTooltip(std::nullopt); }

    // Pointer handling (the host forwards its mouse events and runs the 500 ms timer).
    // Motion: returns true when the host should (re)start the hover timer.
    bool OnMotion(PointD pos, bool leftDown);
    void OnLeftDown(PointD pos);
    void OnLeftUp(PointD pos);
    void OnLeave();
    // The hover timer fired: search near the last rest position; publishes "BuildTooltip".
    void OnHoverTimer();
    std::optional<ClosestPoint> lastClosestPoint;
    PointD lastPosition, lastRightClick;
    // In box mode a drag draws a selection box instead of panning; the box goes here on
    // release.
    PointerState pointer;
    std::function<void(PointD from, PointD to)> onBoxSelected;
    // A press and release at one place off the legend's entries.
    std::function<void(PointD at)> onClick;

    // Switches a trace on or off and redraws.
    void toggleVisibility(TracePtr trace);

    // Geometry of the last drawing pass, for hosts and tests.
    using Layout = ChartLayout;
    const std::optional<Layout>& layout() const { return layout_; }

    static constexpr double kLabelFont = chart::kLabelFont, kTickFont = chart::kTickFont,
                            kLegendFont = chart::kLegendFont, kHoverFont = chart::kHoverFont;

private:
    void drawPass(GraphicsList list, std::optional<Range> x, std::optional<std::vector<Range>> y);
    LayoutRequest request(double width, double height, const Range& x, const std::vector<Range>& y,
                          std::optional<double> xScale) const;
    void emphasise(const GraphicsList& list);
    void storeGeometry(const ChartLayout& L);
    void show();
    bool timeAxis() const;

    Painter* painter_ = nullptr;
    std::optional<Layout> layout_;
    std::optional<PointD> prevPlotBox_;
    std::vector<std::uint64_t> scratch_;
    bool indexValid_ = false;
    HitIndex hits_;
};

// The hover label of a request's point (which must name its trace) with the given text.
HoverMarker hoverMarkerFor(const TooltipRequest& request, std::string text);

// The hover label's text for a point of a trace: the y value in the trace quantity's format
// and unit, then the x value by the x-axis type, e.g. " 0.5012 Aw (12.34 hrs) ".
std::string hoverLabelText(const std::string& xAxisType, PointD point, int outputID,
                           const std::function<std::string(std::int64_t)>& timeFormat);

}  // namespace hyx::chart

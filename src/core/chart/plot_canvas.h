// The multi-axis chart without a window: every y axis with its own range, colour and tick
// labels (the primary one left of the plot, further ones in strips to the right), stacked
// bands or overlapping axes, a shared numeric or time x axis, a legend of check boxes across
// the top; the drawing pass, its geometry, the hit test, pan and zoom, the hover search and
// label. A host gives it a painter (its off-screen picture) and forwards the pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chart/painter.h"
#include "chart/plot_model.h"
#include "chart/ticks.h"
#include "support/message_bus.h"
#include "support/status.h"

namespace hyx::chart {

class PlotCanvas;

// The hover label: which trace (port, outputID), the point in user units and on screen, the
// text and its colour.
struct HoverMarker {
    int port = 0, outputID = 0;
    double pointX = 0, pointY = 0;
    double scaledX = 0, scaledY = 0;
    std::string text;
    Colour textColor{153, 0, 153};
};

struct ClosestPoint {
    TracePtr trace;
    int axis = 0;
    std::size_t group = 0, index = 0;
    PointD point;   // user units
    PointD screen;  // pixels
    double distance = 0;
};

// What lies under a point of the chart.
struct ClickArea {
    enum Kind { Legend, X, All, Axis } kind = Legend;
    int axis = -1;  // for Axis
    bool operator==(const ClickArea&) const = default;
};

struct LegendBox {
    double x = 0, y = 0, w = 12, h = 12;
    TracePtr trace;
    int axis = 0;
};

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

    // Draws a new axis list; absent ranges are generated. An x range with equal ends, or a
    // first y range with equal ends, draws nothing.
    void Draw(GraphicsList list, std::optional<Range> xRange = std::nullopt,
              std::optional<std::vector<Range>> yRanges = std::nullopt);
    // The stored drawing again with its ranges.
    void Redraw();
    // Forgets the stored drawing and restores the default axis colours.
    void reset();
    // A blank chart (no axes).
    void clear() { Draw(GraphicsList{}); }
    bool hasDrawing() const { return last_draw && !last_draw->list.empty(); }

    // The size of the surface changed: keep the data scale (a larger window shows more data)
    // and redraw.
    void OnSize();

    // user = (screen - shift) / scale, on the x axis and axis `axis`.
    PointD PositionScreenToUser(PointD screen, int axis) const;
    PointD PositionUserToScreen(PointD user, int axis) const;

    ClickArea GetClickAxis(PointD p) const;
    // The legend entry under a point, or null.
    const LegendBox* legendEntryAt(PointD p);

    // Zoom about a point: x span times ratio.x, y half-span times ratio.y (Zoom), for an area.
    void Zoom(PointD pos, PointD ratio, const ClickArea& area);
    void ZoomIn(PointD pos, const ClickArea& area) { Zoom(pos, {0.5, 0.25}, area); }
    void ZoomOut(PointD pos, const ClickArea& area) { Zoom(pos, {2, 1}, area); }
    // Drag step from `from` to `to` over an area (the x range stays within 0 .. kMaxXStart).
    void pan(PointD from, PointD to, const ClickArea& area);
    // Replace the x range, or the range of y axis k; both redraw.
    void specifyPeriod(double lo, double hi);
    void specifyAxis(int k, double lo, double hi);
    // The current range of an area (x or a y axis), if drawn.
    std::optional<Range> rangeOf(const ClickArea& area) const;

    // The nearest point of the visible traces to a screen position, or nullopt. Uses an index
    // built once per drawing, so a search does not visit every point.
    std::optional<ClosestPoint> GetClosestPoint(PointD pos);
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

    // Switches a trace on or off and redraws.
    void toggleVisibility(TracePtr trace);

    // Geometry of the last drawing pass, for hosts and tests.
    struct Layout {
        double W = 0, H = 0;
        double lhs = 0, rhs = 63, top = 0, bottom = 0;
        double legendHeight = 0;
        PointD plotBoxSize, plotBoxOrigin;
        double xScale = 0, xShift = 0;
        std::vector<double> yScale, yShift;
        Range x;
        std::vector<Range> y;
        std::vector<Tick> xTicks;
        std::vector<std::vector<Tick>> yTicks;
    };
    const std::optional<Layout>& layout() const { return layout_; }

    // Fonts of the chart's texts (points, scaled by the axis's printerScale).
    static constexpr double kLabelFont = 10, kTickFont = 8, kLegendFont = 7, kHoverFont = 10;

private:
    void drawPass(GraphicsList list, std::optional<Range> x, std::optional<std::vector<Range>> y);
    void drawLegend(Painter& p, const GraphicsList& list);
    void drawAxes(Painter& p, const GraphicsList& list, const Layout& L, bool timeAxis);
    void drawTraces(Painter& p, const GraphicsList& list, const Layout& L);
    void drawHoverLabel(Painter& p, const GraphicsList& list);
    void emphasise(const GraphicsList& list);
    double legendTextWidth(Painter& p, const std::string& text) const;
    void buildHoverIndex();
    void show();

    Painter* painter_ = nullptr;
    std::optional<Layout> layout_;
    std::optional<PointD> prevPlotBox_;
    std::vector<std::uint64_t> scratch_;
    PointD dragFrom_;
    bool dragging_ = false;

    // Screen-space buckets of the visible points of the last drawing.
    struct IndexEntry {
        float sx, sy;
        std::uint32_t trace;  // position in hoverTraces_
        std::uint32_t index;  // point index within its group
        std::uint32_t group;
    };
    struct IndexedTrace {
        TracePtr trace;
        int axis = 0;
    };
    bool indexValid_ = false;
    int cellsX_ = 0, cellsY_ = 0;
    std::vector<std::uint32_t> cellStart_;
    std::vector<IndexEntry> entries_;
    std::vector<IndexedTrace> hoverTraces_;
    bool anyVisiblePoint_ = false;
};

// The hover label of a request's point (which must name its trace) with the given text.
HoverMarker hoverMarkerFor(const TooltipRequest& request, std::string text);

// The hover label's text for a point of a trace: the y value in the trace quantity's format
// and unit, then the x value by the x-axis type, e.g. " 0.5012 Aw (12.34 hrs) ".
std::string hoverLabelText(const std::string& xAxisType, PointD point, int outputID,
                           const std::function<std::string(std::int64_t)>& timeFormat);

}  // namespace hyx::chart

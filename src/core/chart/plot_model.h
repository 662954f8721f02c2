// What the chart draws: traces of circle markers (PolyMarkersDeluxe), grouped per y axis
// (PlotGraphics), in an ordered axis list (GraphicsList) whose first axis is the primary one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/colour.h"
#include "chart/painter.h"

namespace hyx::chart {

struct Range {
    double lo = 0, hi = 0;
    double span() const { return hi - lo; }
    bool operator==(const Range&) const = default;
};

// Element-wise minimum and maximum of a set of points.
struct Box {
    PointD min{-1, -1}, max{1, 1};
};

// Drawing attributes of a marker set.
struct MarkerAttributes {
    Colour colour = kBlack;
    double width = 1;
    double size = 2;
    std::optional<Colour> fillcolour;  // none: the colour
    std::string fillstyle = "solid";
    std::string marker = "circle";  // "circle", "octagon" (outlined), or "none"
    std::string legend;
    // A line through each point array, in the fill colour, beside or instead of the markers.
    bool joined = false;

    // Sets an attribute by name from text ("colour", "width", "size", "fillcolour",
    // "fillstyle", "marker", "legend"); throws ChartError "Style attribute incorrect. Should
    // be one of ..." for any other name.
    void set(std::string_view name, std::string_view value);
    Colour fill() const { return fillcolour.value_or(colour); }
    // Only the line is drawn: the legend shows a line sample and the points are no hover
    // targets.
    bool isLine() const { return joined && marker == "none"; }
};

// One trace: point arrays drawn as circles (one marker set per array).
class PolyMarkersDeluxe {
public:
    PolyMarkersDeluxe(std::vector<std::vector<PointD>> groups, MarkerAttributes attributes,
                      int port = 0, int outputID = 0);
    // One point array whose box the caller has already computed (the minimum and maximum
    // over its points, which must not be NaN).
    PolyMarkersDeluxe(std::vector<PointD> points, const Box& box, MarkerAttributes attributes,
                      int port = 0, int outputID = 0);

    std::vector<std::vector<PointD>> line_groups;
    MarkerAttributes attr;
    int port = 0;
    int outputID = 0;  // quantity index of the trace's hover label
    bool visible = true;
    bool bold = false;

    // Minimum and maximum over all points; (-1,-1)..(1,1) when there are none. Computed once.
    const Box& boundingBox() const { return box_; }
    bool empty() const { return pointCount_ == 0; }
    std::size_t pointCount() const { return pointCount_; }

    // screen = scale * point + shift, per coordinate (set by every drawing pass).
    PointD scale{1, 1}, shift{0, 0};
    PointD toScreen(const PointD& p) const {
        return {scale.x * p.x + shift.x, scale.y * p.y + shift.y};
    }
    // Half the marker's bounding square, in pixels at the given printer scale.
    double symExtent(double printerScale) const { return 2.5 * attr.size * printerScale; }

    // The last reduction of each point array to marker corners (trace_reduction.h), kept
    // while the transform, marker size and clip stay the same (a redraw with the same ranges).
    struct Reduced {
        PointD scale, shift;
        double half = -1;
        double clip[4] = {0, 0, 0, 0};
        std::vector<PointD> corners;
    };
    mutable std::vector<Reduced> reducedCache;

private:
    Box box_;
    std::size_t pointCount_ = 0;
};

using TracePtr = std::shared_ptr<PolyMarkersDeluxe>;

// One y axis and its traces.
struct PlotGraphics {
    std::vector<TracePtr> objects;
    std::string title, xLabel, yLabel;
    std::string format;  // tick label format, "%.4f"
    // Tick labels outside it are dropped (unless none would remain); either end may be open.
    std::optional<std::pair<std::optional<double>, std::optional<double>>> displayRange;
    double printerScale = 1;

    // Element-wise minimum and maximum over the traces' boxes.
    Box boundingBox() const;
    std::vector<std::string> getLegendNames() const;
    std::size_t size() const { return objects.size(); }
};

// The ordered axes; index 0 is the primary axis.
struct GraphicsList {
    std::vector<PlotGraphics> axes;
    std::optional<double> scalex;  // x scale of the last drawing
    bool empty() const { return axes.empty(); }
    std::size_t size() const { return axes.size(); }
};

}  // namespace hyx::chart

#include "chart/plot_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "chart/chart_error.h"

namespace hyx::chart {

namespace {

double parseNumber(std::string_view text) {
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        throw ChartError("Not a number: " + std::string(text));
    return v;
}

}  // namespace

void MarkerAttributes::set(std::string_view name, std::string_view value) {
    if (name == "colour") {
        colour = colourFromName(value);
    } else if (name == "width") {
        width = parseNumber(value);
    } else if (name == "size") {
        size = parseNumber(value);
    } else if (name == "fillcolour") {
        fillcolour = colourFromName(value);
    } else if (name == "fillstyle") {
        fillstyle = value;
    } else if (name == "marker") {
        marker = value;
    } else if (name == "legend") {
        legend = value;
    } else {
        throw ChartError(
            "Style attribute incorrect. Should be one of colour, width, size, fillcolour, "
            "fillstyle, marker, legend");
    }
}

PolyMarkersDeluxe::PolyMarkersDeluxe(std::vector<std::vector<PointD>> groups,
                                     MarkerAttributes attributes, int port_, int outputID_)
    : line_groups(std::move(groups)),
      attr(std::move(attributes)),
      port(port_),
      outputID(outputID_) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    PointD lo{inf, inf}, hi{-inf, -inf};
    for (const auto& g : line_groups) {
        pointCount_ += g.size();
        for (const auto& p : g) {
            lo.x = std::min(lo.x, p.x);
            lo.y = std::min(lo.y, p.y);
            hi.x = std::max(hi.x, p.x);
            hi.y = std::max(hi.y, p.y);
        }
    }
    if (pointCount_) box_ = {lo, hi};
}

PolyMarkersDeluxe::PolyMarkersDeluxe(std::vector<PointD> points, const Box& box,
                                     MarkerAttributes attributes, int port_, int outputID_)
    : attr(std::move(attributes)), port(port_), outputID(outputID_) {
    pointCount_ = points.size();
    line_groups.push_back(std::move(points));
    if (pointCount_) box_ = box;
}

Box PlotGraphics::boundingBox() const {
    if (objects.empty()) return {};
    Box b = objects.front()->boundingBox();
    for (const auto& t : objects) {
        const Box& o = t->boundingBox();
        b.min.x = std::min(b.min.x, o.min.x);
        b.min.y = std::min(b.min.y, o.min.y);
        b.max.x = std::max(b.max.x, o.max.x);
        b.max.y = std::max(b.max.y, o.max.y);
    }
    return b;
}

std::vector<std::string> PlotGraphics::getLegendNames() const {
    std::vector<std::string> out;
    for (const auto& t : objects) out.push_back(t->attr.legend);
    return out;
}

}  // namespace hyx::chart

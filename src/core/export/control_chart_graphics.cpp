#include "export/control_chart_graphics.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace hyx {

namespace {

constexpr chart::Colour kPointColour{31, 119, 180};
constexpr chart::Colour kCentreColour{44, 160, 44};
constexpr chart::Colour kLimitColour{214, 39, 40};

chart::TracePtr line(double from, double to, double y, chart::Colour colour,
                     const std::string& legend) {
    chart::MarkerAttributes a;
    a.colour = colour;
    a.fillcolour = colour;
    a.marker = "none";
    a.joined = true;
    a.width = 2;
    a.legend = legend;
    return std::make_shared<chart::PolyMarkersDeluxe>(
        std::vector<std::vector<chart::PointD>>{{{from, y}, {to, y}}}, a);
}

}  // namespace

chart::Range controlChartXRange(std::size_t count) {
    return {0.5, static_cast<double>(count) + 0.5};
}

chart::GraphicsList controlChartGraphics(const std::vector<double>& offsets,
                                         const IndividualsChart& c) {
    if (offsets.size() < 2) throw std::invalid_argument("a control chart needs two offsets");
    const chart::Range x = controlChartXRange(offsets.size());
    chart::PlotGraphics g;
    g.xLabel = "Standard check";
    g.yLabel = "Offset (%)";
    g.format = "%.4f";

    std::vector<chart::PointD> points, outside;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const chart::PointD p{static_cast<double>(i + 1), offsets[i]};
        points.push_back(p);
        if (i < c.outside.size() && c.outside[i]) outside.push_back(p);
    }
    g.objects.push_back(line(x.lo, x.hi, c.upper, kLimitColour, "Upper control limit"));
    g.objects.push_back(line(x.lo, x.hi, c.mean, kCentreColour, "Centre line"));
    g.objects.push_back(line(x.lo, x.hi, c.lower, kLimitColour, "Lower control limit"));

    chart::MarkerAttributes a;
    a.colour = chart::kWhite;
    a.fillcolour = kPointColour;
    a.joined = true;
    a.legend = "Offset";
    g.objects.push_back(std::make_shared<chart::PolyMarkersDeluxe>(
        std::vector<std::vector<chart::PointD>>{points}, a, 0, 1));
    if (!outside.empty()) {
        chart::MarkerAttributes o;
        o.colour = kLimitColour;
        o.fillcolour = kLimitColour;
        o.size = 3;
        o.legend = "Outside the limits";
        g.objects.push_back(std::make_shared<chart::PolyMarkersDeluxe>(
            std::vector<std::vector<chart::PointD>>{outside}, o, 0, 2));
    }
    chart::GraphicsList list;
    list.axes.push_back(std::move(g));
    return list;
}

}  // namespace hyx

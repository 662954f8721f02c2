#include "export/comparison_chart.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "chart/chart_error.h"

namespace hyx {

namespace {

const chart::Colour kPalette[] = {{52, 152, 219}, {231, 76, 60},  {46, 204, 113}, {155, 89, 182},
                                  {241, 196, 15}, {230, 126, 34}, {26, 188, 156}, {52, 73, 94}};

}  // namespace

std::vector<ComparisonPlot> comparisonPlots(
    const std::vector<std::pair<std::string, const IsothermEntry*>>& entries, std::string& x,
    std::string& y, const std::function<void()>& missing) {
    // Every combination of the two fallback orders is tried at most once.
    const std::size_t limit = (compareXAxes().size() + 1) * (compareYAxes().size() + 1);
    for (std::size_t attempt = 0; attempt <= limit; ++attempt) {
        std::vector<ComparisonPlot> out;
        MissingAxis lacking = MissingAxis::None;
        for (const auto& [name, entry] : entries) {
            out.push_back({name, comparisonSeries(*entry, x, y, &lacking)});
            if (lacking != MissingAxis::None) break;
        }
        if (lacking == MissingAxis::None) return out;
        if (missing) missing();
        if (lacking == MissingAxis::X)
            x = nextXAxis(x);
        else
            y = nextYAxis(y);
    }
    throw chart::ChartError("The isotherms hold no quantities to compare");
}

chart::GraphicsList comparisonGraphics(const std::vector<ComparisonPlot>& plots,
                                       const std::string& x, const std::string& y) {
    chart::PlotGraphics graphics;
    graphics.xLabel = x;
    graphics.yLabel = y;
    graphics.format = "%.4f";
    for (std::size_t i = 0; i < plots.size(); ++i) {
        std::vector<chart::PointD> points;
        const auto& s = plots[i].series;
        for (std::size_t k = 0; k < s.x.size() && k < s.y.size(); ++k) {
            if (std::isnan(s.x[k]) || std::isnan(s.y[k])) continue;
            points.push_back({s.x[k], s.y[k]});
        }
        chart::MarkerAttributes attr;
        attr.colour = chart::kWhite;
        attr.width = 1;
        attr.fillcolour = kPalette[i % std::size(kPalette)];
        attr.legend = plots[i].name;
        graphics.objects.push_back(std::make_shared<chart::PolyMarkersDeluxe>(
            std::vector<std::vector<chart::PointD>>{points}, attr, 0, static_cast<int>(i)));
    }
    chart::GraphicsList list;
    list.axes.push_back(std::move(graphics));
    return list;
}

std::optional<chart::Range> comparisonXRange(const std::vector<ComparisonPlot>& plots) {
    std::optional<double> lo, hi;
    for (const auto& p : plots)
        for (double x : p.series.x) {
            if (std::isnan(x)) continue;
            lo = lo ? std::min(*lo, x) : x;
            hi = hi ? std::max(*hi, x) : x;
        }
    if (!lo) return std::nullopt;
    const double pad = *hi > *lo ? 0.03 * (*hi - *lo) : std::max(0.5, std::abs(*lo) * 0.1);
    return chart::Range{*lo - pad, *hi + pad};
}

}  // namespace hyx

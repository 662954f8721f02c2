#include "chart/chart_content.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "model/quantities.h"
#include "support/log.h"

namespace hyx::chart {

namespace {

bool isModelSeries(const std::string& axis) {
    return axis == "DLP" || axis == "GAB" || axis == "BET";
}

std::string documentStem(const std::string& key) {
    return std::filesystem::path(key).stem().string();
}

const char* kMoistureAxis = "% Moisture Content";

// Model Curves: each document's fitted models as lines over its moisture points, in the
// model's colour tinted like the document's traces.
void addModelCurves(const RefreshData& data, std::vector<TracePtr>& traces) {
    if (data.modelCurves.empty() || traces.empty()) return;
    struct Look {
        const char* model;
        Colour colour;
        int port;
    };
    static constexpr Look looks[] = {
        {"DLP", {0, 0, 0}, 1}, {"GAB", {204, 50, 50}, 2}, {"BET", {35, 107, 142}, 3}};
    for (const ModelCurve& c : data.modelCurves) {
        int index = -1;
        for (std::size_t j = 0; j < data.plots.size(); ++j)
            if (data.plots[j].key == c.key) index = static_cast<int>(j);
        const auto look = std::find_if(std::begin(looks), std::end(looks),
                                       [&](const Look& l) { return c.model == l.model; });
        if (index < 0 || look == std::end(looks)) continue;
        std::vector<PointD> pts;
        for (std::size_t i = 0; i < c.aw.size() && i < c.moisture.size(); ++i)
            pts.push_back({c.aw[i], c.moisture[i]});
        MarkerAttributes attr;
        attr.colour = genTraceColor(look->colour, index);
        attr.width = 2;
        attr.marker = "none";
        attr.joined = true;
        attr.legend = c.model + " model (" + documentStem(c.key) + ")";
        // Lines are no hover targets; their port keeps them apart from the points' label.
        traces.push_back(std::make_shared<PolyMarkersDeluxe>(
            std::vector<std::vector<PointD>>{std::move(pts)}, std::move(attr), look->port, PERMC));
    }
}

}  // namespace

ChartContent buildChartContent(const RefreshData& data, const ViewState& view) {
    ChartContent out;
    const auto& axes = axisList();
    const std::string& principal = view.principalAxis;
    std::string xKey;
    if (principal == kAxisWaterActivity || principal == kAxisWaterPotential)
        xKey = principal;
    else if (principal == kAxisAbsoluteTime)
        xKey = std::string(kSeriesTimestamps);
    else
        xKey = std::string(kSeriesCtimes);

    std::vector<TracePtr> modelTraces;
    bool modelStarted = false;
    int position = 0;  // among the selected axes
    for (std::size_t k = 0; k < axes.size(); ++k) {
        if (!view.isAxisSelected(static_cast<int>(k))) continue;
        const std::string& name = axes[k];
        const bool model = isModelSeries(name);
        std::vector<TracePtr> own;
        if (model && !modelStarted) {
            modelTraces.clear();
            modelStarted = true;
        }
        std::vector<TracePtr>& traces = model ? modelTraces : own;
        const auto& bases = traceBaseColours();
        const std::string& base = bases[static_cast<std::size_t>(position) % bases.size()];
        ++position;
        for (std::size_t j = 0; j < data.plots.size(); ++j) {
            const DrawnDocument& doc = data.plots[j];
            const std::vector<double>* xs = doc.series.find(xKey);
            if (!xs || (xKey == kSeriesCtimes && xs->empty())) {
                out.missingData = "Missing data for '" + principal + "'";
                return out;
            }
            const std::vector<double>* ys = doc.series.find(name);
            if (!ys) continue;
            if (xs->size() != ys->size()) {
                logPrint("Could not build the trace of " + name + " for " + doc.key +
                         ": series of different lengths");
                continue;
            }
            // One pass: the points without NaN (an infinite y is drawn at 0) and their box.
            const std::size_t count = xs->size();
            const double* xv = xs->data();
            const double* yv = ys->data();
            std::vector<PointD> pts;
            pts.reserve(count);
            constexpr double inf = std::numeric_limits<double>::infinity();
            PointD lo{inf, inf}, hi{-inf, -inf};
            for (std::size_t i = 0; i < count; ++i) {
                const double x = xv[i];
                double y = yv[i];
                if (y == inf) y = 0;
                if (std::isnan(x) || std::isnan(y)) continue;
                pts.push_back({x, y});
                lo.x = std::min(lo.x, x);
                lo.y = std::min(lo.y, y);
                hi.x = std::max(hi.x, x);
                hi.y = std::max(hi.y, y);
            }
            MarkerAttributes attr;
            attr.colour = genTraceColor(base, static_cast<int>(j));
            attr.legend = name + " (" + documentStem(doc.key) + ")";
            attr.width = 1;
            attr.marker = "circle";
            attr.size = 1;
            traces.push_back(std::make_shared<PolyMarkersDeluxe>(
                std::move(pts), Box{lo, hi}, std::move(attr), 0, static_cast<int>(k)));
        }
        if (name == kMoistureAxis) addModelCurves(data, own);
        if (traces.empty()) continue;
        out.axisColours.push_back(colourFromName(base));
        if (!model) {
            PlotGraphics g;
            g.objects = std::move(own);
            g.title = "Graph Title";
            g.xLabel = principal;
            g.yLabel = name == kMoistureAxis ? moistureLabel(data.plots) : name;
            g.format = getFormatFromDescription(name);
            out.list.axes.push_back(std::move(g));
        } else if (name == "BET") {
            PlotGraphics g;
            g.objects = modelTraces;
            g.title = "Graph Title";
            g.xLabel = principal;
            g.yLabel = kModelAxisLabel;
            g.format = getFormatFromDescription("BET");
            out.list.axes.push_back(std::move(g));
        }
    }
    return out;
}

Visibilities genVisibilities(const PlotCanvas& chart) {
    Visibilities out;
    if (!chart.last_draw) return out;
    for (const auto& a : chart.last_draw->list.axes) {
        auto& flags = out[a.yLabel];
        flags.clear();
        for (const auto& t : a.objects) flags.push_back(t->visible);
    }
    return out;
}

void restoreVisibilities(GraphicsList& list, const Visibilities& saved) {
    for (auto& a : list.axes) {
        auto it = saved.find(a.yLabel);
        if (it == saved.end() || it->second.size() != a.objects.size()) continue;
        for (std::size_t i = 0; i < a.objects.size(); ++i) a.objects[i]->visible = it->second[i];
    }
}

std::optional<std::string> drawPlot(PlotCanvas& chart, const RefreshData& data,
                                    const ViewState& view, bool preserveXaxis, bool preserveYaxes) {
    std::optional<Range> x;
    std::optional<std::vector<Range>> y;
    if (chart.last_draw && chart.last_draw->hasRanges()) {
        if (preserveXaxis) x = chart.last_draw->x;
        if (preserveYaxes) y = chart.last_draw->y;
    }
    const Visibilities saved = genVisibilities(chart);
    chart.reset();
    chart.xAxisType = view.principalAxis;
    chart.overlapAxes = view.overlapAxes;
    ChartContent content = buildChartContent(data, view);
    if (content.missingData) return content.missingData;
    chart.axis_colors = content.axisColours;
    if (chart.axis_colors.empty()) chart.axis_colors.push_back(kBlack);
    restoreVisibilities(content.list, saved);
    chart.emptyHint = content.list.empty() ? kNothingToDrawHint : kOpenDocumentHint;
    chart.Draw(std::move(content.list), x, y);
    chart.dirtyZoom = true;
    chart.Redraw();
    chart.Redraw();
    return std::nullopt;
}

}  // namespace hyx::chart

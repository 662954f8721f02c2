#include "app/heat_sorption_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "tools/isotherm_file.h"

namespace hyx::app {

namespace {

constexpr chart::Colour kPointColour{0x34, 0x98, 0xdb};
constexpr chart::Colour kLineColour{0xe7, 0x4c, 0x3c};

chart::PointD chartPoint(const SorptionPoint& p) {
    return {static_cast<float>(1000.0 / (p.celsius + 273.0)), static_cast<float>(std::log(p.aw))};
}

// Degenerate input (every point at one temperature) gives no line: "N/A".
std::string four(double v) {
    return resultText(v, 4);
}

}  // namespace

void logHeatSorptionInputs(const CalcLog& log, const HeatSorptionInputs& in) {
    log.saving({{"Use data", in.useFiles ? "False" : "True"},
                {"Use file", in.useFiles ? "True" : "False"},
                {"Moisture Content", in.moisture}});
    std::vector<std::string> lines;
    if (!in.pairs.empty()) {
        lines.push_back("Temperature\tAw");
        for (const auto& [t, aw] : in.pairs) lines.push_back(t + "\t" + aw);
    }
    if (!in.files.empty()) {
        lines.push_back("Files:");
        lines.insert(lines.end(), in.files.begin(), in.files.end());
    }
    if (!in.temperatures.empty()) {
        lines.push_back("Specified Temps:");
        lines.insert(lines.end(), in.temperatures.begin(), in.temperatures.end());
    }
    if (lines.empty()) lines.push_back("No data entered");
    log.lines(lines);
}

std::vector<SorptionPoint> heatSorptionPoints(const HeatSorptionInputs& in, double mc) {
    std::vector<SorptionPoint> points;
    if (!in.useFiles) {
        if (in.pairs.size() < 3) throw TemperatureEffectError(kEnterThreeEntries);
        for (const auto& [t, aw] : in.pairs) {
            const auto celsius = fieldNumber(t), a = fieldNumber(aw);
            if (!celsius || !a) throw TemperatureEffectError(Words::text("ERR_VALIDATE_INVALID"));
            points.push_back({*a, *celsius});
        }
        return points;
    }
    if (in.files.empty()) throw TemperatureEffectError(kEnterFile);
    if (in.temperatures.empty()) throw TemperatureEffectError(kEnterTemperatures);
    std::vector<double> temps;
    for (const auto& t : in.temperatures) {
        const auto v = fieldNumber(t);
        if (!v) throw TemperatureEffectError(Words::text("ERR_VALIDATE_INVALID"));
        temps.push_back(*v);
    }
    for (const auto& path : in.files) {
        const IsothermFileData iso = ImportIso(path);
        for (const auto& p : isothermSorptionPoints(iso.rows(), mc, temps, in.direction))
            points.push_back(p);
    }
    if (points.empty()) throw TemperatureEffectError(kNoDataNearValues);
    return points;
}

void logHeatSorptionResults(const CalcLog& log, const HeatOfSorption& h) {
    log.results({{"Slope", four(h.slope)},
                 {"Intercept", four(h.intercept)},
                 {"R-Squared", four(h.rSquared)},
                 {"Heat Sorption", four(h.heat)}});
}

std::string regressionText(const HeatOfSorption& h) {
    return "f(x) = " + four(h.slope) + " x + " + four(h.intercept) + "\nR^2 = " + four(h.rSquared);
}

chart::GraphicsList heatSorptionChart(const std::vector<SorptionPoint>& points,
                                      const std::optional<HeatOfSorption>& fit) {
    chart::PlotGraphics axis;
    axis.xLabel = "1000/Temp(K-1)";
    axis.yLabel = "ln(aw)";
    axis.format = "%.2f";
    std::vector<chart::PointD> xy;
    for (const auto& p : points) xy.push_back(chartPoint(p));
    chart::MarkerAttributes dots;
    dots.colour = chart::kWhite;
    dots.fillcolour = kPointColour;
    dots.width = 1;
    dots.size = 1.5;
    dots.legend = "ln(aw)";
    axis.objects.push_back(std::make_shared<chart::PolyMarkersDeluxe>(
        std::vector<std::vector<chart::PointD>>{xy}, dots, 0, 0));
    if (fit && fit->valid() && !xy.empty()) {
        auto [lo, hi] = std::minmax_element(xy.begin(), xy.end(),
                                            [](const auto& a, const auto& b) { return a.x < b.x; });
        std::vector<chart::PointD> line;
        const double from = lo->x - 1, to = hi->x + 1;
        for (int i = 0; from + 0.1 * i < to; ++i) {
            const double x = from + 0.1 * i;
            line.push_back({x, fit->slope * x + fit->intercept});
        }
        chart::MarkerAttributes pen;
        pen.marker = "none";
        pen.joined = true;
        pen.colour = kLineColour;
        pen.width = 2;
        std::string label = regressionText(*fit);
        std::replace(label.begin(), label.end(), '\n', ' ');
        pen.legend = label;
        axis.objects.push_back(std::make_shared<chart::PolyMarkersDeluxe>(
            std::vector<std::vector<chart::PointD>>{line}, pen, 0, 1));
    }
    chart::GraphicsList list;
    list.axes.push_back(std::move(axis));
    return list;
}

std::string heatPointLabel(chart::PointD p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "X: %f\nY: %f", p.x, p.y);
    return buf;
}

}  // namespace hyx::app

// hyxtool chart FILE -o OUT: the chart the desktop program shows for a test or isotherm file,
// written as PNG, BMP, JPEG, SVG or PDF without a display.
#include <algorithm>
#include <charconv>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "args.h"
#include "chart/chart_content.h"
#include "chart/chart_error.h"
#include "chart/chart_file.h"
#include "command.h"
#include "model/object_stream.h"
#include "model/quantities.h"
#include "model/series_builder.h"

namespace {

constexpr int kMaxSide = 20000;

std::pair<int, int> parseSize(const std::string& text) {
    const auto x = text.find('x');
    auto number = [&](std::string_view s) {
        int v = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 1 ||
            v > kMaxSide)
            throw hyxtool::UsageError{"--size takes WIDTHxHEIGHT, each 1 to " +
                                      std::to_string(kMaxSide) + " pixels, not '" + text + "'"};
        return v;
    };
    if (x == std::string::npos) number("");
    const std::string_view all(text);
    return {number(all.substr(0, x)), number(all.substr(x + 1))};
}

std::vector<int> parseDependent(const std::string& text) {
    std::vector<int> out;
    std::stringstream in(text);
    for (std::string name; std::getline(in, name, ',');) {
        const auto& axes = hyx::axisList();
        auto it = std::find(axes.begin(), axes.end(), name);
        if (it == axes.end()) {
            std::string known;
            for (const auto& a : axes) known += (known.empty() ? "\"" : ", \"") + a + "\"";
            throw hyxtool::UsageError{"unknown dependent axis '" + name + "' (one of " + known +
                                      ")"};
        }
        out.push_back(static_cast<int>(it - axes.begin()));
    }
    if (out.empty()) throw hyxtool::UsageError{"--dependent names at least one axis"};
    return out;
}

int runChart(const std::vector<std::string>& args) {
    std::vector<std::string> words = args;
    const std::string out = hyxtool::takeOption(words, "-o");
    const std::string size = hyxtool::takeOption(words, "--size");
    const std::string principal = hyxtool::takeOption(words, "--principal");
    const std::string dependent = hyxtool::takeOption(words, "--dependent");
    const bool overlap = hyxtool::takeFlag(words, "--overlap");
    const std::string file = hyxtool::takeSingle(words, "FILE");
    if (out.empty()) throw hyxtool::UsageError{"-o OUT is required"};
    if (!hyx::chart::formatFromExtension(out))
        throw hyxtool::UsageError{"OUT must end in .png, .bmp, .jpg, .svg or .pdf"};
    const auto [width, height] = size.empty() ? std::pair{1000, 600} : parseSize(size);

    hyx::ViewState view;
    view.overlapAxes = overlap;
    if (hyx::isIsothermPath(file)) view.principalAxis = std::string(hyx::kAxisWaterActivity);
    try {
        if (!principal.empty()) view.setPrincipalAxis(principal);
    } catch (const std::invalid_argument& e) {
        throw hyxtool::UsageError{e.what()};
    }
    if (!dependent.empty()) view.setAxisSelections(parseDependent(dependent));

    std::map<std::string, hyx::ValuePtr> open{{file, hyx::readObjectStreamFile(file)}};
    const hyx::RefreshData refresh = hyx::buildTableAndSeries(open, file, view);
    // Nothing is written when there is nothing to draw: a blank picture is no chart.
    if (refresh.cleared())
        throw hyx::chart::ChartError("Nothing to draw: " + file + " has no records");
    hyx::chart::PlotCanvas chart;
    chart.printed = true;
    hyx::chart::renderChartFile(
        chart,
        [&](hyx::chart::PlotCanvas& c) {
            if (auto missing = hyx::chart::drawPlot(c, refresh, view, false, false))
                throw hyx::chart::ChartError(*missing);
            if (c.drewChart()) return;
            if (c.emptyPlot) {
                std::string chosen;
                for (int k : view.axisSelections)
                    chosen +=
                        (chosen.empty() ? "" : ", ") + hyx::axisList()[static_cast<std::size_t>(k)];
                throw hyx::chart::ChartError("Nothing to draw: none of the chosen axes (" + chosen +
                                             ") has data in " + file);
            }
            throw hyx::chart::ChartError("Nothing to draw: " + std::to_string(width) + "x" +
                                         std::to_string(height) +
                                         " is too small for the chart (at least 300 pixels "
                                         "wide and 100 pixels taller than its legend)");
        },
        out, width, height);
    return 0;
}

hyxtool::Register reg{
    {"chart", "write the chart of a test or isotherm file as an image or document",
     "usage: hyxtool chart FILE -o OUT [--size WIDTHxHEIGHT] [--principal NAME]\n"
     "                     [--dependent NAME,NAME,...] [--overlap]\n"
     "  Draws the chart as the desktop program shows it and writes it to OUT; the extension\n"
     "  picks the format: .png, .bmp, .jpg (pictures of WIDTHxHEIGHT pixels, default\n"
     "  1000x600), .svg or .pdf (the same drawing as vectors, sized in points for PDF).\n"
     "  --principal names the x axis (\"Water Activity\", \"Water Potential (MPa)\",\n"
     "  \"Cumulative Time (hr)\", \"Absolute Time\"; default: water activity for isotherm\n"
     "  files, cumulative time for tests). --dependent lists the y axes to draw (default:\n"
     "  all), e.g. \"Water Activity,Weight\". --overlap lets every y axis span the full\n"
     "  height instead of stacking them in bands. The legend is drawn as printed, without\n"
     "  check boxes. When there is nothing to draw (no records, no data on the chosen axes,\n"
     "  or a size too small for a chart) nothing is written and the exit status is 1.\n",
     runChart}};

}  // namespace

// hyxtool compare A.isotherm B.isotherm ... -o OUT: the comparison chart of isotherm files,
// from the Compare Isotherms window's own list: the same refusals, fallbacks and chart.
#include <iostream>
#include <string>
#include <vector>

#include "app/isotherm_comparison.h"
#include "args.h"
#include "chart/chart_file.h"
#include "chart/plot_canvas.h"
#include "command.h"
#include "instrument_cli.h"

namespace {

bool offered(const std::vector<std::string_view>& axes, const std::string& name) {
    for (auto a : axes)
        if (a == name) return true;
    return false;
}

std::string axisList(const std::vector<std::string_view>& axes) {
    std::string s;
    for (auto a : axes) s += (s.empty() ? "" : ", ") + std::string(a);
    return s;
}

int runCompare(const std::vector<std::string>& args) {
    std::vector<std::string> words = args;
    const std::string out = hyxtool::takeOption(words, "-o");
    std::string x = hyxtool::takeOption(words, "--x");
    std::string y = hyxtool::takeOption(words, "--y");
    if (out.empty()) throw hyxtool::UsageError{"-o OUT is required"};
    const auto format = hyx::chart::formatFromExtension(out);
    if (!format ||
        (*format != hyx::chart::ImageFormat::Png && *format != hyx::chart::ImageFormat::Svg &&
         *format != hyx::chart::ImageFormat::Pdf))
        throw hyxtool::UsageError{"OUT must end in .png, .svg or .pdf"};
    using Comparison = hyx::app::IsothermComparison;
    if (x.empty()) x = hyx::kCompareInitialX;
    if (y.empty()) y = hyx::kCompareInitialY;
    if (!offered(Comparison::xAxes(), x))
        throw hyxtool::UsageError{"--x is one of " + axisList(Comparison::xAxes())};
    if (!offered(Comparison::yAxes(), y))
        throw hyxtool::UsageError{"--y is one of " + axisList(Comparison::yAxes())};
    for (const auto& w : words)
        if (w.starts_with("-")) throw hyxtool::UsageError{"unknown option " + w};
    if (words.empty()) throw hyxtool::UsageError{"give one or more isotherm files"};

    // The window's list, its refusals printed as "Error: ..." on standard error.
    hyxtool::TerminalDialogs dialogs;
    Comparison comparison(dialogs, std::nullopt);
    comparison.xAxis = x;
    comparison.yAxis = y;
    for (const auto& file : words)
        if (!comparison.add(Comparison::nameOf(file), file)) return 1;
    std::vector<hyx::ComparisonPlot> plots;
    try {
        plots = comparison.plots();
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << "\n";
        return 1;
    }
    const hyx::chart::GraphicsList list = comparison.graphics(plots);
    hyx::chart::PlotCanvas chart;
    chart.printed = true;
    chart.xAxisType = comparison.xAxis;
    hyx::chart::renderChartFile(
        chart, [&](hyx::chart::PlotCanvas& c) { c.Draw(list, Comparison::xRange(plots)); }, out,
        1000, 600);
    std::cout << out << ": " << comparison.rows().size() << " isotherms, x " << comparison.xAxis
              << ", y " << comparison.yAxis << "\n";
    return 0;
}

hyxtool::Register reg{
    {"compare", "draw isotherm files in one chart",
     "usage: hyxtool compare A.isotherm B.isotherm ... -o OUT.png|svg|pdf [--x NAME] [--y NAME]\n"
     "  x: Water Activity, Cumulative Time (hr) (default), Cumulative Time (min),\n"
     "     Water Potential (MPa)\n"
     "  y: Water Activity (default), Weight (mg), Moisture Content, GAB, DLP, BET,\n"
     "     Water Potential (MPa)\n"
     "  Each file is named by its base name (at most 20 characters; names must differ). A\n"
     "  quantity some file lacks moves its axis to the next one that has data, as the\n"
     "  Compare Isotherms window does, with the window's message.",
     runCompare}};

}  // namespace

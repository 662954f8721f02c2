// hyxtool compare A.isotherm B.isotherm ... -o OUT: the comparison chart of isotherm files,
// as the Compare Isotherms window draws it.
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "args.h"
#include "chart/chart_file.h"
#include "chart/plot_canvas.h"
#include "command.h"
#include "export/comparison_chart.h"
#include "tools/isotherm_compare.h"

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
    if (x.empty()) x = hyx::kCompareInitialX;
    if (y.empty()) y = hyx::kCompareInitialY;
    if (!offered(hyx::compareXAxes(), x))
        throw hyxtool::UsageError{"--x is one of " + axisList(hyx::compareXAxes())};
    if (!offered(hyx::compareYAxes(), y))
        throw hyxtool::UsageError{"--y is one of " + axisList(hyx::compareYAxes())};
    for (const auto& w : words)
        if (w.starts_with("-")) throw hyxtool::UsageError{"unknown option " + w};
    if (words.empty()) throw hyxtool::UsageError{"give one or more isotherm files"};

    struct Named {
        std::string name;
        hyx::IsothermEntry entry;
    };
    std::vector<Named> entries;
    std::set<std::string> names;
    for (const auto& file : words) {
        const std::string name = std::filesystem::path(file).stem().string().substr(0, 20);
        if (!names.insert(name).second) {
            std::cerr << "Error: Isotherm name already exists! (" << file << ")\n";
            return 1;
        }
        try {
            entries.push_back({name, hyx::GetSpecificData(file)});
        } catch (const std::exception& e) {
            std::cerr << "Error: " << file << ": " << e.what() << "\n";
            return 1;
        }
    }

    // Quantities an entry lacks move their axis along the fallback order, as the window does.
    std::vector<std::pair<std::string, const hyx::IsothermEntry*>> named;
    for (const auto& e : entries) named.emplace_back(e.name, &e.entry);
    std::vector<hyx::ComparisonPlot> plots;
    try {
        plots =
            hyx::comparisonPlots(named, x, y, [] { std::cerr << hyx::kMissingAxisData << "\n"; });
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << "\n";
        return 1;
    }
    hyx::chart::GraphicsList list = hyx::comparisonGraphics(plots, x, y);
    hyx::chart::PlotCanvas chart;
    chart.printed = true;
    chart.xAxisType = x;
    hyx::chart::renderChartFile(
        chart, [&](hyx::chart::PlotCanvas& c) { c.Draw(list, hyx::comparisonXRange(plots)); }, out,
        1000, 600);
    std::cout << out << ": " << entries.size() << " isotherms, x " << x << ", y " << y << "\n";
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

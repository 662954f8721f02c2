// The chart that compares isotherm files: the points of every file for a choice of x and y
// quantities (moving an axis along its fallback order while a file lacks its quantity), drawn
// as circles without lines, one colour per file. The Compare Isotherms window and hyxtool
// compare draw the same chart.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/plot_model.h"
#include "tools/isotherm_compare.h"

namespace hyx {

// One entry's points, named.
struct ComparisonPlot {
    std::string name;
    ComparisonSeries series;
};

// The points of every entry, moving an axis along its fallback order while some entry lacks
// its quantity; `missing` is called once per move (the window shows its message there).
// Throws chart::ChartError when no choice of axes has data for every entry.
std::vector<ComparisonPlot> comparisonPlots(
    const std::vector<std::pair<std::string, const IsothermEntry*>>& entries, std::string& x,
    std::string& y, const std::function<void()>& missing);

// The chart of the plots: circles without lines, white edges, one colour per entry, the axis
// names as labels.
chart::GraphicsList comparisonGraphics(const std::vector<ComparisonPlot>& plots,
                                       const std::string& x, const std::string& y);

// The x range that shows every point whole: the points' span widened by 3 % on each side;
// nothing without points.
std::optional<chart::Range> comparisonXRange(const std::vector<ComparisonPlot>& plots);

}  // namespace hyx

// Tick positions and labels of numeric and time axes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/plot_model.h"

namespace hyx::chart {

struct Tick {
    double value = 0;
    std::string label;
};

using DisplayRange = std::pair<std::optional<double>, std::optional<double>>;

// The grid step of a range (about seven ticks: 1, 2 or 5 times a power of ten) and the label
// format chosen without a given one.
struct TickGrid {
    double grid = 1;
    int power = 0;
    std::string format;
};
TickGrid tickGrid(const Range& r);

// Ticks at whole multiples of the grid within the range, labelled with `format` (or the
// grid's own format); those outside the display range are dropped unless none would remain.
std::vector<Tick> numericTicks(const Range& r, const std::string& format = {},
                               const std::optional<DisplayRange>& displayRange = std::nullopt);

// The time-axis step for a label that needs `neededSeconds` of axis: the first of 1, 2, 5,
// 10, 15, 30 minutes, 1, 2, 3, 6, 12 hours, 1, 2 days, 1, 2, 4, 13, 26, 52 weeks above it,
// then 520 weeks up to 520 weeks and 104 weeks beyond.
double timeTickStep(double neededSeconds);
// Ticks of a time axis (values in quorseconds); at least one.
std::vector<double> timeTickValues(const Range& r, double step);
// The three label lines of a time tick from its text ("20 Dec 2012 12:26 PM"): day and month,
// year, and the time (the last two words in 12-hour form, the last word in 24-hour form).
std::vector<std::string> timeTickLines(const std::string& text);

// printf-style formatting of one number ("%.4f", "%+7.1e", "%5.0f", "%d").
std::string formatTickValue(const std::string& format, double value);

}  // namespace hyx::chart

// Automatic axis ranges: the "min" interval rule, stacked bands and the checks that keep
// absurd ranges away.
#pragma once

#include <optional>
#include <vector>

#include "chart/plot_model.h"

namespace hyx::chart {

// The "min" rule for an interval: open ends take the other end, reversed ends are
// swapped, and equal ends are widened by 60 on each side for a time axis, 0.5 otherwise.
Range minInterval(double lower, double upper, bool timeAxis);

// Per axis its data interval; stacked (overlap off), axis i of n is placed in band i of n + 1
// from the bottom, so the curves of different axes do not cross and the top band stays empty.
std::vector<Range> generateYRanges(const GraphicsList& axes, bool overlap, bool timeAxis);
// The "min" interval of the union of all axes' boxes.
Range generateXRange(const GraphicsList& axes, bool timeAxis);

// The largest time stamp the chart accepts as the lower end of its x range.
inline constexpr double kMaxXStart = 2153567990.0;

// A requested drawing's ranges are kept only when every span is between 0.001 and 1e9 and the
// x range starts no later than kMaxXStart (and, on a time axis, at 0 or later; water activity
// and water potential axes may start below 0).
bool rangesAcceptable(const Range& x, const std::vector<Range>& ys, bool timeAxis);

// Parses the range prompt's text "(lo, hi)": the first and last characters are dropped and
// the rest split at the comma into two numbers. nullopt for anything else.
std::optional<Range> parseRangeText(std::string_view text);

}  // namespace hyx::chart

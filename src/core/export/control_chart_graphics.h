// The picture of an individuals control chart of standard-check offsets: the offsets in time
// order joined by a line, the centre line, the two control limits, and every point outside
// the limits marked in red. The Standard Check History window and hyxtool catalog
// control-chart draw the same picture.
#pragma once

#include <vector>

#include "chart/plot_model.h"
#include "tools/control_chart.h"

namespace hyx {

// x is the check's number (1, 2, ...). Needs at least two offsets (std::invalid_argument).
chart::GraphicsList controlChartGraphics(const std::vector<double>& offsets,
                                         const IndividualsChart& chart);
// The x range with half a check of room on each side.
chart::Range controlChartXRange(std::size_t count);

}  // namespace hyx

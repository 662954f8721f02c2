// Clicking a point of a tool window's chart: which markers the click hits and the label it
// shows ("X: ... aw", "Y: ... wc"), or the request to zoom in when it hits several.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chart/plot_canvas.h"

namespace hyx::chart {

inline constexpr const char* kPointsTooClose = "Points are too close together, please zoom in.";

// The markers of the last drawing hit by a click at pos (pixels): visible traces that draw
// markers, points whose centre lies within the marker's radius (at least 3 pixels), found
// through the chart's hit index. Empty before anything is drawn.
std::vector<ClosestPoint> pointsAt(PlotCanvas& chart, PointD pos);

// The label of one point: "X: %f aw\nY: %f wc".
std::string pointLabel(PointD p);

// The label of a click: "X: %f aw\nY: %f wc" for one hit, kPointsTooClose for several,
// nothing for none.
std::optional<std::string> pickLabel(const std::vector<ClosestPoint>& hits);

// Shows the label of a click at pos on the chart, at the hit point (the first when several);
// clears the label when nothing is hit. Returns the label shown.
std::optional<std::string> showPickLabel(PlotCanvas& chart, PointD pos);

}  // namespace hyx::chart

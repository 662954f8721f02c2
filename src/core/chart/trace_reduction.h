// Reducing a trace to what the pixels can show, so that drawing 100,000 points costs about
// what drawing the plot's width in points does while the picture stays the same.
#pragma once

#include <cstdint>
#include <vector>

#include "chart/painter.h"

namespace hyx::chart {

struct ClipRect {
    double x = 0, y = 0, w = 0, h = 0;
};

// Marker corners (whole pixels, as the markers are drawn) of the points of one trace, after
// screen = scale * point + shift and corner = screen - half, truncated. Markers that cannot
// reach the clip are left out, and a corner that repeats is kept once: markers of one trace
// are identical and drawn without antialiasing, so a repeat paints the same pixels again.
// `scratch` is reused between calls.
void reduceMarkers(const std::vector<PointD>& points, PointD scale, PointD shift, double half,
                   double diameter, const ClipRect& clip, std::vector<PointD>& out,
                   std::vector<std::uint64_t>& scratch);

// A polyline in screen coordinates reduced per pixel column to its first, lowest, highest and
// last point (in their order along the line), which draws the same pixels.
std::vector<PointD> reducePolyline(const std::vector<PointD>& screen);

}  // namespace hyx::chart

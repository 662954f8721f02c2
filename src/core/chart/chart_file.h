// Writing a chart to a file: raster formats from a picture, SVG and PDF by drawing the chart
// again on a document surface of the same size.
#pragma once

#include <filesystem>
#include <functional>

#include "chart/cairo_painter.h"
#include "chart/plot_canvas.h"

namespace hyx::chart {

// Draws with `draw` on a surface of width x height (pixels; points for PDF) of the format that
// the file's extension names, and writes the file. The chart's own painter is restored after.
// Throws ChartError for an unknown extension or a file that cannot be written.
void renderChartFile(PlotCanvas& chart, const std::function<void(PlotCanvas&)>& draw,
                     const std::filesystem::path& path, int width, int height);

}  // namespace hyx::chart

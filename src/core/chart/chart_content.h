// The window's side of drawing the refresh's series: one y axis per selected quantity, one
// trace per drawn document in tints of the axis colour, the model curves on one "Isotherm
// Models" axis, and the legend check boxes kept across refreshes.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chart/plot_canvas.h"
#include "chart/plot_model.h"
#include "model/series_builder.h"
#include "model/view_state.h"

namespace hyx::chart {

struct ChartContent {
    GraphicsList list;
    std::vector<Colour> axisColours;
    // Set when the principal axis has no data in a drawn document: the text of the
    // "Missing Data" box; nothing is drawn then.
    std::optional<std::string> missingData;
};

inline constexpr const char* kMissingDataTitle = "Missing Data";
inline constexpr const char* kModelAxisLabel = "Isotherm Models";
// What the main chart shows before a document is drawn, and when the chosen axes give it
// nothing to draw.
inline constexpr const char* kOpenDocumentHint =
    "Open a test or isotherm file, or download a test, to see its chart here.";
inline constexpr const char* kNothingToDrawHint =
    "Nothing to draw: the chosen dependent axes have no data in this document. Choose others "
    "with Edit \u203a Dependent Axes.";

// Builds the axes and traces for the documents of a refresh.
ChartContent buildChartContent(const RefreshData& data, const ViewState& view);

// Per y label, the visible flags of its traces in order; empty when nothing is drawn.
using Visibilities = std::map<std::string, std::vector<bool>>;
Visibilities genVisibilities(const PlotCanvas& chart);
// Sets the flags again for every axis whose label was saved with as many traces.
void restoreVisibilities(GraphicsList& list, const Visibilities& saved);

// drawPlot: keeps the drawn ranges when asked, rebuilds the content, restores the legend
// check boxes and draws (twice, with the zoom state dirty). Returns the "Missing Data" text
// when nothing could be drawn for that reason. When the chosen axes have no data the chart
// shows kNothingToDrawHint (chart.drewChart() is false then, as it is when the surface is too
// small).
std::optional<std::string> drawPlot(PlotCanvas& chart, const RefreshData& data,
                                    const ViewState& view, bool preserveXaxis, bool preserveYaxes);

}  // namespace hyx::chart

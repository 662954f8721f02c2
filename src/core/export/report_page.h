// Pieces the PDF reports share: a chart of documents drawn through the chart renderer as it
// prints (no legend check boxes) into a rectangle of a page, and text shortened to a width.
// Page coordinates have their origin at the top left, in points.
#pragma once

#include <map>
#include <string>

#include "chart/painter.h"
#include "model/value.h"
#include "model/view_state.h"

namespace hyx {

// Draws the chart of the documents (current: currentKey) with the view into the rectangle
// (x, y, w, h) of the page, on white, laid out for a rectangle 1 / scale times as large and
// drawn at that scale (a scale below 1 gives the chart's axes and legend the room a window
// gives them). Throws ChartError when the chart cannot be drawn and
// ProcessingError when a document cannot be processed.
void drawReportChart(chart::Painter& page, const std::map<std::string, ValuePtr>& documents,
                     const std::string& currentKey, const ViewState& view, double x, double y,
                     double w, double h, double scale = 1);

// The text shortened in its middle with "..." until it is at most width wide in the
// painter's font; whole UTF-8 characters are dropped.
std::string elidedText(chart::Painter& page, const std::string& text, double width);

}  // namespace hyx

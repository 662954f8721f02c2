// Drawing one chart from its layout: legend, x label and ticks with the grid, the primary and
// further y axes, the traces (markers reduced per pixel, joined lines), the hover label, and
// the hint a chart shows when there is nothing to draw. It keeps no state of its own, so the
// same drawing goes to the screen, to an image or to a printed page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_layout.h"
#include "chart/painter.h"
#include "chart/plot_model.h"

namespace hyx::chart {

// The hover label: which trace (port, outputID), the point in user units and on screen, the
// text and its colour.
struct HoverMarker {
    int port = 0, outputID = 0;
    double pointX = 0, pointY = 0;
    double scaledX = 0, scaledY = 0;
    std::string text;
    Colour textColor{153, 0, 153};
};

struct RenderStyle {
    std::vector<Colour> axisColours;
    int boldAxis = -1;  // its tick labels (and, for the primary axis, its label) are bold
    // The legend's check boxes are controls of the screen; printed charts have none.
    bool checkBoxes = true;
    std::optional<HoverMarker> hover;
};

// Draws the chart; the painter is cleared first. `scratch` is reused between drawings.
void renderChart(Painter& painter, const GraphicsList& list, const ChartLayout& layout,
                 const RenderStyle& style, std::vector<std::uint64_t>& scratch);

// A white surface with a short grey text in its middle (wrapped at blanks to fit).
void renderHint(Painter& painter, const std::string& text);

// The first trace, in axis order, whose port and outputID are the label's (several documents
// shown at once share them); its axis index, or -1.
int hoverAxis(const GraphicsList& list, const HoverMarker& marker, TracePtr* trace = nullptr);

}  // namespace hyx::chart

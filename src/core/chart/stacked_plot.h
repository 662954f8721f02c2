// Simple x-y plots of the tool windows, stacked top to bottom under one legend: marker and line
// series, dashed vertical lines, a title and axis labels per plot. The view remembers where it
// drew each plot, so a click can be turned back into the points under it, and it can show a
// label box at a point of the picture.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chart/painter.h"
#include "chart/plot_model.h"

namespace hyx::chart {

struct PlotSeries {
    enum Style { Markers, Line };
    std::vector<PointD> points;
    Style style = Markers;
    Colour colour = kBlack;
    std::string label;  // legend text; empty: not in the legend
};

struct VerticalLine {
    double x = 0;
    std::string label;
    Colour colour = kBlack;
};

struct XYPlot {
    std::string title, xLabel, yLabel;
    std::vector<PlotSeries> series;
    std::vector<VerticalLine> lines;
};

struct StackedPlots {
    std::vector<XYPlot> plots;
    double gap = 0.3;       // space between plots, as a fraction of a plot's height
    int legendColumns = 1;  // the legend lists the first plot's labels in this many columns
};

// A marker point under the pointer: which plot and series, and its values.
struct PlotHit {
    std::size_t plot = 0, series = 0, index = 0;
    PointD point;
};

// The colours the plots give their series in turn.
Colour plotColour(std::size_t n);

class StackedPlotView {
public:
    // Draws the plots over the whole painter; an empty set draws a blank picture.
    void draw(Painter& p, const StackedPlots& plots);
    // The marker points drawn within radius pixels of a picture position.
    std::vector<PlotHit> pointsAt(PointD screen, double radius = 4) const;
    // A label box at a picture position, drawn on top by the next draw; nullopt removes it.
    void setLabel(std::optional<std::pair<PointD, std::string>> label) {
        label_ = std::move(label);
    }
    const std::optional<std::pair<PointD, std::string>>& label() const { return label_; }

    // Where each plot's box lies in the picture and what it spans.
    struct Frame {
        double left = 0, top = 0, width = 0, height = 0;
        Range x, y;
        PointD toScreen(PointD p) const;
    };
    const std::vector<Frame>& frames() const { return frames_; }
    const StackedPlots& shown() const { return shown_; }

private:
    void drawLegend(Painter& p, double width, double& top);
    void drawPlot(Painter& p, const XYPlot& plot, const Frame& f);
    StackedPlots shown_;
    std::vector<Frame> frames_;
    std::optional<std::pair<PointD, std::string>> label_;
};

}  // namespace hyx::chart

// The charts of the calculator and tool windows: a titled chart panel holding one plot (its
// traces on one y axis), with a click on a marker (or resting on it) showing its values, and a
// small navigation bar over one or more such charts (Home, Zoom In, Zoom Out, Save Image).
// Dragging pans and Ctrl+wheel zooms, as on the main chart.
#pragma once

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs.h"
#include "chart/plot_model.h"
#include "chart_panel.h"
#include "support/message_bus.h"

namespace hyx::gui {

class CalcChart : public wxPanel {
public:
    // The label of one clicked or hovered point from its values.
    using Label = std::function<std::string(chart::PointD)>;

    // title may be empty (no title line); size is the chart's least size in pixels.
    CalcChart(wxWindow* parent, const std::string& title, wxSize size, const std::string& name);

    // Draws the traces on one y axis with ranges from the data; no traces clears the chart.
    void plot(std::vector<chart::TracePtr> traces, const std::string& xLabel,
              const std::string& yLabel, bool legend = false);
    // Draws a prepared picture (its own axis labels and legend entries); Home returns to it,
    // with the x range given or the one the data gives.
    void show(chart::GraphicsList list, std::optional<chart::Range> x = std::nullopt,
              bool legend = true);
    void clear();
    // The label of a single point; "X: %f aw\nY: %f wc" unless set.
    void setLabel(Label label) { label_ = std::move(label); }
    // Shows a title above the chart, or none when empty.
    void setTitle(const std::string& title);
    // The ranges the data gives again.
    void home();
    void zoom(bool in);
    // A click on the chart at a pixel: shows and gives the point's label, the request to
    // zoom in when several markers are hit, nothing when none is.
    std::optional<std::string> click(chart::PointD at);

    chart::PlotCanvas& canvas() { return panel_->plotter; }
    ChartPanel* chartPanel() const { return panel_; }

private:
    void drawHome(chart::GraphicsList list);
    std::string label(chart::PointD p) const;
    void showLabel(const chart::TracePtr& trace, chart::PointD point, chart::PointD screen,
                   const std::string& text);
    wxStaticText* title_;
    ChartPanel* panel_;
    Label label_;
    Subscription hover_;
    // The ranges of the last picture, to which Home returns (absent: from the data).
    std::optional<chart::Range> homeX_, homeY_;
};

// A trace of points (markers unless marker is "none"), drawn joined when asked. Points with
// a NaN coordinate are left out. port tells the traces of one chart apart.
chart::TracePtr makeTrace(const std::vector<double>& x, const std::vector<double>& y,
                          chart::MarkerAttributes attributes, int port);

// Circles in a colour with white edges of width 1.
chart::MarkerAttributes whiteEdged(chart::Colour fill, const std::string& legend = {});
// A line of width 2 without markers.
chart::MarkerAttributes lineOnly(chart::Colour colour, const std::string& legend);
// The colours a chart gives its traces in turn.
chart::Colour traceColour(std::size_t n);
// A vertical line at x from y.lo to y.hi (a two-point joined trace).
chart::TracePtr verticalLine(double x, chart::Range y, chart::MarkerAttributes attributes,
                             int port);

// The hint of a tool chart before it has data.
inline constexpr const char* kToolChartHint = "The chart appears here once there is data to draw.";

// The one chart bar of every tool window (Home, Zoom In, Zoom Out, Save Image) over one or
// more charts; Save Image writes one picture of all of them, one above the other, as printed
// (without legend check boxes).
class ChartNavigation : public wxBoxSizer {
public:
    ChartNavigation(wxWindow* parent, Dialogs& dialogs, std::vector<ChartPanel*> charts);
    ChartNavigation(wxWindow* parent, Dialogs& dialogs, const std::vector<CalcChart*>& charts);
    ChartNavigation(wxWindow* parent, Dialogs& dialogs, std::initializer_list<CalcChart*> charts)
        : ChartNavigation(parent, dialogs, std::vector<CalcChart*>(charts)) {}
    // Writes the picture; the format follows the extension (.png, .bmp, .jpg, and .svg or
    // .pdf for a single chart); false when it cannot be written.
    bool save(const std::string& path) const;

private:
    Dialogs& dialogs_;
    std::vector<ChartPanel*> charts_;
};

}  // namespace hyx::gui

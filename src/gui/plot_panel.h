// A window showing stacked x-y plots (chart/stacked_plot.h). Clicking a marker shows a label
// with its values at once; a click on several points at once asks to zoom in.
#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <functional>
#include <memory>
#include <string>

#include "chart/cairo_painter.h"
#include "chart/stacked_plot.h"

namespace hyx::gui {

class PlotPanel : public wxPanel {
public:
    PlotPanel(wxWindow* parent, wxSize size);

    // Draws these plots (and keeps them for later redraws); the label goes.
    void show(chart::StackedPlots plots);
    // What a click at a picture position shows, as a user's click does.
    void clickAt(chart::PointD at);
    // The label text of one clicked point.
    std::function<std::string(const chart::PlotHit&)> labelText;

    // Writes the shown picture as PNG, BMP or JPEG, by the path's extension (a path without
    // one of these gets ".png"). Gives the path written; throws ChartError when it cannot be.
    std::string saveImage(std::string path);

    const chart::StackedPlotView& view() const { return view_; }
    wxBitmap bitmap();

private:
    void redraw();
    chart::StackedPlotView view_;
    chart::StackedPlots plots_;
    std::unique_ptr<chart::CairoPainter> picture_;
};

}  // namespace hyx::gui

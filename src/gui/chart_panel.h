// The chart as a window any frame can host: it draws the chart into a cairo picture of its
// own size, shows that picture, and turns the pointer into the chart's pan, zoom (Ctrl+wheel),
// hover label (after 500 ms at rest) and legend clicks. Right-click and double-click are
// handed to the host, which knows the commands behind them.
#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

#include "chart/cairo_painter.h"
#include "chart/plot_canvas.h"

namespace hyx::gui {

// A raster picture as a bitmap.
wxBitmap pictureBitmap(chart::CairoPainter& picture);

class ChartPanel : public wxPanel {
public:
    explicit ChartPanel(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~ChartPanel() override;

    chart::PlotCanvas plotter;
    // The shown picture, at the panel's pixel size.
    chart::CairoPainter& picture() { return *picture_; }
    // The picture as a bitmap (what the window shows).
    wxBitmap bitmap();
    // Puts the picture on the clipboard and leaves it there after the program ends.
    bool copyToClipboard();

    // A right-click on the chart (after plotter.lastRightClick was set) and a double-click.
    std::function<void()> onContextMenu;
    std::function<void(chart::PointD)> onDoubleClick;
    // Ctrl+wheel zooms about the pointer; the wheel alone does nothing.
    bool wheelZoom = true;

    // The hover timer fires now (for tests).
    void fireHoverTimer();

private:
    void onPaint(wxPaintEvent&);
    void onSize(wxSizeEvent&);
    void onMotion(wxMouseEvent&);
    void onLeftDown(wxMouseEvent&);
    void onLeftUp(wxMouseEvent&);
    void onRightDown(wxMouseEvent&);
    void onLeave(wxMouseEvent&);
    void onWheel(wxMouseEvent&);
    void onLeftDoubleClick(wxMouseEvent&);
    void onCaptureLost(wxMouseCaptureLostEvent&);
    void refreshBitmap();

    std::unique_ptr<chart::CairoPainter> picture_;
    wxBitmap shown_;
    bool stale_ = true;
    wxTimer idle_timer;
};

}  // namespace hyx::gui

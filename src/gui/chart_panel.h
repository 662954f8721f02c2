// The chart as a window any frame can host: it draws the chart into a cairo picture of its
// own size, shows that picture, and turns the pointer into the chart's pan, zoom (Ctrl+wheel),
// hover label (after 500 ms at rest) and legend clicks; a selection box being dragged is drawn
// over the picture as a rubber band. Right-click and double-click are handed to the host,
// which knows the commands behind them. The wheel without Ctrl goes on to the parent, so a
// chart inside a scrolled window lets it scroll.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <optional>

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
    // The chart as printed (no legend check boxes, no hover label) at the picture's size; the
    // shown picture when there is no chart to print.
    wxBitmap printedBitmap();
    // Puts the printed chart on the clipboard and leaves it there after the program ends.
    bool copyToClipboard();

    // What Home does: the host's own drawing, or else the stored drawing with the ranges its
    // data give. Zoom about the middle of the plot.
    std::function<void()> onHome;
    void home();
    void zoom(bool in);

    // The selection box being dragged (the chart's pointer in box mode), drawn over the
    // picture as a rubber band.
    std::optional<chart::Box2> rubberBand() const { return plotter.pointer.rubberBand(); }
    // Draws that box on a device context (the window's, or a copy of its picture).
    void paintRubberBand(wxDC& dc) const;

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
    bool shownOnce_ = false;
    wxTimer idle_timer;
};

}  // namespace hyx::gui

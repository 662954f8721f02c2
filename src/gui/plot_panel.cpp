#include "plot_panel.h"

#include <wx/dcbuffer.h>

#include <algorithm>

#include "chart_panel.h"

namespace hyx::gui {

PlotPanel::PlotPanel(wxWindow* parent, wxSize size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxFULL_REPAINT_ON_RESIZE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(size);
    picture_ = chart::CairoPainter::image(std::max(1, size.x), std::max(1, size.y));
    redraw();
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        dc.DrawBitmap(bitmap(), 0, 0);
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        const wxSize s = GetClientSize();
        if (s.x > 0 && s.y > 0) {
            picture_->resize(s.x, s.y);
            redraw();
        }
        e.Skip();
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        clickAt({static_cast<double>(e.GetX()), static_cast<double>(e.GetY())});
    });
}

void PlotPanel::show(chart::StackedPlots plots) {
    plots_ = std::move(plots);
    view_.setLabel(std::nullopt);
    redraw();
}

void PlotPanel::clickAt(chart::PointD at) {
    const auto hits = view_.pointsAt(at);
    if (hits.empty())
        view_.setLabel(std::nullopt);
    else if (hits.size() > 1)
        view_.setLabel(
            std::pair{at, std::string("Points are too close together, please zoom in.")});
    else
        view_.setLabel(std::pair{at, labelText ? labelText(hits.front()) : std::string()});
    redraw();
}

std::string PlotPanel::saveImage(std::string path) {
    auto format = chart::formatFromExtension(path);
    if (!format || *format == chart::ImageFormat::Svg || *format == chart::ImageFormat::Pdf) {
        path += ".png";
        format = chart::ImageFormat::Png;
    }
    picture_->writeImage(path, *format);
    return path;
}

wxBitmap PlotPanel::bitmap() {
    return pictureBitmap(*picture_);
}

void PlotPanel::redraw() {
    view_.draw(*picture_, plots_);
    Refresh(false);
}

}  // namespace hyx::gui

#include "chart_panel.h"

#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/evtloop.h>
#include <wx/image.h>

#include <cstring>

namespace hyx::gui {

namespace {

chart::PointD at(const wxMouseEvent& e) {
    return {static_cast<double>(e.GetX()), static_cast<double>(e.GetY())};
}

}  // namespace

ChartPanel::ChartPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE),
      idle_timer(this) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const wxSize s = GetClientSize();
    picture_ = chart::CairoPainter::image(std::max(1, s.x), std::max(1, s.y));
    plotter.setPainter(picture_.get());
    plotter.onShow = [this] {
        stale_ = true;
        Refresh(false);
    };
    SetCursor(wxCursor(wxCURSOR_CROSS));
    Bind(wxEVT_PAINT, &ChartPanel::onPaint, this);
    Bind(wxEVT_SIZE, &ChartPanel::onSize, this);
    Bind(wxEVT_MOTION, &ChartPanel::onMotion, this);
    Bind(wxEVT_LEFT_DOWN, &ChartPanel::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ChartPanel::onLeftUp, this);
    Bind(wxEVT_RIGHT_DOWN, &ChartPanel::onRightDown, this);
    Bind(wxEVT_LEAVE_WINDOW, &ChartPanel::onLeave, this);
    Bind(wxEVT_MOUSEWHEEL, &ChartPanel::onWheel, this);
    Bind(wxEVT_LEFT_DCLICK, &ChartPanel::onLeftDoubleClick, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ChartPanel::onCaptureLost, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { plotter.OnHoverTimer(); });
}

ChartPanel::~ChartPanel() {
    idle_timer.Stop();
    plotter.onShow = nullptr;
    plotter.setPainter(nullptr);
}

wxBitmap pictureBitmap(chart::CairoPainter& picture) {
    const int w = static_cast<int>(picture.width()), h = static_cast<int>(picture.height());
    wxImage img(w, h, false);
    unsigned char* out = img.GetData();
    const std::uint8_t* in = picture.pixels();
    const int stride = picture.stride();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(in + y * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            *out++ = static_cast<unsigned char>((p >> 16) & 0xFF);
            *out++ = static_cast<unsigned char>((p >> 8) & 0xFF);
            *out++ = static_cast<unsigned char>(p & 0xFF);
        }
    }
    return wxBitmap(img);
}

void ChartPanel::refreshBitmap() {
    if (!stale_ && shown_.IsOk()) return;
    shown_ = pictureBitmap(*picture_);
    stale_ = false;
}

wxBitmap ChartPanel::bitmap() {
    refreshBitmap();
    return shown_;
}

wxBitmap ChartPanel::printedBitmap() {
    auto printed = chart::CairoPainter::image(static_cast<int>(picture_->width()),
                                              static_cast<int>(picture_->height()));
    if (!plotter.renderPrinted(*printed)) return bitmap();
    return pictureBitmap(*printed);
}

bool ChartPanel::copyToClipboard() {
    wxBitmap b = printedBitmap();
    if (!b.IsOk() || !wxTheClipboard->Open()) return false;
    const bool ok = wxTheClipboard->SetData(new wxBitmapDataObject(b));
    wxTheClipboard->Close();
    wxTheClipboard->Flush();
    return ok;
}

void ChartPanel::onPaint(wxPaintEvent&) {
    // Paints while the program is still starting (events pumped before the main loop runs,
    // when the window is not yet at its final size) are not the user's first sight of it.
    if (wxEventLoopBase::GetActive()) shownOnce_ = true;
    wxAutoBufferedPaintDC dc(this);
    refreshBitmap();
    dc.DrawBitmap(shown_, 0, 0);
    paintRubberBand(dc);
}

void ChartPanel::paintRubberBand(wxDC& dc) const {
    const std::optional<chart::Box2> band = rubberBand();
    if (!band) return;
    const wxPoint a(static_cast<int>(band->from.x), static_cast<int>(band->from.y));
    const wxPoint b(static_cast<int>(band->to.x), static_cast<int>(band->to.y));
    dc.SetBrush(wxBrush(wxColour(0, 90, 200), wxBRUSHSTYLE_FDIAGONAL_HATCH));
    dc.SetPen(wxPen(wxColour(0, 90, 200), 1, wxPENSTYLE_SHORT_DASH));
    dc.DrawRectangle(wxRect(a, b));
}

void ChartPanel::home() {
    if (onHome) return onHome();
    if (!plotter.hasDrawing()) return;
    chart::GraphicsList list = plotter.last_draw->list;
    list.scalex.reset();
    plotter.hoverMarker.reset();
    plotter.dirtyZoom = true;
    plotter.Draw(std::move(list));
}

void ChartPanel::zoom(bool in) {
    if (!plotter.hasDrawing() || !plotter.layout()) return;
    const auto& L = *plotter.layout();
    const chart::PointD centre{(L.left + L.right) / 2, (L.top + L.bottom) / 2};
    const chart::ClickArea all{chart::ClickArea::All, -1};
    if (in)
        plotter.ZoomIn(centre, all);
    else
        plotter.ZoomOut(centre, all);
}

void ChartPanel::onSize(wxSizeEvent& e) {
    const wxSize s = GetClientSize();
    if (s.x > 0 && s.y > 0 &&
        (s.x != static_cast<int>(picture_->width()) ||
         s.y != static_cast<int>(picture_->height()))) {
        picture_->resize(s.x, s.y);
        stale_ = true;
        // Until the chart has been on screen there is no scale the user has seen to keep: a
        // window that is laid out or placed after its document was drawn shows all the data.
        if (shownOnce_ || !plotter.hasDrawing())
            plotter.OnSize();
        else
            home();
    }
    e.Skip();
}

void ChartPanel::onMotion(wxMouseEvent& e) {
    idle_timer.Stop();
    if (plotter.OnMotion(at(e), e.LeftIsDown())) idle_timer.StartOnce(500);
    if (plotter.pointer.rubberBand()) Refresh(false);  // the box follows the pointer
}

void ChartPanel::onLeftDown(wxMouseEvent& e) {
    plotter.OnLeftDown(at(e));
    SetCursor(wxCursor(wxCURSOR_HAND));
    if (!HasCapture()) CaptureMouse();
    e.Skip();  // the panel takes the focus as usual
}

void ChartPanel::onLeftUp(wxMouseEvent& e) {
    if (HasCapture()) ReleaseMouse();
    SetCursor(wxCursor(wxCURSOR_CROSS));
    const bool boxing = plotter.pointer.rubberBand().has_value();
    plotter.OnLeftUp(at(e));
    if (boxing) Refresh(false);  // the box goes
}

void ChartPanel::onCaptureLost(wxMouseCaptureLostEvent&) {
    plotter.pointer.cancel();
    SetCursor(wxCursor(wxCURSOR_CROSS));
    Refresh(false);
}

void ChartPanel::onRightDown(wxMouseEvent& e) {
    plotter.lastRightClick = at(e);
    if (onContextMenu) onContextMenu();
}

void ChartPanel::onLeave(wxMouseEvent&) {
    idle_timer.Stop();
    if (HasCapture()) return;  // dragging past the edge
    plotter.OnLeave();
}

void ChartPanel::onWheel(wxMouseEvent& e) {
    if (!wheelZoom || !e.ControlDown()) return e.Skip();  // the parent may scroll
    wxWindow* focus = wxWindow::FindFocus();
    plotter.lastRightClick = at(e);
    const chart::ClickArea area = plotter.GetClickAxis(plotter.lastRightClick);
    if (e.GetWheelRotation() > 0)
        plotter.ZoomIn(plotter.lastRightClick, area);
    else
        plotter.ZoomOut(plotter.lastRightClick, area);
    if (focus) focus->SetFocus();
}

void ChartPanel::onLeftDoubleClick(wxMouseEvent& e) {
    if (onDoubleClick) onDoubleClick(at(e));
}

void ChartPanel::fireHoverTimer() {
    idle_timer.Stop();
    plotter.OnHoverTimer();
}

}  // namespace hyx::gui

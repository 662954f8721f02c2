#include "calc_chart.h"

#include <wx/mstream.h>

#include <wx/button.h>
#include <wx/image.h>

#include <cmath>
#include <limits>

#include "chart/chart_file.h"
#include "chart/point_pick.h"
#include "support/file_writer.h"

namespace hyx::gui {

namespace {

// The span of the points with a twentieth of it added on each side (a unit span around a
// single value); nothing without points.
std::optional<std::pair<chart::Range, chart::Range>> dataRanges(const chart::PlotGraphics& g) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    chart::PointD lo{inf, inf}, hi{-inf, -inf};
    for (const auto& t : g.objects) {
        if (t->empty()) continue;
        const chart::Box& b = t->boundingBox();
        lo = {std::min(lo.x, b.min.x), std::min(lo.y, b.min.y)};
        hi = {std::max(hi.x, b.max.x), std::max(hi.y, b.max.y)};
    }
    if (!(lo.x <= hi.x && lo.y <= hi.y)) return std::nullopt;
    auto padded = [](double a, double b) {
        const double pad = b > a ? (b - a) / 20 : std::max(0.5, std::fabs(a) / 10);
        return chart::Range{a - pad, b + pad};
    };
    return std::make_pair(padded(lo.x, hi.x), padded(lo.y, hi.y));
}

}  // namespace

CalcChart::CalcChart(wxWindow* parent, const std::string& title, wxSize size,
                     const std::string& name)
    : wxPanel(parent, wxID_ANY) {
    SetName(wxString::FromUTF8(name));
    auto* column = new wxBoxSizer(wxVERTICAL);
    title_ = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(title));
    title_->SetFont(title_->GetFont().Bold());
    column->Add(title_, 0, wxALIGN_CENTER | wxTOP, 3);
    title_->Show(!title.empty());
    panel_ = new ChartPanel(this);
    panel_->SetMinSize(size);
    panel_->SetName(wxString::FromUTF8(name + " chart"));
    // Numbers on the x axis, not times.
    panel_->plotter.xAxisType = "Water Activity";
    panel_->plotter.legendEnabled = false;
    panel_->plotter.emptyHint = kToolChartHint;
    panel_->onHome = [this] { home(); };
    column->Add(panel_, 1, wxEXPAND);
    SetSizer(column);
    // A press and release at one place is a click on a point; a drag pans.
    panel_->plotter.onClick = [this](chart::PointD at) { CallAfter([this, at] { click(at); }); };
    // Resting on a marker shows its label as a click does; lines are not points.
    hover_ = Subscription(chart::topics::buildTooltip, [this](const chart::TooltipRequest& r) {
        if (r.chart != &canvas() || !r.trace || r.trace->attr.marker == "none") return;
        showLabel(r.trace, r.point, r.scaled, label(r.point));
    });
}

std::string CalcChart::label(chart::PointD p) const {
    if (label_) return label_(p);
    return chart::pointLabel(p);
}

void CalcChart::showLabel(const chart::TracePtr& trace, chart::PointD point, chart::PointD screen,
                          const std::string& text) {
    chart::HoverMarker m;
    m.port = trace->port;
    m.outputID = trace->outputID;
    m.pointX = point.x;
    m.pointY = point.y;
    m.scaledX = screen.x;
    m.scaledY = screen.y;
    m.text = text;
    canvas().UpdateTooltip(m);
}

void CalcChart::plot(std::vector<chart::TracePtr> traces, const std::string& xLabel,
                     const std::string& yLabel, bool legend) {
    chart::PlotCanvas& c = canvas();
    c.reset();
    c.axis_colors = {chart::kBlack};
    c.hoverMarker.reset();
    if (traces.empty()) return clear();
    chart::PlotGraphics g;
    g.objects = std::move(traces);
    g.xLabel = xLabel;
    g.yLabel = yLabel;
    g.format = "%.4g";
    chart::GraphicsList list;
    list.axes.push_back(std::move(g));
    c.legendEnabled = legend;
    homeX_.reset();
    homeY_.reset();
    if (auto ranges = dataRanges(list.axes.front())) {
        homeX_ = ranges->first;
        homeY_ = ranges->second;
    }
    drawHome(std::move(list));
}

void CalcChart::show(chart::GraphicsList list, std::optional<chart::Range> x, bool legend) {
    chart::PlotCanvas& c = canvas();
    c.reset();
    c.hoverMarker.reset();
    c.legendEnabled = legend;
    homeX_ = x;
    homeY_.reset();
    drawHome(std::move(list));
}

void CalcChart::drawHome(chart::GraphicsList list) {
    std::optional<std::vector<chart::Range>> y;
    if (homeY_) y = std::vector<chart::Range>{*homeY_};
    canvas().Draw(std::move(list), homeX_, y);
}

void CalcChart::clear() {
    homeX_.reset();
    homeY_.reset();
    canvas().hoverMarker.reset();
    canvas().clear();
}

void CalcChart::setTitle(const std::string& title) {
    title_->SetLabel(wxString::FromUTF8(title));
    title_->Show(!title.empty());
    Layout();
}

void CalcChart::home() {
    chart::PlotCanvas& c = canvas();
    if (!c.hasDrawing()) return;
    chart::GraphicsList list = c.last_draw->list;
    list.scalex.reset();
    c.hoverMarker.reset();
    drawHome(std::move(list));
}

void CalcChart::zoom(bool in) {
    panel_->zoom(in);
}

std::optional<std::string> CalcChart::click(chart::PointD at) {
    chart::PlotCanvas& c = canvas();
    const auto hits = chart::pointsAt(c, at);
    if (hits.empty()) {
        if (c.hoverMarker) c.ClearTooltip();
        return std::nullopt;
    }
    const std::string text = hits.size() > 1 ? *chart::pickLabel(hits) : label(hits[0].point);
    showLabel(hits[0].trace, hits[0].point, hits[0].screen, text);
    return text;
}

chart::TracePtr makeTrace(const std::vector<double>& x, const std::vector<double>& y,
                          chart::MarkerAttributes attributes, int port) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<chart::PointD> points;
    chart::PointD lo{inf, inf}, hi{-inf, -inf};
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
        points.push_back({x[i], y[i]});
        lo = {std::min(lo.x, x[i]), std::min(lo.y, y[i])};
        hi = {std::max(hi.x, x[i]), std::max(hi.y, y[i])};
    }
    if (points.empty())
        return std::make_shared<chart::PolyMarkersDeluxe>(std::vector<std::vector<chart::PointD>>{},
                                                          std::move(attributes), port, 0);
    return std::make_shared<chart::PolyMarkersDeluxe>(std::move(points), chart::Box{lo, hi},
                                                      std::move(attributes), port, 0);
}

chart::MarkerAttributes whiteEdged(chart::Colour fill, const std::string& legend) {
    chart::MarkerAttributes a;
    a.colour = chart::kWhite;
    a.fillcolour = fill;
    a.width = 1;
    a.size = 2;
    a.legend = legend;
    return a;
}

chart::MarkerAttributes lineOnly(chart::Colour colour, const std::string& legend) {
    chart::MarkerAttributes a;
    a.colour = colour;
    a.width = 2;
    a.marker = "none";
    a.joined = true;
    a.legend = legend;
    return a;
}

chart::Colour traceColour(std::size_t n) {
    static const chart::Colour colours[] = {
        {31, 119, 180}, {255, 127, 14},  {44, 160, 44},   {214, 39, 40},  {148, 103, 189},
        {140, 86, 75},  {227, 119, 194}, {127, 127, 127}, {188, 189, 34}, {23, 190, 207}};
    return colours[n % std::size(colours)];
}

chart::TracePtr verticalLine(double x, chart::Range y, chart::MarkerAttributes attributes,
                             int port) {
    attributes.marker = "none";
    attributes.joined = true;
    return makeTrace({x, x}, {y.lo, y.hi}, std::move(attributes), port);
}

namespace {

std::vector<ChartPanel*> panelsOf(const std::vector<CalcChart*>& charts) {
    std::vector<ChartPanel*> out;
    for (auto* c : charts) out.push_back(c->chartPanel());
    return out;
}

}  // namespace

ChartNavigation::ChartNavigation(wxWindow* parent, Dialogs& dialogs,
                                 const std::vector<CalcChart*>& charts)
    : ChartNavigation(parent, dialogs, panelsOf(charts)) {}

ChartNavigation::ChartNavigation(wxWindow* parent, Dialogs& dialogs,
                                 std::vector<ChartPanel*> charts)
    : wxBoxSizer(wxHORIZONTAL), dialogs_(dialogs), charts_(std::move(charts)) {
    auto button = [&](const char* label, auto action) {
        auto* b =
            new wxButton(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        b->SetName(label);
        b->Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); });
        Add(b, 0, wxRIGHT, 3);
    };
    button("Home", [this] {
        for (auto* c : charts_) c->home();
    });
    button("Zoom In", [this] {
        for (auto* c : charts_) c->zoom(true);
    });
    button("Zoom Out", [this] {
        for (auto* c : charts_) c->zoom(false);
    });
    button("Save Image", [this] {
        FileTypes types{{}, {{"PNG image", ".png"}, {"BMP image", ".bmp"}, {"JPEG image", ".jpg"}}};
        if (charts_.size() == 1)
            types.pairs.insert(types.pairs.end(),
                               {{"SVG image", ".svg"}, {"PDF document", ".pdf"}});
        std::string path = dialogs_.asksavefilename({}, types, "Save the chart as", "chart.png");
        if (path.empty()) return;
        if (!chart::formatFromExtension(path)) path += ".png";
        if (!save(path)) dialogs_.showerror("Error", "Could not write the image " + path);
    });
}

bool ChartNavigation::save(const std::string& path) const {
    const auto format = chart::formatFromExtension(path);
    if (format && (*format == chart::ImageFormat::Svg || *format == chart::ImageFormat::Pdf)) {
        // A document of several charts is not offered.
        if (charts_.size() != 1) return false;
        ChartPanel* panel = charts_.front();
        const wxSize size = panel->GetClientSize();
        try {
            chart::renderChartFile(
                panel->plotter, [](chart::PlotCanvas& c) { c.renderPrinted(*c.painter()); }, path,
                std::max(size.x, 300), std::max(size.y, 200));
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }
    int width = 0, height = 0;
    std::vector<wxImage> parts;
    for (auto* c : charts_) {
        parts.push_back(c->printedBitmap().ConvertToImage());
        width = std::max(width, parts.back().GetWidth());
        height += parts.back().GetHeight();
    }
    if (width <= 0 || height <= 0) return false;
    wxImage all(width, height);
    all.SetRGB(wxRect(0, 0, width, height), 255, 255, 255);
    int y = 0;
    for (const auto& p : parts) {
        all.Paste(p, 0, y);
        y += p.GetHeight();
    }
    wxString name = wxString::FromUTF8(path);
    wxBitmapType type = wxBITMAP_TYPE_PNG;
    if (name.Lower().EndsWith(".bmp")) type = wxBITMAP_TYPE_BMP;
    if (name.Lower().EndsWith(".jpg") || name.Lower().EndsWith(".jpeg")) type = wxBITMAP_TYPE_JPEG;
    if (!wxImage::FindHandler(type)) wxInitAllImageHandlers();
    // Encoded in memory, then written as every other file is (whole or not at all, and
    // recorded in the audit trail).
    wxMemoryOutputStream encoded;
    if (!all.SaveFile(encoded, type)) return false;
    std::string bytes(encoded.GetLength(), '\0');
    encoded.CopyTo(bytes.data(), bytes.size());
    try {
        writeFileAtomically(path, bytes);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace hyx::gui

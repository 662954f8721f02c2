#include "tool_chart.h"

#include <wx/button.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>

#include "chart/chart_file.h"

namespace hyx::gui {

ToolChart::ToolChart(wxWindow* parent, Label label) : ChartPanel(parent), label_(std::move(label)) {
    SetName("Chart");
    plotter.xAxisType = "Value";  // a numeric x axis, not the main chart's time axis
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        clickAt({static_cast<double>(e.GetX()), static_cast<double>(e.GetY())});
        e.Skip();  // the chart still starts a drag
    });
    hover_ = Subscription(chart::topics::buildTooltip, [this](const chart::TooltipRequest& r) {
        if (r.chart != &plotter || !r.trace) return;
        showLabel(r.trace, r.point, label_(r.point));
    });
}

std::string ToolChart::clickAt(chart::PointD screen) {
    const auto& drawn = plotter.last_draw;
    if (!drawn || !plotter.layout()) return {};
    chart::TracePtr hitTrace;
    chart::PointD hitPoint;
    int hits = 0;
    for (const auto& axis : drawn->list.axes)
        for (const auto& t : axis.objects) {
            if (!t->visible || t->attr.isLine()) continue;
            const double radius = t->symExtent(axis.printerScale);
            for (const auto& g : t->line_groups)
                for (const auto& p : g) {
                    const chart::PointD s = t->toScreen(p);
                    if (std::hypot(s.x - screen.x, s.y - screen.y) > radius) continue;
                    if (hits++ == 0) hitTrace = t, hitPoint = p;
                }
        }
    if (hits == 0) return {};
    const std::string text = hits > 1 ? kPointsTooClose : label_(hitPoint);
    showLabel(hitTrace, hitPoint, text);
    return text;
}

void ToolChart::draw(chart::GraphicsList list, std::optional<chart::Range> x) {
    home_ = list;
    homeX_ = x;
    plotter.ClearTooltip();
    plotter.reset();
    plotter.Draw(std::move(list), x);
}

void ToolChart::home() {
    plotter.ClearTooltip();
    plotter.reset();
    plotter.Draw(home_, homeX_);
}

void ToolChart::saveImage(const std::string& path) {
    const wxSize size = GetClientSize();
    chart::renderChartFile(
        plotter, [](chart::PlotCanvas& c) { c.Redraw(); }, path, std::max(size.x, 300),
        std::max(size.y, 200));
}

wxSizer* ToolChart::withBar(Dialogs& dialogs) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    auto* homeButton = new wxButton(GetParent(), wxID_ANY, "Home");
    auto* save = new wxButton(GetParent(), wxID_ANY, "Save Image");
    homeButton->SetToolTip("Show the whole chart again");
    save->SetToolTip("Save the chart as PNG, SVG or PDF");
    homeButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { home(); });
    save->Bind(wxEVT_BUTTON, [this, &dialogs](wxCommandEvent&) {
        const FileTypes types{
            {}, {{"PNG image", ".png"}, {"SVG image", ".svg"}, {"PDF document", ".pdf"}}};
        std::string path = dialogs.asksavefilename({}, types, "Save image", "chart.png");
        if (path.empty()) return;
        if (!chart::formatFromExtension(path)) path += ".png";
        try {
            saveImage(path);
        } catch (const std::exception& e) {
            dialogs.showerror("Error", e.what());
        }
    });
    bar->Add(homeButton, 0, wxALL, 2);
    bar->Add(save, 0, wxALL, 2);
    column->Add(bar, 0);
    column->Add(this, 1, wxEXPAND);
    return column;
}

void ToolChart::showLabel(const chart::TracePtr& trace, chart::PointD user,
                          const std::string& text) {
    chart::HoverMarker m;
    m.port = trace->port;
    m.outputID = trace->outputID;
    m.pointX = user.x;
    m.pointY = user.y;
    const chart::PointD s = trace->toScreen(user);
    m.scaledX = s.x;
    m.scaledY = s.y;
    m.text = text;
    plotter.UpdateTooltip(m);
}

}  // namespace hyx::gui

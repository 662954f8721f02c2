#include "compare_iso_frame.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <set>

#include "calc_chart.h"
#include "list_input.h"
#include "support/log.h"
#include "window_placement.h"

namespace hyx::gui {

namespace {

using app::CompareRow;

wxString wx(const std::string& s) {
    return wxString::FromUTF8(s);
}

wxArrayString choices(const std::vector<std::string_view>& axes) {
    wxArrayString out;
    for (auto a : axes) out.Add(wx(std::string(a)));
    return out;
}

}  // namespace

CompareIsothermFrame::CompareIsothermFrame(wxWindow* owner, Dialogs& dialogs, app::CalcLog log)
    : CalcFrame(owner, dialogs, app::kCompareTitle, app::kCompareTitle, log), model(dialogs, log) {
    SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER | wxMAXIMIZE_BOX);
    wxPanel* p = panel();
    wxSizer* column = p->GetSizer();

    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, p, "Please select isotherms to display:");
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto button = [&](const char* text, const char* tip) {
        auto* b = new wxButton(p, wxID_ANY, text);
        b->SetToolTip(tip);
        buttons->Add(b, 0, wxEXPAND | wxALL, 2);
        return b;
    };
    addButton = button("Add Isotherm", "Choose an isotherm file to view");
    editButton = button("Edit Isotherm", "Edit selected isotherm");
    deleteButton = button("Delete Isotherm", "Delete selected isotherm(s)");
    checkButton = button("Check/Uncheck", "Select isotherms to view");
    selectAllButton = button("Select All", "View all Isotherms");
    box->Add(buttons, 0, wxALL, 3);

    list = new CopyGrid(p, dialogs);
    list->CreateGrid(0, 3);
    list->SetRowLabelSize(0);
    list->SetColLabelValue(0, "Use");
    list->SetColLabelValue(1, "Isotherm Name");
    list->SetColLabelValue(2, "File");
    list->SetColSize(0, 25);
    list->SetColSize(1, 155);
    list->SetColSize(2, 300);
    list->SetColFormatBool(0);
    list->EnableEditing(false);
    list->SetMinSize(wxSize(490, 120));
    box->Add(list, 1, wxEXPAND | wxALL, 3);
    column->Add(box, 0, wxEXPAND | wxALL, 5);

    auto* axes = new wxBoxSizer(wxHORIZONTAL);
    xChoice = new wxChoice(p, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           choices(app::IsothermComparison::xAxes()));
    yChoice = new wxChoice(p, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           choices(app::IsothermComparison::yAxes()));
    xChoice->SetStringSelection(wx(model.xAxis));
    yChoice->SetStringSelection(wx(model.yAxis));
    xChoice->SetToolTip("X-Axis variable selection");
    yChoice->SetToolTip("Y-Axis variable selection");
    axes->Add(new wxStaticText(p, wxID_ANY, "X-Axis:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    axes->Add(xChoice, 0, wxALL, 3);
    axes->AddSpacer(20);
    axes->Add(new wxStaticText(p, wxID_ANY, "Y-Axis:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    axes->Add(yChoice, 0, wxALL, 3);
    column->Add(axes, 0, wxALL, 3);

    chartPanel = new ChartPanel(p);
    chartPanel->SetMinSize(wxSize(400, 250));
    chartPanel->plotter.emptyHint = app::kCompareEmptyHint;
    chartPanel->onHome = [this] { drawPlots(); };
    column->Add(new ChartNavigation(p, dialogs, {chartPanel}), 0, wxLEFT | wxRIGHT, 5);
    column->Add(chartPanel, 1, wxEXPAND | wxALL, 5);

    auto* cancel = new wxButton(p, wxID_CANCEL, "Cancel");
    column->Add(cancel, 0, wxALIGN_CENTER | wxALL, 5);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(p, 1, wxEXPAND);
    SetSizer(top);
    const int display = wxDisplay::GetFromWindow(owner ? owner : static_cast<wxWindow*>(this));
    const wxRect screen =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    const wxSize least = contentSize();
    SetSize(std::max(least.x, screen.width * 3 / 7), std::max(least.y, screen.height * 4 / 5));
    Layout();
    placeToolWindow(this);
    // A new size shows all points again (after the panel has resized its picture).
    chartPanel->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        CallAfter([this] { drawPlots(); });
    });

    askRow = [this](const std::string& title,
                    const CompareRow& start) -> std::optional<CompareRow> {
        RowDialog d(this, title);
        auto* heading = new wxBoxSizer(wxHORIZONTAL);
        heading->Add(
            new wxStaticText(&d.dialog(), wxID_ANY, wx(app::Words::text("PLEASE_FILL") + ":")));
        d.addRow(heading);
        wxTextCtrl* name = d.text("Isotherm Name", "", static_cast<int>(app::kCompareNameLength));
        wxTextCtrl* file = d.file("Isotherm File", "Choose an isotherm file to view");
        show(name, start.name);
        show(file, start.file);
        const bool ok = d.run([&] {
            return !d.rejected(
                app::IsothermComparison::rowFailure({{"name", value(name)}, {"file", value(file)}}),
                {{"name", name}, {"file", file}});
        });
        if (!ok) return std::nullopt;
        return CompareRow{true, value(name), value(file)};
    };

    // Every handler ends on its own failure; the window stays open (run log).
    auto guard = [](const char* what, std::function<void()> f) {
        try {
            f();
        } catch (const std::exception& e) {
            logFailure(what, e);
        }
    };
    addButton->Bind(wxEVT_BUTTON,
                    [=, this](wxCommandEvent&) { guard("OnAdd", [this] { OnAdd(); }); });
    editButton->Bind(wxEVT_BUTTON,
                     [=, this](wxCommandEvent&) { guard("OnEdit", [this] { OnEdit(); }); });
    deleteButton->Bind(wxEVT_BUTTON,
                       [=, this](wxCommandEvent&) { guard("OnDelete", [this] { OnDelete(); }); });
    checkButton->Bind(wxEVT_BUTTON,
                      [=, this](wxCommandEvent&) { guard("OnCheck", [this] { OnCheck(); }); });
    selectAllButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectAll(); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); });
    list->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [=, this](wxGridEvent& e) {
        guard("toggle", [&] {
            model.toggle({static_cast<std::size_t>(e.GetRow())});
            redraw();
        });
    });
    list->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [=, this](wxGridEvent& e) {
        if (!list->IsSelection()) return e.Skip();
        guard("toggle", [this] { OnCheck(); });
    });
    list->Bind(wxEVT_KEY_DOWN, [=, this](wxKeyEvent& e) {
        if (e.GetKeyCode() != WXK_DELETE || e.HasAnyModifiers()) return e.Skip();
        guard("OnDelete", [this] { OnDelete(); });
    });
    auto axisChanged = [=, this](wxCommandEvent&) {
        model.xAxis = xChoice->GetStringSelection().utf8_string();
        model.yAxis = yChoice->GetStringSelection().utf8_string();
        guard("redraw", [this] { redraw(); });
    };
    xChoice->Bind(wxEVT_CHOICE, axisChanged);
    yChoice->Bind(wxEVT_CHOICE, axisChanged);
    tooltip_ = Subscription(chart::topics::buildTooltip,
                            [this](const chart::TooltipRequest& r) { onTooltip(r); });
    redraw();
}

void CompareIsothermFrame::OnAdd() {
    const auto row = askRow("Add Isotherm", CompareRow{});
    if (!row) return;
    if (model.add(row->name, row->file)) redraw();
}

void CompareIsothermFrame::OnEdit() {
    if (model.rows().empty()) return;
    const int cursor = list->GetGridCursorRow();
    if (cursor < 0 || static_cast<std::size_t>(cursor) >= model.rows().size()) return;
    const auto index = static_cast<std::size_t>(cursor);
    const auto row = askRow("Edit Isotherm", model.rows()[index]);
    if (!row) return;
    if (model.edit(index, row->name, row->file)) redraw();
}

void CompareIsothermFrame::OnDelete() {
    const auto rows = selectedRows();
    if (rows.empty()) return;
    model.remove(rows);
    list->ClearSelection();
    redraw();
}

void CompareIsothermFrame::OnCheck() {
    model.toggle(selectedRows());
    redraw();
}

void CompareIsothermFrame::OnSelectAll() {
    list->SelectAll();
}

std::vector<std::size_t> CompareIsothermFrame::selectedRows() const {
    std::set<std::size_t> rows;
    const int n = list->GetNumberRows();
    auto add = [&](int r) {
        if (r >= 0 && r < n) rows.insert(static_cast<std::size_t>(r));
    };
    const auto tl = list->GetSelectionBlockTopLeft();
    const auto br = list->GetSelectionBlockBottomRight();
    for (std::size_t b = 0; b < tl.size() && b < br.size(); ++b)
        for (int r = tl[b].GetRow(); r <= br[b].GetRow(); ++r) add(r);
    for (int r : list->GetSelectedRows()) add(r);
    const wxGridCellCoordsArray cells = list->GetSelectedCells();
    for (std::size_t i = 0; i < cells.size(); ++i) add(cells[i].GetRow());
    add(list->GetGridCursorRow());
    return {rows.begin(), rows.end()};
}

void CompareIsothermFrame::fillList() {
    const auto& rows = model.rows();
    const int have = list->GetNumberRows();
    const int want = static_cast<int>(rows.size());
    if (have > want) list->DeleteRows(want, have - want);
    if (have < want) list->AppendRows(want - have);
    for (int r = 0; r < want; ++r) {
        list->SetCellValue(r, 0, rows[r].use ? "1" : "");
        list->SetCellValue(r, 1, wx(rows[r].name));
        list->SetCellValue(r, 2, wx(rows[r].file));
    }
}

void CompareIsothermFrame::redraw() {
    fillList();
    plots_ = model.plots();
    xChoice->SetStringSelection(wx(model.xAxis));
    yChoice->SetStringSelection(wx(model.yAxis));
    drawPlots();
}

void CompareIsothermFrame::drawPlots() {
    chart::PlotCanvas& c = chartPanel->plotter;
    c.ClearTooltip();
    if (plots_.empty()) {
        c.clear();
        return;
    }
    c.numLegendCols = static_cast<int>(plots_.size());
    c.xAxisType = model.xAxis;
    c.Draw(model.graphics(plots_), app::IsothermComparison::xRange(plots_));
}

void CompareIsothermFrame::onTooltip(const chart::TooltipRequest& r) {
    chart::PlotCanvas& c = chartPanel->plotter;
    if (r.chart != &c || !r.trace) return;
    auto text = app::IsothermComparison::clickText(
        plots_, r.scaled, 4.0, [&c](chart::PointD p) { return c.PositionUserToScreen(p, 0); },
        model.xAxis, model.yAxis);
    if (!text) return;
    c.UpdateTooltip(chart::hoverMarkerFor(r, *text));
}

CalcFrame* openCompareIsotherms(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    auto* frame = new CompareIsothermFrame(owner, dialogs);
    frame->Show();
    return frame;
}

}  // namespace hyx::gui

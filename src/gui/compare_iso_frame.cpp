#include "compare_iso_frame.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <set>

#include "support/log.h"

namespace hyx::gui {

namespace {

using app::CompareRow;
using app::FieldCheck;

wxString wx(const std::string& s) {
    return wxString::FromUTF8(s);
}

wxArrayString choices(const std::vector<std::string_view>& axes) {
    wxArrayString out;
    for (auto a : axes) out.Add(wx(std::string(a)));
    return out;
}

// The modal "Add Isotherm" / "Edit Isotherm" dialog: a name of at most 20 characters and an
// isotherm file, both checked when OK is pressed (the dialog stays open while one is not).
class IsothermRowDialog : public wxDialog {
public:
    IsothermRowDialog(wxWindow* parent, Dialogs& dialogs, const std::string& title,
                      const CompareRow& start)
        : wxDialog(parent, wxID_ANY, wx(title)), dialogs_(dialogs) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Please fill in the following fields:");
        auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
        nameRow->Add(new wxStaticText(this, wxID_ANY, "Isotherm Name", wxDefaultPosition,
                                      wxSize(110, -1)),
                     0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        name = new wxTextCtrl(this, wxID_ANY, wx(start.name), wxDefaultPosition, wxSize(200, -1));
        name->SetMaxLength(app::kCompareNameLength);
        nameRow->Add(name, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        box->Add(nameRow, 0, wxEXPAND);
        auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
        fileRow->Add(
            new wxStaticText(this, wxID_ANY, "Isotherm File", wxDefaultPosition, wxSize(110, -1)),
            0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        file = new wxTextCtrl(this, wxID_ANY, wx(start.file), wxDefaultPosition, wxSize(300, -1));
        fileRow->Add(file, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        auto* browse = new wxButton(this, wxID_ANY, "Browse");
        fileRow->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        box->Add(fileRow, 0, wxEXPAND);
        top->Add(box, 0, wxEXPAND | wxALL, 8);
        top->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
        SetSizerAndFit(top);
        browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            FileTypes types;
            types.pairs = {{"All Compatible Files", ".isotherm"}};
            const std::string chosen =
                dialogs_.askopenfilename("", types, app::Words::text("LOAD_FILE_PROMPT"));
            if (!chosen.empty()) file->ChangeValue(wx(chosen));
        });
        Bind(wxEVT_BUTTON, &IsothermRowDialog::onOk, this, wxID_OK);
    }

    wxTextCtrl* name;
    wxTextCtrl* file;

private:
    bool accept(wxTextCtrl* field, FieldCheck check) {
        if (auto message = app::checkField(check, field->GetValue().utf8_string())) {
            dialogs_.showerror(app::Words::text("ERR"), *message);
            field->SetBackgroundColour(wxColour(255, 192, 203));
            field->SetFocus();
            field->Refresh();
            return false;
        }
        field->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
        field->Refresh();
        return true;
    }
    void onOk(wxCommandEvent& e) {
        if (!accept(name, FieldCheck::Name) || !accept(file, FieldCheck::IsothermFile)) return;
        e.Skip();
    }
    Dialogs& dialogs_;
};

}  // namespace

CompareIsothermFrame::CompareIsothermFrame(wxWindow* owner, Dialogs& dialogs, app::CalcLog log)
    : CalcFrame(owner, dialogs, app::kCompareTitle, app::kCompareTitle, log),
      model(dialogs, log) {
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
                           choices(compareXAxes()));
    yChoice = new wxChoice(p, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           choices(compareYAxes()));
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
    column->Add(chartPanel, 1, wxEXPAND | wxALL, 5);

    auto* cancel = new wxButton(p, wxID_CANCEL, "Cancel");
    column->Add(cancel, 0, wxALIGN_CENTER | wxALL, 5);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(p, 1, wxEXPAND);
    SetSizer(top);
    const wxRect screen = wxDisplay(wxDisplay::GetFromWindow(owner ? owner : this) == wxNOT_FOUND
                                        ? 0u
                                        : static_cast<unsigned>(wxDisplay::GetFromWindow(owner)))
                              .GetClientArea();
    SetSize(std::max(560, screen.width * 3 / 7), std::max(520, screen.height * 4 / 5));
    Centre(wxBOTH);

    askRow = [this](const std::string& title,
                    const CompareRow& start) -> std::optional<CompareRow> {
        IsothermRowDialog d(this, this->dialogs(), title, start);
        if (d.ShowModal() != wxID_OK) return std::nullopt;
        return CompareRow{true, d.name->GetValue().utf8_string(), d.file->GetValue().utf8_string()};
    };

    // Every handler ends on its own failure; the window stays open (run log).
    auto guard = [](const char* what, std::function<void()> f) {
        try {
            f();
        } catch (const std::exception& e) {
            logFailure(what, e);
        }
    };
    addButton->Bind(wxEVT_BUTTON, [=, this](wxCommandEvent&) { guard("OnAdd", [this] { OnAdd(); }); });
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
    for (const auto& c : list->GetSelectedCells()) add(c.GetRow());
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
    chart::PlotCanvas& c = chartPanel->plotter;
    c.ClearTooltip();
    if (plots_.empty()) {
        c.clear();
        return;
    }
    c.numLegendCols = static_cast<int>(plots_.size());
    c.xAxisType = model.xAxis;
    c.Draw(app::comparisonGraphics(plots_, model.xAxis, model.yAxis));
}

void CompareIsothermFrame::onTooltip(const chart::TooltipRequest& r) {
    chart::PlotCanvas& c = chartPanel->plotter;
    if (r.chart != &c || !r.trace) return;
    auto text = app::IsothermComparison::clickText(
        plots_, r.scaled, 4.0, [&c](chart::PointD p) { return c.PositionUserToScreen(p, 0); },
        model.xAxis, model.yAxis);
    if (!text) return;
    chart::HoverMarker m;
    m.port = r.trace->port;
    m.outputID = r.trace->outputID;
    m.pointX = r.point.x;
    m.pointY = r.point.y;
    m.scaledX = r.scaled.x;
    m.scaledY = r.scaled.y;
    m.text = *text;
    c.UpdateTooltip(m);
}

CalcFrame* openCompareIsotherms(wxWindow* owner, Dialogs& dialogs, const std::string&) {
    auto* frame = new CompareIsothermFrame(owner, dialogs);
    frame->Show();
    return frame;
}

}  // namespace hyx::gui

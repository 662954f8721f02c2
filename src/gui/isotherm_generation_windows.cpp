#include "isotherm_generation_windows.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/display.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/tipwin.h>

#include <filesystem>

#include "app/calc_form.h"
#include "calc_chart.h"
#include "chart_panel.h"
#include "main_frame.h"
#include "support/log.h"
#include "window_placement.h"

namespace hyx::gui {

using app::Words;

namespace {

wxString wxs(const std::string& s) {
    return wxString::FromUTF8(s);
}

std::string str(const wxString& s) {
    return s.utf8_string();
}

constexpr long kToolStyle = wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT;

wxSize displayFraction(wxWindow* w, double fx, double fy) {
    const int index = wxDisplay::GetFromWindow(w);
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0 : index).GetClientArea();
    return {static_cast<int>(area.width * fx), static_cast<int>(area.height * fy)};
}

wxButton* button(wxWindow* parent, const std::string& label, const std::string& tip = {}) {
    auto* b = new wxButton(parent, wxID_ANY, wxs(label));
    b->SetName(wxs(label));
    if (!tip.empty()) b->SetToolTip(wxs(tip));
    return b;
}

// Runs a window's handler: a refusal is shown in a box titled "Error"; any other failure
// also goes to the run log. The window stays open either way.
template <typename F>
void guarded(Dialogs& dialogs, const char* what, F&& f) {
    try {
        f();
    } catch (const app::GenerationRefusal& e) {
        dialogs.showerror(Words::text("ERR"), e.what());
    } catch (const std::exception& e) {
        logFailure(what, e);
        dialogs.showerror(Words::text("ERR"), e.what());
    }
}

void paint(wxWindow* w, bool bad) {
    w->SetBackgroundColour(bad ? wxColour("pink")
                               : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    w->Refresh();
}

}  // namespace

// ---- Source windows ----

SourceFrame::SourceFrame(wxWindow* owner, Dialogs& dialogs, const std::string& title)
    : wxFrame(owner, wxID_ANY, wxs(title), wxDefaultPosition, wxDefaultSize, kToolStyle),
      dialogs_(dialogs) {
    panel_ = new wxPanel(this);
    column_ = new wxBoxSizer(wxVERTICAL);
    panel_->SetSizer(column_);
}

void SourceFrame::addMethodBox() {
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, panel_, "Please select an isotherm method:");
    ddi = new wxRadioButton(panel_, wxID_ANY, "DDI", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    dvs = new wxRadioButton(panel_, wxID_ANY, "DVS");
    ddi->SetName("DDI");
    dvs->SetName("DVS");
    ddi->SetToolTip("Dynamic Dewpoint Isotherm");
    dvs->SetToolTip("Dynamic Vapor Sorption");
    ddi->SetValue(true);
    box->Add(ddi, 0, wxALL, 5);
    box->Add(dvs, 0, wxALL, 5);
    column_->Add(box, 0, wxEXPAND | wxALL, 5);
}

void SourceFrame::addMoistureBox() {
    moistureBox =
        new wxStaticBoxSizer(wxVERTICAL, panel_, "Moisture Content Configuration (if applicable):");
    wxArrayString bases, kinds;
    bases.Add("Wet Basis");
    bases.Add("Dry Basis");
    kinds.Add(app::kKindInitialMoisture);
    kinds.Add(app::kKindDryWeight);
    basis = new wxChoice(panel_, wxID_ANY, wxDefaultPosition, wxDefaultSize, bases);
    basis->SetName("Basis");
    basis->SetSelection(0);
    basis->SetToolTip("Moisture Content Reporting Basis");
    kind = new wxChoice(panel_, wxID_ANY, wxDefaultPosition, wxDefaultSize, kinds);
    kind->SetName("Kind");
    kind->SetSelection(0);
    kind->SetToolTip("Moisture Content Calculation Basis");
    value = new wxTextCtrl(panel_, wxID_ANY);
    value->SetName("Moisture Value");
    limitTyping(value);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(kind, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(value, 1, wxALIGN_CENTER_VERTICAL);
    moistureBox->Add(basis, 0, wxEXPAND | wxALL, 3);
    moistureBox->Add(row, 0, wxEXPAND | wxALL, 3);
    column_->Add(moistureBox, 0, wxEXPAND | wxALL, 5);
}

void SourceFrame::addButtons() {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* go = button(panel_, Words::text("BTN_CONTINUE"));
    auto* cancel = new wxButton(panel_, wxID_CANCEL, "Cancel");
    row->Add(go, 0, wxALL, 5);
    row->Add(cancel, 0, wxALL, 5);
    column_->Add(row, 0, wxALIGN_CENTER);
    go->SetDefault();
    go->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onContinue(); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); });
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(panel_, 1, wxEXPAND);
    SetSizerAndFit(top);
    SetMinSize(wxSize(std::max(250, GetSize().x), GetSize().y));
}

app::SourceChoice SourceFrame::choice() const {
    app::SourceChoice c;
    c.useDDI = ddi->GetValue();
    if (basis) {
        c.basis = str(basis->GetStringSelection());
        c.dryWeightChosen = str(kind->GetStringSelection()) == app::kKindDryWeight;
        c.value = str(value->GetValue());
    }
    return c;
}

void SourceFrame::prefill(const app::SourceChoice& c) {
    (c.useDDI ? ddi : dvs)->SetValue(true);
    if (!basis) return;
    basis->SetStringSelection(wxs(c.basis));
    kind->SetStringSelection(c.dryWeightChosen ? app::kKindDryWeight : app::kKindInitialMoisture);
    value->ChangeValue(wxs(c.value));
}

void SourceFrame::onContinue() {
    guarded(dialogs_, "Continue", [this] {
        const app::GenerationSource source = makeSource();
        if (openSelection(GetParent(), dialogs_, source)) Destroy();
    });
}

ImportFromHYXDataFrame::ImportFromHYXDataFrame(wxWindow* owner, Dialogs& dialogs, ValuePtr document,
                                               std::string key)
    : SourceFrame(owner, dialogs, Words::text("GENERATE_ISO_HYX_TITLE")),
      doc_(std::move(document)),
      key_(std::move(key)) {
    SetName("ImportFromHYXDataFrame");
    addMethodBox();
    if (!isIsothermPath(key_)) addMoistureBox();
    addButtons();
    if (!isIsothermPath(key_)) prefill(app::prefillFromDocument(*doc_));
}

app::GenerationSource ImportFromHYXDataFrame::makeSource() {
    return app::continueFromCurrent(*doc_, key_, choice());
}

ImportFileFrame::ImportFileFrame(wxWindow* owner, Dialogs& dialogs)
    : SourceFrame(owner, dialogs, Words::text("GENERATE_ISO_FILE_TITLE")) {
    SetName("ImportFileFrame");
    addMethodBox();
    addMoistureBox();
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, panel_,
                                     "Please select a file to model and an isotherm method:");
    file = new wxTextCtrl(panel_, wxID_ANY, "", wxDefaultPosition, wxSize(260, -1));
    file->SetName("File");
    auto* browse = button(panel_, "Browse");
    box->Add(file, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    box->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    column_->Add(box, 0, wxEXPAND | wxALL, 5);
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onBrowse(); });
    addButtons();
}

void ImportFileFrame::onBrowse() {
    const FileTypes types{{}, {{"All Compatible Files", ".hyx;*.isotherm"}}};
    const std::string path =
        dialogs_.askopenfilename({}, types, "Choose hyx or isotherm file to load");
    if (path.empty()) return;
    file->ChangeValue(wxs(path));
    const app::BrowsedFile browsed = app::browseSource(path);
    column_->Show(moistureBox, !browsed.isotherm, true);
    if (browsed.prefill) prefill(*browsed.prefill);
    panel_->Layout();
    Fit();
}

app::GenerationSource ImportFileFrame::makeSource() {
    return app::continueFromFile(str(file->GetValue()), choice());
}

ImportTableFrame::ImportTableFrame(wxWindow* owner, Dialogs& dialogs)
    : SourceFrame(owner, dialogs, Words::text("GENERATE_ISO_TABLE_TITLE")) {
    SetName("ImportTableFrame");
    SetWindowStyle(GetWindowStyle() & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX));
    auto* box = new wxStaticBoxSizer(wxVERTICAL, panel_, "Please enter data to use for modeling:");
    auto* add = button(panel_, Words::text("ADD_ROW"));
    auto* g = new CopyGrid(panel_, dialogs);
    grid = g;
    g->SetName("Data");
    g->CreateGrid(12, 4);
    g->SetRowLabelSize(0);
    g->SetColLabelSize(50);
    g->SetDefaultColSize(90, true);
    g->SetDefaultCellOverflow(false);
    const char* labels[] = {"Aw", "Moisture\nContent", "Time (min)\n(Optional)",
                            "Weight (mg)\n(Optional)"};
    // Each column at least 90 pixels and as wide as the longest line of its label.
    int width = 0;
    for (int c = 0; c < 4; ++c) {
        g->SetColLabelValue(c, labels[c]);
        const wxFont font = g->GetLabelFont();
        int w = 0;
        for (const wxString& line : wxSplit(labels[c], '\n')) {
            int lineWidth = 0;
            g->GetTextExtent(line, &lineWidth, nullptr, nullptr, nullptr, &font);
            w = std::max(w, lineWidth);
        }
        g->SetColSize(c, std::max(90, w + 14));
        width += g->GetColSize(c);
    }
    g->SetMinSize(wxSize(width + 20, 50 + 12 * g->GetDefaultRowSize() + 4));
    g->Bind(wxEVT_KEY_DOWN, &ImportTableFrame::onKey, this);
    add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { addRow(); });
    box->Add(add, 0, wxALL, 3);
    box->Add(g, 1, wxEXPAND | wxALL, 3);
    column_->Add(box, 1, wxEXPAND | wxALL, 5);
    addMethodBox();
    auto* dir = new wxStaticBoxSizer(wxHORIZONTAL, panel_, "Please specify a sorption direction:");
    adsorption = new wxRadioButton(panel_, wxID_ANY, "Adsorption", wxDefaultPosition, wxDefaultSize,
                                   wxRB_GROUP);
    desorption = new wxRadioButton(panel_, wxID_ANY, "Desorption");
    adsorption->SetName("Adsorption");
    desorption->SetName("Desorption");
    adsorption->SetValue(true);
    dir->Add(adsorption, 0, wxALL, 5);
    dir->Add(desorption, 0, wxALL, 5);
    column_->Add(dir, 0, wxEXPAND | wxALL, 5);
    auto* temp = new wxStaticBoxSizer(wxHORIZONTAL, panel_, "Please enter a temperature:");
    temperature = new wxTextCtrl(panel_, wxID_ANY);
    temperature->SetName("Temperature (C)");
    temperature->SetToolTip("The temperature (C) at which the data was measured");
    limitTyping(temperature);
    temp->Add(new wxStaticText(panel_, wxID_ANY, "Temperature (C):"), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 3);
    temp->Add(temperature, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    column_->Add(temp, 0, wxEXPAND | wxALL, 5);
    addButtons();
    SetMaxSize(GetSize());
}

void ImportTableFrame::addRow() {
    grid->AppendRows(1);
}

void ImportTableFrame::paste(const std::string& text) {
    int row = std::max(0, grid->GetGridCursorRow());
    const int col = std::max(0, grid->GetGridCursorCol());
    for (const auto& line : app::parseClipboardCells(text)) {
        if (row >= grid->GetNumberRows()) grid->AppendRows(1);
        for (std::size_t i = 0; i < line.size() && col + static_cast<int>(i) < 4; ++i)
            grid->SetCellValue(row, col + static_cast<int>(i), wxs(line[i]));
        ++row;
        if (row == grid->GetNumberRows()) grid->AppendRows(1);
    }
}

void ImportTableFrame::clearSelected() {
    const wxColour normal = grid->GetDefaultCellBackgroundColour();
    bool any = false;
    for (int r = 0; r < grid->GetNumberRows(); ++r)
        for (int c = 0; c < 4; ++c)
            if (grid->IsInSelection(r, c)) {
                grid->SetCellValue(r, c, "");
                grid->SetCellBackgroundColour(r, c, normal);
                any = true;
            }
    if (!any && grid->GetGridCursorRow() >= 0) {
        grid->SetCellValue(grid->GetGridCursorRow(), grid->GetGridCursorCol(), "");
        grid->SetCellBackgroundColour(grid->GetGridCursorRow(), grid->GetGridCursorCol(), normal);
    }
    grid->ForceRefresh();
}

void ImportTableFrame::onKey(wxKeyEvent& e) {
    auto* g = static_cast<CopyGrid*>(grid);
    const int key = e.GetKeyCode();
    if (e.ControlDown() && key == 'X') {
        if (g->selectedText().empty()) {
            dialogs_.showerror(Words::text("ERR"), Words::text("ERR_SELECT_BLOCK_CUT"));
            return;
        }
        g->copySelection();
        clearSelected();
        return;
    }
    if (e.ControlDown() && key == 'V') {
        if (!wxTheClipboard->Open()) {
            dialogs_.showerror(Words::text("ERR"), Words::text("ERR_CLIPBOARD"));
            return;
        }
        wxTextDataObject data;
        const bool got = wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
        if (got) paste(str(data.GetText()));
        return;
    }
    if (key == WXK_DELETE && !e.HasAnyModifiers()) {
        clearSelected();
        return;
    }
    e.Skip();
}

app::GenerationSource ImportTableFrame::makeSource() {
    app::ManualEntry entry;
    const wxColour normal = grid->GetDefaultCellBackgroundColour();
    for (int r = 0; r < grid->GetNumberRows(); ++r) {
        std::array<std::string, 4> row;
        for (int c = 0; c < 4; ++c) {
            row[c] = str(grid->GetCellValue(r, c));
            grid->SetCellBackgroundColour(r, c, normal);
        }
        entry.cells.push_back(row);
    }
    grid->ForceRefresh();
    entry.temperature = str(temperature->GetValue());
    entry.useDDI = ddi->GetValue();
    entry.adsorption = adsorption->GetValue();
    app::ManualCheck check = app::checkManualEntry(entry);
    paint(temperature, check.badTemperature);
    if (check.badCell) {
        const auto [r, c] = *check.badCell;
        grid->SetCellBackgroundColour(r, c, wxColour("pink"));
        grid->SetGridCursor(r, c);
        grid->SetFocus();
        grid->ForceRefresh();
    }
    if (check.badTemperature) temperature->SetFocus();
    if (!check.source) throw app::GenerationRefusal(check.message);
    return *check.source;
}

// ---- Selection window ----

SelectDataFrame::SelectDataFrame(wxWindow* owner, Dialogs& dialogs,
                                 const app::GenerationSource& source)
    : wxFrame(), model(source), dialogs_(dialogs) {
    Create(owner, wxID_ANY, wxs(Words::text("SELECT_DATA_MODEL_TITLE")), wxDefaultPosition,
           wxDefaultSize, kToolStyle);
    SetName("SelectDataFrame");
    SetSize(displayFraction(this, 3.0 / 5.0, 4.0 / 5.0));
    auto* panel = new wxPanel(this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, panel, "Please select data to model:");
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    wxSizer* buttonColumn = buttons;
    struct B {
        const char* key;
        const char* tip;
        std::function<void()> act;
    } defs[] = {
        {"CHECK_UNCHECK", "Select data points to include for isotherm modeling",
         [this] { checkUncheck(); }},
        {"BTN_CHECK_ALL", "Select all data points for isotherm modeling",
         [this] { checkAll(true); }},
        {"BTN_UNCHECK_ALL", "Deselect all data points.", [this] { checkAll(false); }},
        {"BTN_CHECK_ADSORPTION", "Select just adsorption data points",
         [this] { checkAdsorption(); }},
        {"BTN_CHECK_DESORPTION", "Select just desorption data points",
         [this] { checkDesorption(); }},
    };
    for (auto& d : defs) {
        auto* b = button(panel, Words::text(d.key), d.tip);
        b->Bind(wxEVT_BUTTON, [act = d.act](wxCommandEvent&) { act(); });
        buttons->Add(b, 0, wxEXPAND | wxALL, 3);
    }
    grid = new CopyGrid(panel, dialogs);
    grid->SetName("Selection");
    grid->CreateGrid(static_cast<int>(model.size()), 9);
    grid->EnableEditing(false);
    grid->SetRowLabelSize(0);
    const auto& labels = app::SelectionModel::columnLabels();
    for (int c = 0; c < 9; ++c) grid->SetColLabelValue(c, wxs(labels[c]));
    grid->SetColFormatBool(0);
    grid->SetMinSize(wxSize(300, 150));  // the table scrolls; the chart gets its share
    grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent& e) {
        model.toggle({static_cast<std::size_t>(e.GetRow())});
        refresh();
    });
    grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK,
               [this](wxGridEvent& e) { selectedRowsToggle(e.GetRow()); });
    box->Add(buttons, 0, wxALL, 3);
    box->Add(grid, 1, wxEXPAND | wxALL, 3);
    column->Add(box, 1, wxEXPAND | wxALL, 5);

    auto* title = new wxStaticText(panel, wxID_ANY, wxs(app::kDragTitle));
    title->Wrap(400);
    column->Add(title, 0, wxALIGN_CENTER | wxALL, 3);
    chart = new ChartPanel(panel);
    chart->SetName("Selection Chart");
    chart->SetMinSize(wxSize(400, 260));
    chart->plotter.xAxisType = "Water Activity";
    chart->plotter.axis_colors = {chart::kBlack};
    // Dragging draws a box that ticks the rows inside it (Q switches to panning); a click
    // shows a point's values.
    chart->plotter.pointer.setMode(chart::PointerState::Mode::Box);
    chart->plotter.onBoxSelected = [this](chart::PointD from, chart::PointD to) {
        chartDrag(from, to);
    };
    chart->plotter.onClick = [this](chart::PointD at) { chartDrag(at, at); };
    chart->onHome = [this] {
        homeShown_ = false;
        refresh();
    };
    chart->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        if (!homeShown_) CallAfter([this] { refresh(); });
    });
    column->Add(new ChartNavigation(panel, dialogs, {chart}), 0, wxLEFT | wxRIGHT, 5);
    column->Add(chart, 1, wxEXPAND | wxALL, 5);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* saveB = button(panel, Words::text("BTN_SAVE"));
    auto* viewB = button(panel, Words::text("BTN_VIEW_RESULTS"));
    auto* closeB = button(panel, Words::text("BTN_CLOSE"));
    saveB->SetDefault();
    saveB->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { save(); });
    viewB->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { viewModel(); });
    closeB->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    bottom->Add(saveB, 0, wxALL, 5);
    bottom->Add(viewB, 0, wxALL, 5);
    bottom->Add(closeB, 0, wxALL, 5);
    column->Add(bottom, 0, wxALIGN_CENTER);
    panel->SetSizer(column);
    CreateStatusBar(1);
    Bind(wxEVT_CHAR_HOOK, &SelectDataFrame::onChartKey, this);
    Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
        if (e.GetWindow() == this) chart = nullptr;
        e.Skip();
    });
    refresh();
    // Columns sized to their labels and the first rows (a long test would take seconds over
    // every row); the window is wide enough for all of them when the display allows.
    int columns = 0;
    for (int c = 0; c < grid->GetNumberCols(); ++c) {
        int width = grid->GetTextExtent(grid->GetColLabelValue(c)).x * 6 / 5 + 16;
        const int rows = std::min(grid->GetNumberRows(), 50);
        for (int r = 0; r < rows; ++r)
            width = std::max(width, grid->GetTextExtent(grid->GetCellValue(r, c)).x + 16);
        grid->SetColSize(c, width);
        columns += width;
    }
    const int wanted = columns + buttonColumn->GetMinSize().x + 60;
    if (GetSize().x < wanted) SetSize(wxSize(wanted, GetSize().y));
    SetMinSize(ClientToWindowSize(column->GetMinSize()));
    placeToolWindow(this);
}

void SelectDataFrame::refresh() {
    for (std::size_t r = 0; r < model.size(); ++r)
        for (std::size_t c = 0; c < 9; ++c)
            grid->SetCellValue(static_cast<int>(r), static_cast<int>(c), wxs(model.cell(r, c)));
    grid->ForceRefresh();
    if (!chart) return;
    // The fixed ranges until the chart has been drawn at its size; then the user's zoom stays.
    auto& p = chart->plotter;
    std::optional<chart::Range> x = model.xRange();
    std::optional<std::vector<chart::Range>> y = std::vector<chart::Range>{model.yRange()};
    if (homeShown_ && p.last_draw && p.last_draw->hasRanges()) {
        x = p.last_draw->x;
        y = p.last_draw->y;
    }
    p.Draw(model.chart(), x, y);
    if (p.layout()) homeShown_ = true;
    std::size_t ticked = 0;
    for (const auto& r : model.rows()) ticked += r.use;
    SetStatusText(wxs(std::to_string(ticked) + " of " + std::to_string(model.size()) +
                      " rows ticked; box selection " + (boxDrag ? "on" : "off") +
                      " (press Q to switch)"));
}

void SelectDataFrame::selectedRowsToggle(int extraRow) {
    std::vector<std::size_t> rows;
    auto tl = grid->GetSelectionBlockTopLeft(), br = grid->GetSelectionBlockBottomRight();
    for (std::size_t i = 0; i < tl.size() && i < br.size(); ++i)
        for (int r = tl[i].GetRow(); r <= br[i].GetRow(); ++r) rows.push_back(r);
    const wxGridCellCoordsArray cells = grid->GetSelectedCells();
    for (std::size_t i = 0; i < cells.size(); ++i) rows.push_back(cells[i].GetRow());
    const wxArrayInt selectedRows = grid->GetSelectedRows();
    for (std::size_t i = 0; i < selectedRows.size(); ++i) rows.push_back(selectedRows[i]);
    if (grid->GetGridCursorRow() >= 0) rows.push_back(grid->GetGridCursorRow());
    if (extraRow >= 0) rows.push_back(extraRow);
    model.toggle(rows);
    refresh();
}

void SelectDataFrame::checkUncheck() {
    selectedRowsToggle(-1);
}

void SelectDataFrame::checkAll(bool use) {
    model.checkAll(use);
    refresh();
}

void SelectDataFrame::checkAdsorption() {
    model.checkAdsorption();
    refresh();
}

void SelectDataFrame::checkDesorption() {
    model.checkDesorption();
    refresh();
}

void SelectDataFrame::viewModel() {
    guarded(dialogs_, "View Isotherm Model", [this] {
        app::ModelRun run = app::runModels(model, false);
        auto* results = new ResultsFrame(GetParent(), dialogs_, std::move(run), model.sourceName());
        results->Show();
    });
}

void SelectDataFrame::save() {
    guarded(dialogs_, "Save", [this] {
        const app::ModelRun run = app::runModels(model, true);
        exportRun(this, dialogs_, run, model.sourceName());
    });
}

void SelectDataFrame::chartDrag(chart::PointD from, chart::PointD to) {
    auto& p = chart->plotter;
    if (!p.layout()) return;
    const bool click = std::abs(to.x - from.x) < 4 && std::abs(to.y - from.y) < 4;
    if (click) {
        const std::vector<chart::PointD> values = model.plottedPoints();
        std::vector<chart::PointD> screen;
        for (const auto& v : values) screen.push_back(p.PositionUserToScreen(v, 0));
        if (auto tip = app::clickTooltip(screen, values, to, 6)) {
            SetStatusText(wxs(*tip).Before('\n') + "  " + wxs(*tip).After('\n'));
            new wxTipWindow(chart, wxs(*tip));
        }
        return;
    }
    const chart::PointD a = p.PositionScreenToUser(from, 0), b = p.PositionScreenToUser(to, 0);
    model.checkBox(a.x, b.x, a.y, b.y);
    refresh();
}

void SelectDataFrame::toggleBoxDrag() {
    boxDrag = !boxDrag;
    if (chart)
        chart->plotter.pointer.setMode(boxDrag ? chart::PointerState::Mode::Box
                                               : chart::PointerState::Mode::Pan);
    refresh();
}

void SelectDataFrame::onChartKey(wxKeyEvent& e) {
    if ((e.GetKeyCode() == 'Q' || e.GetKeyCode() == 'q') && !e.HasAnyModifiers())
        return toggleBoxDrag();
    e.Skip();
}

// ---- Results window ----

ResultsFrame::ResultsFrame(wxWindow* owner, Dialogs& dialogs, app::ModelRun run,
                           std::string sourceName)
    : wxFrame(owner, wxID_ANY, "Isotherm Modeling", wxDefaultPosition, wxDefaultSize, kToolStyle),
      dialogs_(dialogs),
      run_(std::move(run)),
      sourceName_(std::move(sourceName)) {
    SetName("ResultsFrame");
    // The results scroll on their own at the left, the chart takes the rest of the window (its
    // mouse wheel zooms the chart, never the results), and Export and Close stay in view below.
    auto* panel = new wxPanel(this);
    auto* scroll = new wxScrolledWindow(panel);
    scroll->SetScrollRate(0, 10);
    auto* results = new wxBoxSizer(wxVERTICAL);
    auto* outer = new wxStaticBoxSizer(wxVERTICAL, scroll, "Isotherm Model Results:");
    for (const app::ResultsModel& m : app::resultsView(run_.models)) {
        auto* group = new wxStaticBoxSizer(wxVERTICAL, scroll, wxs(m.name + ":"));
        for (const auto& line : m.equation)
            group->Add(new wxStaticText(scroll, wxID_ANY, wxs(line)), 0, wxALL, 2);
        auto* fields = new wxFlexGridSizer(0, 6, 3, 5);
        for (const auto& f : m.fields) {
            auto* t = new wxTextCtrl(scroll, wxID_ANY, wxs(f.value), wxDefaultPosition,
                                     wxSize(80, -1), wxTE_READONLY);
            t->SetName(wxs(m.name + " " + f.label.substr(0, f.label.size() - 1)));
            fields->Add(new wxStaticText(scroll, wxID_ANY, wxs(f.label)), 0,
                        wxALIGN_CENTER_VERTICAL);
            fields->Add(t, 0, wxALIGN_CENTER_VERTICAL);
        }
        group->Add(fields, 0, wxALL, 2);
        // Beyond the fields: how well the data determine each coefficient.
        auto* stats = new wxFlexGridSizer(0, 3, 2, 10);
        for (const char* h : {"Coefficient", "Standard error", "95 % confidence interval"})
            stats->Add(new wxStaticText(scroll, wxID_ANY, h));
        for (const auto& row : m.coefStats)
            for (std::size_t i = 0; i < 3; ++i) {
                auto* t = new wxStaticText(scroll, wxID_ANY, wxs(row[i]));
                if (i > 0) t->SetName(wxs(m.name + " " + row[0] + (i == 1 ? " SE" : " CI")));
                stats->Add(t);
            }
        group->Add(stats, 0, wxALL, 4);
        auto* aicc = new wxStaticText(scroll, wxID_ANY, wxs("AICc: " + m.aicc));
        aicc->SetName(wxs(m.name + " AICc"));
        group->Add(aicc, 0, wxALL, 4);
        outer->Add(group, 0, wxEXPAND | wxALL, 4);
    }
    results->Add(outer, 0, wxEXPAND | wxALL, 5);
    scroll->SetSizer(results);
    // As wide as the results; a smaller window scrolls them.
    const wxSize resultsSize = results->GetMinSize();
    scroll->SetMinSize(
        wxSize(resultsSize.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, scroll), 240));

    auto* curves = new ChartPanel(panel);
    curves->SetName("Results Chart");
    curves->SetMinSize(wxSize(360, 300));
    curves->plotter.xAxisType = "Water Activity";
    curves->plotter.axis_colors = {chart::kBlack};
    curves->onHome = [this] { drawCurves(); };
    auto* chartColumn = new wxBoxSizer(wxVERTICAL);
    chartColumn->Add(new ChartNavigation(panel, dialogs, {curves}), 0, wxLEFT | wxRIGHT, 5);
    chartColumn->Add(curves, 1, wxEXPAND | wxALL, 5);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(scroll, 0, wxEXPAND | wxALL, 5);
    body->Add(chartColumn, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* exportB = button(panel, Words::text("BTN_EXPORT"));
    auto* closeB = button(panel, Words::text("BTN_CLOSE"));
    exportB->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { exportFile(); });
    closeB->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    buttons->Add(exportB, 0, wxALL, 5);
    buttons->Add(closeB, 0, wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(body, 1, wxEXPAND);
    column->Add(buttons, 0, wxALIGN_CENTER);
    panel->SetSizer(column);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(panel, 1, wxEXPAND);
    SetSizerAndFit(top);
    // At least 3/8 of the display wide and 3/5 high, tall enough for every result when the
    // display allows (placing keeps it on the display).
    const wxSize share = displayFraction(this, 3.0 / 8.0, 3.0 / 5.0);
    const wxSize fitted = GetSize();
    SetMinSize(fitted);
    SetSize(wxSize(std::max(fitted.x + 200, share.x),  // the chart gets room beyond its least
                   std::max({fitted.y, share.y, fitted.y - 240 + resultsSize.y + 10})));
    Layout();
    curves_ = curves;
    drawCurves();
    // Drawn again at the chart's own size (the first drawing may come before it has one).
    curves->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        CallAfter([this] { drawCurves(); });
    });
    placeToolWindow(this);
}

void ResultsFrame::drawCurves() {
    curves_->plotter.Draw(app::resultsChart(run_.ticked, run_.models), chart::Range{0, 1},
                          std::vector<chart::Range>{app::resultsYRange(run_.ticked)});
}

void ResultsFrame::exportFile() {
    exportRun(this, dialogs_, run_, sourceName_);
}

// ---- Export ----

ExportDialog::ExportDialog(wxWindow* owner, Dialogs& dialogs, const std::string& suggested)
    : wxDialog(owner, wxID_ANY, wxs(Words::text("EXPORT_DEST_TITLE"))) {
    SetName("ExportDialog");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this,
                                     "Please select a location to export the isotherm file:");
    file = new wxTextCtrl(this, wxID_ANY, wxs(suggested), wxDefaultPosition, wxSize(320, -1));
    file->SetName("File");
    auto* browse = button(this, "Browse");
    box->Add(new wxStaticText(this, wxID_ANY, "File:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    box->Add(file, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    box->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    browse->Bind(wxEVT_BUTTON, [this, &dialogs](wxCommandEvent&) {
        const std::string cwd = std::filesystem::current_path().string();
        const std::string chosen =
            dialogs.asksavefilename(cwd, FileTypes{"*.isotherm", {}}, "Save file as",
                                    std::filesystem::path(str(file->GetValue())).filename(), false);
        if (!chosen.empty()) file->ChangeValue(wxs(chosen));
    });
    column->Add(box, 0, wxEXPAND | wxALL, 8);
    column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    CentreOnParent();
}

void exportRun(wxWindow* owner, Dialogs& dialogs, const app::ModelRun& run,
               const std::string& sourceName) {
    ExportDialog dlg(owner, dialogs, app::defaultExportName(sourceName, getQuorSec()));
    if (dlg.ShowModal() != wxID_OK) return;
    guarded(dialogs, "Export", [&] {
        app::exportIsothermFile(dialogs, str(dlg.file->GetValue()), run.ticked, run.models,
                                run.basis);
    });
}

bool openSelection(wxWindow* owner, Dialogs& dialogs, const app::GenerationSource& source) {
    SelectDataFrame* frame = nullptr;
    try {
        frame = new SelectDataFrame(owner, dialogs, source);
    } catch (const app::GenerationRefusal& e) {
        dialogs.showerror(Words::text("ERR"), e.what());
        return false;
    }
    placeToolWindow(frame);
    frame->Show();
    return true;
}

// The main window's side: "From Current File" works on the current document.
bool HYXDownloaderGUI::openIsothermSource(const std::string& id) {
    wxFrame* frame = nullptr;
    if (id == "maingui.OnImport_HYXData") {
        ValuePtr doc = dt.docs.current();
        const auto& key = dt.docs.currentOpen();
        if (!doc || !key) return true;  // the menu entry is disabled then
        frame = new ImportFromHYXDataFrame(this, dt.dialogs, doc, *key);
    } else if (id == "maingui.OnImport_File") {
        frame = new ImportFileFrame(this, dt.dialogs);
    } else if (id == "maingui.OnImport_Data") {
        frame = new ImportTableFrame(this, dt.dialogs);
    } else {
        return false;
    }
    placeToolWindow(frame);
    frame->Show();
    return true;
}

}  // namespace hyx::gui

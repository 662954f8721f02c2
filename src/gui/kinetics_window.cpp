// The Kinetics of Isotherm window: the steps of the current DVS test, the chosen step's
// readings with the fitted curves, and every model's results.
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <optional>

#include "analysis_windows.h"
#include "app/calc_form.h"
#include "app/csv_export.h"
#include "app/kinetics_view.h"
#include "calc_chart.h"
#include "calc_frame.h"
#include "progress_line.h"
#include "support/background_task.h"
#include "wx_hooks.h"

namespace hyx::gui {

void fillList(wxListCtrl* list, const std::vector<std::string>& columns,
              const std::vector<std::vector<std::string>>& rows) {
    list->ClearAll();
    for (std::size_t c = 0; c < columns.size(); ++c)
        list->InsertColumn(static_cast<long>(c), wxString::FromUTF8(columns[c]));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const long at = list->InsertItem(static_cast<long>(r), wxString::FromUTF8(rows[r].at(0)));
        for (std::size_t c = 1; c < rows[r].size() && c < columns.size(); ++c)
            list->SetItem(at, static_cast<long>(c), wxString::FromUTF8(rows[r][c]));
    }
    for (std::size_t c = 0; c < columns.size(); ++c)
        list->SetColumnWidth(static_cast<long>(c),
                             rows.empty() ? wxLIST_AUTOSIZE_USEHEADER : wxLIST_AUTOSIZE);
    // A column never narrower than its heading.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int content = list->GetColumnWidth(static_cast<long>(c));
        list->SetColumnWidth(static_cast<long>(c), wxLIST_AUTOSIZE_USEHEADER);
        if (content > list->GetColumnWidth(static_cast<long>(c)))
            list->SetColumnWidth(static_cast<long>(c), content);
    }
}

void copyToClipboard(Dialogs& dialogs, const std::string& text) {
    if (!wxTheClipboard->Open()) {
        dialogs.showerror(app::Words::text("ERR"), app::Words::text("ERR_CLIPBOARD"));
        return;
    }
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Flush();
    wxTheClipboard->Close();
}

void addResultButtons(wxWindow* panel, wxWindow* frame, Dialogs& dialogs,
                      const std::string& copyTip, const std::string& fileName,
                      std::function<std::string()> csv) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* copy = new wxButton(panel, wxID_ANY, "Copy");
    copy->SetName("Copy");
    copy->SetToolTip(wxString::FromUTF8(copyTip));
    copy->Bind(wxEVT_BUTTON, [&dialogs, csv](wxCommandEvent&) { copyToClipboard(dialogs, csv()); });
    auto* exportButton = new wxButton(panel, wxID_ANY, "Export...");
    exportButton->SetName("Export");
    exportButton->Bind(wxEVT_BUTTON, [&dialogs, fileName, csv](wxCommandEvent&) {
        app::exportCsvFile(dialogs, fileName, csv());
    });
    auto* close = new wxButton(panel, wxID_CANCEL, "Close");
    close->Bind(wxEVT_BUTTON, [frame](wxCommandEvent&) { frame->Destroy(); });
    buttons->Add(copy, 0, wxALL, 4);
    buttons->Add(exportButton, 0, wxALL, 4);
    buttons->AddStretchSpacer();
    buttons->Add(close, 0, wxALL, 4);
    panel->GetSizer()->Add(buttons, 0, wxEXPAND | wxALL, 4);
}

void enableResultButtons(wxWindow* frame, bool enable) {
    for (const char* name : {"Copy", "Export"})
        if (wxWindow* button = wxWindow::FindWindowByName(name, frame)) button->Enable(enable);
}

namespace {

// The fits run in the background: the window stays usable, shows how far they are, and a
// new Fit while one runs replaces it.
class KineticsFrame : public CalcFrame {
public:
    KineticsFrame(wxWindow* owner, Dialogs& dialogs, const std::string& name,
                  app::KineticsInput input);

private:
    void refit();
    void startFit(app::KineticsInput input);
    void fillSteps();
    void showStep(long index);

    ValuePtr doc_;
    std::string name_;
    app::KineticsView view_;
    long step_ = 0;
    ProgressLine* progress_ = nullptr;
    wxTextCtrl* thickness_ = nullptr;
    wxListCtrl* steps_ = nullptr;
    wxListCtrl* results_ = nullptr;
    wxStaticText* note_ = nullptr;
    CalcChart* chart_ = nullptr;
    // Last, so that it ends (and drops a result on its way) before the widgets go.
    BackgroundTask<app::KineticsView> fits_{makeWxJobRunner()};
};

KineticsFrame::KineticsFrame(wxWindow* owner, Dialogs& dialogs, const std::string& name,
                             app::KineticsInput input)
    : CalcFrame(owner, dialogs, std::string(app::kKineticsTitle) + " - " + name,
                app::kKineticsTitle, app::CalcLog(), true),
      doc_(input.document),
      name_(name) {
    wxPanel* p = panel();
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(p, wxID_ANY, "Sample thickness (mm):"), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 4);
    thickness_ =
        new wxTextCtrl(p, wxID_ANY, "", wxDefaultPosition, wxSize(80, -1), wxTE_PROCESS_ENTER);
    thickness_->SetName("Thickness");
    thickness_->SetToolTip(
        "The sample layer's thickness; with it the Fickian diffusion model is "
        "fitted too. Leave empty for the exponential models only.");
    thickness_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { refit(); });
    top->Add(thickness_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    auto* fit = new wxButton(p, wxID_ANY, "Fit");
    fit->SetName("Fit");
    fit->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { refit(); });
    top->Add(fit, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    p->GetSizer()->Add(top, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    steps_ = new wxListCtrl(p, wxID_ANY, wxDefaultPosition, wxSize(360, 300),
                            wxLC_REPORT | wxLC_SINGLE_SEL);
    steps_->SetName("Steps");
    steps_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { showStep(e.GetIndex()); });
    middle->Add(steps_, 0, wxEXPAND | wxALL, 4);
    auto* chartColumn = new wxBoxSizer(wxVERTICAL);
    chart_ = new CalcChart(p, "", wxSize(520, 320), "Chart");
    chart_->setLabel([](chart::PointD pt) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "X: %.2f min\nY: %.4f mg", pt.x, pt.y);
        return std::string(buf);
    });
    chartColumn->Add(new ChartNavigation(p, dialogs, {chart_}), 0);
    chartColumn->Add(chart_, 1, wxEXPAND);
    middle->Add(chartColumn, 1, wxEXPAND | wxALL, 4);
    p->GetSizer()->Add(middle, 1, wxEXPAND);

    results_ = new wxListCtrl(p, wxID_ANY, wxDefaultPosition, wxSize(-1, 110),
                              wxLC_REPORT | wxLC_SINGLE_SEL);
    results_->SetName("Results");
    results_->SetMinSize(wxSize(300, 110));  // long coefficient texts scroll
    p->GetSizer()->Add(results_, 0, wxEXPAND | wxALL, 4);
    note_ = new wxStaticText(p, wxID_ANY, "");
    note_->SetName("Note");
    p->GetSizer()->Add(note_, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    progress_ = new ProgressLine(p);
    p->GetSizer()->Add(progress_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    fits_.setProgressSink([this](const JobProgress& progress) { progress_->show(progress); });

    addResultButtons(p, this, this->dialogs(),
                     "Copies the results of every step as comma-separated text.",
                     name_ + " kinetics.csv", [this] { return app::kineticsCsv(view_); });

    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(p, 1, wxEXPAND);
    SetSizerAndFit(frameSizer);
    enableResultButtons(this, false);
    fillSteps();
    sizeToDisplay(0.8, 0.8);
    Layout();
    startFit(std::move(input));
}

void KineticsFrame::refit() {
    std::optional<double> mm;
    const std::string text = value(thickness_);
    if (!text.empty()) {
        const auto v = number(thickness_, app::FieldCheck::NonNegative, -1);
        if (!v) return;
        mm = *v;
    }
    app::KineticsInput input;
    try {
        input = app::kineticsInput(doc_, mm);
    } catch (const std::exception& e) {
        error(e.what());
        return;
    }
    startFit(std::move(input));
}

void KineticsFrame::startFit(app::KineticsInput input) {
    progress_->showBusy("Fitting...");
    fits_.start([input = std::move(input)](
                    Progress& progress) { return app::fitKineticsInput(input, progress); },
                [this](app::KineticsView view) {
                    progress_->done();
                    view_ = std::move(view);
                    enableResultButtons(this, true);
                    fillSteps();
                    // The chart is drawn once it has its size.
                    showStep(std::min<long>(step_, static_cast<long>(view_.steps.size()) - 1));
                },
                [this](std::exception_ptr failure) {
                    progress_->done();
                    error(failureText(failure));
                });
}

void KineticsFrame::fillSteps() {
    fillList(steps_, app::kineticsStepColumns(), app::kineticsStepRows(view_));
    // Wide enough for every column.
    int width = 0;
    for (int c = 0; c < steps_->GetColumnCount(); ++c) width += steps_->GetColumnWidth(c);
    steps_->SetMinSize(wxSize(width + 24, -1));
    panel()->Layout();
}

void KineticsFrame::showStep(long index) {
    if (index < 0 || index >= static_cast<long>(view_.steps.size())) return;
    step_ = index;
    if (!(steps_->GetItemState(index, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED))
        steps_->SetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    const auto& step = view_.steps[static_cast<std::size_t>(index)];
    fillList(results_, app::kineticsResultColumns(), app::kineticsResultRows(step));
    chart_->show(app::kineticsChart(step, view_.thicknessMm), app::kineticsXRange(step));
    std::string note = "★ lowest AICc. ";
    if (!step.step.complete) note += "The step is still running: its equilibrium is predicted. ";
    if (!view_.hasMoisture) note += "No moisture settings: the moisture content is left out.";
    note_->SetLabel(wxString::FromUTF8(note));
}

}  // namespace

CalcFrame* openKinetics(wxWindow* owner, Dialogs& dialogs, ValuePtr testDocument,
                        const std::string& name) {
    app::KineticsInput input = app::kineticsInput(std::move(testDocument), std::nullopt);
    auto* frame = new KineticsFrame(owner, dialogs, name, std::move(input));
    frame->Show();
    return frame;
}

}  // namespace hyx::gui

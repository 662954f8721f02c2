// The isotherm model viewer: one isotherm file's points with up to three of its stored models
// drawn over them, and each chosen model's coefficients and statistics.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/settings.h>
#include <wx/statbox.h>

#include <array>

#include "app/calc_form.h"
#include "app/model_viewer.h"
#include "calc_chart.h"
#include "calc_frame.h"
#include "isotherm_view_windows.h"
#include "list_input.h"

namespace hyx::gui {

namespace {

class ViewIsothermModelsFrame : public CalcFrame {
public:
    ViewIsothermModelsFrame(wxWindow* owner, Dialogs& dialogs, app::ModelViewerData data);
    void redraw();

private:
    app::ModelViewerData data_;
    std::array<wxChoice*, 3> choices_{};
    std::array<wxTextCtrl*, 3> panes_{};
    CalcChart* chart_ = nullptr;
};

ViewIsothermModelsFrame::ViewIsothermModelsFrame(wxWindow* owner, Dialogs& dialogs,
                                                 app::ModelViewerData data)
    : CalcFrame(owner, dialogs, app::kModelViewerTitle, app::kModelViewerTitle, app::CalcLog(),
                true),
      data_(std::move(data)) {
    wxPanel* p = panel();
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    p->GetSizer()->Add(columns, 1, wxEXPAND);
    auto* left = new wxBoxSizer(wxVERTICAL);
    columns->Add(left, 3, wxEXPAND | wxALL, 4);
    chart_ = new CalcChart(p, "", wxSize(420, 320), "Chart");
    chart_->setLabel(app::modelPointLabel);
    left->Add(new ChartNavigation(p, dialogs, {chart_}), 0);
    left->Add(chart_, 1, wxEXPAND);

    auto* right = new wxBoxSizer(wxVERTICAL);
    columns->Add(right, 2, wxEXPAND);
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, p, "Please select three models to show: ");
    right->Add(box, 1, wxEXPAND | wxALL, 4);
    for (std::size_t i = 0; i < 3; ++i) {
        auto* col = new wxBoxSizer(wxVERTICAL);
        auto* c = new wxChoice(p, wxID_ANY);
        for (const auto& m : app::modelChoices()) c->Append(wxString::FromUTF8(m));
        c->SetSelection(0);
        c->SetName(wxString::Format("Model %d", int(i + 1)));
        c->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { redraw(); });
        auto* pane = new wxTextCtrl(p, wxID_ANY, "", wxDefaultPosition, wxSize(170, 260),
                                    wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
        pane->SetMinSize(wxSize(120, 200));
        pane->SetName(wxString::Format("Model %d text", int(i + 1)));
        pane->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
        col->Add(c, 0, wxEXPAND | wxALL, 3);
        col->Add(pane, 1, wxEXPAND | wxALL, 3);
        box->Add(col, 1, wxEXPAND);
        choices_[i] = c;
        panes_[i] = pane;
    }
    auto* cancel = new wxButton(p, wxID_CANCEL, "Cancel");
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); });
    right->Add(cancel, 0, wxALIGN_RIGHT | wxALL, 6);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(p, 1, wxEXPAND);
    SetSizerAndFit(top);
    sizeToDisplay(3.0 / 4, 7.0 / 10);
}

void ViewIsothermModelsFrame::redraw() {
    std::array<std::string, 3> chosen;
    for (std::size_t i = 0; i < 3; ++i) chosen[i] = choices_[i]->GetStringSelection().utf8_string();
    const auto texts = app::paneTexts(data_, chosen);
    for (std::size_t i = 0; i < 3; ++i) show(panes_[i], texts[i]);
    chart_->show(app::modelViewerChart(data_, chosen), app::modelViewerXRange(data_));
}

// "Select file to model": the isotherm file, judged on OK; empty when cancelled.
std::string askModelFile(wxWindow* owner, Dialogs& dialogs, const std::string& start) {
    wxDialog dlg(owner, wxID_ANY, "Select file to model");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* box =
        new wxStaticBoxSizer(wxHORIZONTAL, &dlg, "Please select an isotherm file to model:");
    auto* field = new wxTextCtrl(&dlg, wxID_ANY, wxString::FromUTF8(start), wxDefaultPosition,
                                 wxSize(300, -1));
    field->SetName("Isotherm File");
    auto* browse = new wxButton(&dlg, wxID_ANY, "Browse");
    browse->Bind(wxEVT_BUTTON,
                 [&](wxCommandEvent&) { CalcFrame::show(field, askIsothermFile(dialogs)); });
    box->Add(field, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    box->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    column->Add(box, 0, wxEXPAND | wxALL, 6);
    column->Add(dlg.CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    dlg.SetSizerAndFit(column);
    // The field is judged on OK; the dialog stays open while it is refused.
    auto failure = [&] { return app::modelFileFailure({{"iso", CalcFrame::value(field)}}); };
    dlg.Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        if (e.GetId() != wxID_OK) return e.Skip();
        if (const auto refused = failure()) {
            dialogs.showerror(app::Words::text("ERR"), refused->message);
            field->SetBackgroundColour(wxColour("pink"));
            field->SetFocus();
            field->Refresh();
            return;
        }
        e.Skip();
    });
    while (dlg.ShowModal() == wxID_OK) {
        const auto refused = failure();
        if (!refused) return CalcFrame::value(field);
        dialogs.showerror(app::Words::text("ERR"), refused->message);
    }
    return {};
}

}  // namespace

CalcFrame* openModelViewerFor(wxWindow* owner, Dialogs& dialogs, const std::string& path) {
    app::ModelViewerData data = app::viewIsothermModels(path);
    auto* f = new ViewIsothermModelsFrame(owner, dialogs, data);
    f->Show();
    for (const auto& m : data.messages) dialogs.showerror(app::Words::text("ERR"), m);
    f->redraw();
    return f;
}

CalcFrame* openModelViewer(wxWindow* owner, Dialogs& dialogs, const std::string& isoPath) {
    const std::string path = askModelFile(owner, dialogs, isoPath);
    if (path.empty()) return nullptr;
    return openModelViewerFor(owner, dialogs, path);
}

}  // namespace hyx::gui

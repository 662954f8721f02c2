#include "wx_dialogs.h"

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/stage_editor.h"
#include "button_dialog.h"
#include "model/value.h"
#include "test_wizard_window.h"

namespace hyx::gui {

namespace {

int box(wxWindow* parent, const std::string& title, const std::string& message, long style) {
    wxMessageDialog dlg(parent, wxs(message), wxs(title), style | wxCENTRE);
    return dlg.ShowModal();
}

long iconStyle(app::Icon icon) {
    switch (icon) {
        case app::Icon::Warning:
            return wxICON_WARNING;
        case app::Icon::Error:
            return wxICON_ERROR;
        case app::Icon::Question:
            return wxICON_QUESTION;
        default:
            return wxICON_INFORMATION;
    }
}

// The Configure form: moisture-content basis, dry weight or initial moisture content, and
// the reference of the percent weight change.
class ConfigureDialog : public wxDialog {
public:
    ConfigureDialog(wxWindow* parent, const ConfigureChoice& start)
        : wxDialog(parent, wxID_ANY, "Configure") {
        auto* top = new wxBoxSizer(wxVERTICAL);

        auto* mc = new wxStaticBoxSizer(wxVERTICAL, this, "Moisture Content");
        basis_ = new wxChoice(mc->GetStaticBox(), wxID_ANY);
        basis_->Append("Dry Basis");
        basis_->Append("Wet Basis");
        basis_->SetStringSelection(wxs(start.basis));
        if (basis_->GetSelection() == wxNOT_FOUND) basis_->SetSelection(1);
        mc->Add(basis_, 0, wxALL | wxEXPAND, 4);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        kind_ = new wxChoice(mc->GetStaticBox(), wxID_ANY);
        kind_->Append("Dry Weight");
        kind_->Append("Initial Moisture Content");
        kind_->SetSelection(start.dryWeightChosen ? 0 : 1);
        moisture_ = new wxTextCtrl(mc->GetStaticBox(), wxID_ANY, wxs(start.moistureText));
        moisture_->SetMaxLength(10);
        row->Add(kind_, 1, wxRIGHT, 4);
        row->Add(moisture_, 0);
        mc->Add(row, 0, wxALL | wxEXPAND, 4);
        top->Add(mc, 0, wxALL | wxEXPAND, 8);

        auto* ref = new wxStaticBoxSizer(wxHORIZONTAL, this, "% Weight Change Reference");
        refType_ = new wxChoice(ref->GetStaticBox(), wxID_ANY);
        for (const char* t :
             {"Initial Weight", "Minimum Weight", "Beginning Stage Weight", "Custom"})
            refType_->Append(t);
        refType_->SetStringSelection(wxs(start.refWeightType));
        if (refType_->GetSelection() == wxNOT_FOUND) refType_->SetSelection(0);
        refValue_ = new wxTextCtrl(ref->GetStaticBox(), wxID_ANY, wxs(start.refWeightText));
        refValue_->SetMaxLength(10);
        ref->Add(refType_, 1, wxALL, 4);
        ref->Add(refValue_, 0, wxALL, 4);
        top->Add(ref, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);

        top->Add(new wxStaticLine(this), 0, wxALL | wxEXPAND, 8);
        top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
        SetSizerAndFit(top);
        CentreOnParent();

        refType_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { syncCustom(); });
        syncCustom();
        Bind(wxEVT_BUTTON, &ConfigureDialog::onOk, this, wxID_OK);
    }

    ConfigureChoice choice() const {
        ConfigureChoice c;
        c.basis = str(basis_->GetStringSelection());
        c.dryWeightChosen = kind_->GetSelection() == 0;
        c.moistureText = str(moisture_->GetValue().Strip(wxString::both));
        c.refWeightType = str(refType_->GetStringSelection());
        c.refWeightText = str(refValue_->GetValue().Strip(wxString::both));
        return c;
    }

private:
    void syncCustom() { refValue_->Enable(refType_->GetStringSelection() == "Custom"); }

    void onOk(wxCommandEvent& e) {
        std::string problem = validateConfigureChoice(choice());
        if (!problem.empty()) {
            wxMessageDialog(this, wxs(problem), "Error", wxOK | wxICON_ERROR | wxCENTRE)
                .ShowModal();
            return;  // the form stays open
        }
        e.Skip();
    }

    wxChoice *basis_, *kind_, *refType_;
    wxTextCtrl *moisture_, *refValue_;
};

}  // namespace

void WxDialogs::showinfo(const std::string& t, const std::string& m) {
    box(parent, t, m, wxOK | wxICON_INFORMATION);
}
void WxDialogs::showwarning(const std::string& t, const std::string& m) {
    box(parent, t, m, wxOK | wxICON_WARNING);
}
void WxDialogs::showerror(const std::string& t, const std::string& m) {
    box(parent, t, m, wxOK | wxICON_ERROR);
}
bool WxDialogs::askyesno(const std::string& t, const std::string& m, app::Icon icon) {
    return box(parent, t, m, wxYES_NO | iconStyle(icon)) == wxID_YES;
}
bool WxDialogs::askyesnoDefaultNo(const std::string& t, const std::string& m, app::Icon icon) {
    return box(parent, t, m, wxYES_NO | wxNO_DEFAULT | iconStyle(icon)) == wxID_YES;
}
std::optional<bool> WxDialogs::askyesnocancel(const std::string& t, const std::string& m) {
    int r = box(parent, t, m, wxYES_NO | wxCANCEL | wxICON_INFORMATION);
    if (r == wxID_YES) return true;
    if (r == wxID_NO) return false;
    return std::nullopt;
}

std::string WxDialogs::askopenfilename(const std::string& initDir, const app::FileTypes& types,
                                       const std::string& prompt) {
    wxFileDialog dlg(parent, wxs(prompt), wxs(initDir), "", wxs(app::filterText(types)),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dlg.ShowModal() == wxID_OK ? str(dlg.GetPath()) : std::string();
}

std::string WxDialogs::asksavefilename(const std::string& initDir, const app::FileTypes& types,
                                       const std::string& prompt, const std::string& defaultFile,
                                       bool askOverwrite) {
    wxFileDialog dlg(parent, wxs(prompt), wxs(initDir), wxs(defaultFile),
                     wxs(app::filterText(types)),
                     wxFD_SAVE | (askOverwrite ? wxFD_OVERWRITE_PROMPT : 0));
    return dlg.ShowModal() == wxID_OK ? str(dlg.GetPath()) : std::string();
}

WxDialogs::SaveChoice WxDialogs::asksavefilenameAndFilter(const std::string& initDir,
                                                          const app::FileTypes& types,
                                                          const std::string& prompt,
                                                          const std::string& defaultFile,
                                                          bool askOverwrite) {
    wxFileDialog dlg(parent, wxs(prompt), wxs(initDir), wxs(defaultFile),
                     wxs(app::filterText(types)),
                     wxFD_SAVE | (askOverwrite ? wxFD_OVERWRITE_PROMPT : 0));
    if (dlg.ShowModal() != wxID_OK) return {};
    return {str(dlg.GetPath()), dlg.GetFilterIndex()};
}

std::optional<std::string> WxDialogs::promptString(const std::string& title,
                                                   const std::string& prompt,
                                                   const std::string& defaultText, int maxLength) {
    auto answer = PromptString(wxs(title), wxs(prompt), wxs(defaultText), maxLength, parent);
    if (!answer) return std::nullopt;
    return str(*answer);
}

namespace {
// A choice dialog's list tall enough for every entry (within most of the display), so none is
// half hidden behind the list's edge.
void showAllChoices(wxDialog& dlg) {
    wxListBox* w = nullptr;
    for (wxWindow* child : dlg.GetChildren())
        if ((w = dynamic_cast<wxListBox*>(child))) break;
    if (!w) return;
    const int rows = static_cast<int>(w->GetCount());
    const int rowHeight = w->GetCharHeight() + dlg.FromDIP(12);
    const int limit = wxDisplay(&dlg).GetClientArea().height * 3 / 5;
    const int height = std::min(limit, (rows + 1) * rowHeight);
    w->SetMinSize(wxSize(std::max(w->GetBestSize().x, dlg.FromDIP(260)), height));
    dlg.Fit();
    dlg.CentreOnParent();
}
}  // namespace

std::optional<int> WxDialogs::singleChoice(const std::string& title, const std::string& text,
                                           const std::vector<std::string>& choices, int selection) {
    wxArrayString items;
    for (const auto& c : choices) items.Add(wxs(c));
    wxSingleChoiceDialog dlg(parent, wxs(text), wxs(title), items);
    dlg.SetSelection(selection);
    showAllChoices(dlg);
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    return dlg.GetSelection();
}

std::optional<std::vector<int>> WxDialogs::multiChoice(const std::string& title,
                                                       const std::string& text,
                                                       const std::vector<std::string>& choices,
                                                       const std::vector<int>& selections) {
    wxArrayString items;
    for (const auto& c : choices) items.Add(wxs(c));
    wxMultiChoiceDialog dlg(parent, wxs(text), wxs(title), items);
    showAllChoices(dlg);
    wxArrayInt sel;
    for (int i : selections) sel.Add(i);
    dlg.SetSelections(sel);
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    std::vector<int> out;
    for (int i : dlg.GetSelections()) out.push_back(i);
    return out;
}

std::optional<ConfigureChoice> WxDialogs::configure(const ConfigureChoice& start) {
    ConfigureDialog dlg(parent, start);
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    return dlg.choice();
}

// The stage editor's own form, read-only.
void WxDialogs::showStageInformation(const app::StageViewData& data) {
    app::StageEditor view(*this, true);
    static const Value::List none;
    view.fill(data.name, data.basis, data.initialMC,
              data.stages && data.stages->isSequence() ? data.stages->items() : none);
    WxWizardWindows(parent).ViewStagesDialog(view);
}

}  // namespace hyx::gui

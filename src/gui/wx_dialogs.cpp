#include "wx_dialogs.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/failure_text.h"
#include "app/stage_editor.h"
#include "button_dialog.h"
#include "model/value.h"
#include "support/log.h"
#include "test_wizard_window.h"
#include "window_placement.h"

namespace hyx::gui {

namespace {

// The program's message box: icon, message and buttons laid out by sizers, at least as wide as
// its title (a native GTK box is only as wide as its text, so the window manager cuts a longer
// title) and centred on its parent, wholly on the display. To whoever watches modal dialogs it is
// a wxMessageDialog with the usual message and style; underneath it is an ordinary dialog with
// its own controls, so the base class's native box is never made.
class MessageBox : public wxMessageDialog {
public:
    MessageBox(wxWindow* parent, const wxString& message, const wxString& title, long style)
        : wxMessageDialog(parent, message, title, style) {
        // The window it was asked for, also while that window is still being mapped (a box
        // raised while the program starts); the base class would take another top window then.
        if (parent) SetParent(wxGetTopLevelParent(parent));
        wxDialog::Create(GetParent(), wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_DIALOG_STYLE);
        build();
    }

    int ShowModal() override { return wxDialog::ShowModal(); }
    bool Show(bool show = true) override { return wxDialog::Show(show); }

protected:
    // The native box ignores sizes and moves; this one is a real window.
    void DoSetSize(int x, int y, int width, int height, int flags) override {
        wxDialog::DoSetSize(x, y, width, height, flags);
    }
    void DoMoveWindow(int x, int y, int width, int height) override {
        wxDialog::DoMoveWindow(x, y, width, height);
    }

private:
    void build() {
        const long style = GetMessageDialogStyle();
        auto* body = new wxBoxSizer(wxHORIZONTAL);
        if (const wxArtID art = artFor(GetEffectiveIcon()); !art.empty())
            body->Add(new wxStaticBitmap(this, wxID_ANY,
                                         wxArtProvider::GetBitmapBundle(art, wxART_MESSAGE_BOX)),
                      0, wxRIGHT | wxALIGN_TOP, FromDIP(12));
        auto* text = new wxStaticText(this, wxID_ANY, GetFullMessage());
        text->Wrap(FromDIP(440));
        // The lines' own extent: a label asked before it is realized (a box raised while the
        // program starts) can report the height of a single line.
        {
            wxClientDC dc(text);
            dc.SetFont(text->GetFont());
            const wxSize lines = dc.GetMultiLineTextExtent(text->GetLabel());
            text->SetMinSize(wxSize(std::max(lines.x, text->GetBestSize().x),
                                    std::max(lines.y, text->GetBestSize().y)));
        }
        body->Add(text, 1, wxALIGN_CENTRE_VERTICAL);

        auto* buttons = new wxStdDialogButtonSizer;
        const bool yesNo = (style & wxYES_NO) != 0;
        for (wxWindowID id : {wxID_YES, wxID_NO, wxID_OK, wxID_CANCEL}) {
            const bool wanted = id == wxID_YES || id == wxID_NO ? yesNo
                                : id == wxID_OK                 ? !yesNo
                                                                : (style & wxCANCEL) != 0;
            if (!wanted) continue;
            auto* button = new wxButton(this, id);
            buttons->AddButton(button);
            button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { EndModal(id); });
        }
        buttons->Realize();
        // Escape answers Cancel where there is one, else No (a question), else OK (a notice).
        SetEscapeId((style & wxCANCEL) ? wxID_CANCEL : yesNo ? wxID_NO : wxID_OK);
        // Return answers the default button: No for an irreversible command, else Yes or OK.
        const wxWindowID defaultId = (style & wxCANCEL_DEFAULT) ? wxID_CANCEL
                                     : !yesNo                   ? wxID_OK
                                     : (style & wxNO_DEFAULT)   ? wxID_NO
                                                                : wxID_YES;
        if (auto* button = dynamic_cast<wxButton*>(FindWindow(defaultId))) {
            button->SetDefault();
            button->SetFocus();
        }

        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(body, 1, wxALL | wxEXPAND, FromDIP(12));
        top->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, FromDIP(12));
        SetSizer(top);
        const int area = wxDisplay(GetParent() ? GetParent() : this).GetClientArea().width;
        top->SetMinSize(wxSize(std::min(titleBarWidth(this), area * 9 / 10), -1));
        Fit();
        placeOverParent(this, GetParent());
        // While the program starts, the parent may have no place yet and the window manager's
        // frame size is still a guess: once the box is up, it is fitted and placed again.
        Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
            e.Skip();
            if (!e.IsShown()) return;
            CallAfter([this] {
                Fit();
                placeOverParent(this, GetParent());
            });
        });
    }

    static wxArtID artFor(long icon) {
        switch (icon) {
            case wxICON_ERROR:
                return wxART_ERROR;
            case wxICON_WARNING:
                return wxART_WARNING;
            case wxICON_QUESTION:
                return wxART_QUESTION;
            case wxICON_INFORMATION:
                return wxART_INFORMATION;
            default:
                return {};
        }
    }
};

}  // namespace

int messageBox(wxWindow* parent, const std::string& title, const std::string& message, long style) {
    MessageBox dlg(parent, wxs(message), wxs(title), style);
    return dlg.ShowModal();
}

namespace {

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
            messageBox(this, "Error", problem, wxOK | wxICON_ERROR);
            return;  // the form stays open
        }
        e.Skip();
    }

    wxChoice *basis_, *kind_, *refType_;
    wxTextCtrl *moisture_, *refValue_;
};

}  // namespace

void WxDialogs::showinfo(const std::string& t, const std::string& m) {
    messageBox(parent, t, m, wxOK | wxICON_INFORMATION);
}
namespace {
// A failure's text as a box shows it (app::userFailureText); the technical text, when it was
// replaced, goes to the run log.
std::string shownFailure(const std::string& title, const std::string& message) {
    std::string shown = app::userFailureText(message);
    if (shown != message) logPrint("\"" + title + "\" shows a user's sentence for: " + message);
    return shown;
}
}  // namespace

void WxDialogs::showwarning(const std::string& t, const std::string& m) {
    messageBox(parent, t, shownFailure(t, m), wxOK | wxICON_WARNING);
}
void WxDialogs::showerror(const std::string& t, const std::string& m) {
    messageBox(parent, t, shownFailure(t, m), wxOK | wxICON_ERROR);
}
bool WxDialogs::askyesno(const std::string& t, const std::string& m, app::Icon icon) {
    return messageBox(parent, t, m, wxYES_NO | iconStyle(icon)) == wxID_YES;
}
bool WxDialogs::askyesnoDefaultNo(const std::string& t, const std::string& m, app::Icon icon) {
    return messageBox(parent, t, m, wxYES_NO | wxNO_DEFAULT | iconStyle(icon)) == wxID_YES;
}
std::optional<bool> WxDialogs::askyesnocancel(const std::string& t, const std::string& m) {
    int r = messageBox(parent, t, m, wxYES_NO | wxCANCEL | wxICON_INFORMATION);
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
    widenForTitle(&dlg);
    placeOverParent(&dlg, dlg.GetParent());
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

#include "button_dialog.h"

#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

#include "window_placement.h"

namespace hyx::gui {

ButtonDialogBase::ButtonDialogBase(wxWindow* parent, const wxString& title, long extraStyle,
                                   wxWindowID id, const wxSize& size, const wxPoint& position,
                                   long style) {
    Create(parent, id, title, position, size, style | extraStyle);
}

void ButtonDialogBase::addStandardButtons(wxSizer* sizer) {
    sizer->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    auto* row = new wxStdDialogButtonSizer;
    okbtn = new wxButton(this, wxID_OK, "OK");
    cancelbtn = new wxButton(this, wxID_CANCEL, "Cancel");
    if (makeOkDefault()) okbtn->SetDefault();
    row->AddButton(okbtn);
    row->AddButton(cancelbtn);
    row->Realize();
    sizer->Add(row, 0, wxEXPAND | wxALL, 8);
}

bool ButtonDialogBase::showForm() {
    if (!built_) {
        OnInit();
        built_ = true;
    }
    widenForTitle(this);
    placeOverParent(this, GetParent());
    return ShowModal() == wxID_OK;
}

PromptStringDialog::PromptStringDialog(wxWindow* master, const wxString& title,
                                       const wxString& prompt, const wxString& defaultText,
                                       int maxLength, const wxSize& tcsize, bool multiline)
    : ButtonDialog(master, defaultText, title),
      prompt_(prompt),
      maxLength_(maxLength),
      tcsize_(tcsize),
      multiline_(multiline) {}

void PromptStringDialog::OnInit() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (!prompt_.empty()) {
        row->Add(new wxStaticText(this, wxID_ANY, prompt_), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 6);
    }
    wxSize size = tcsize_;
    if (size == wxDefaultSize)
        size = FromDIP(wxSize(multiline_ ? 300 : 200, multiline_ ? 120 : -1));
    field_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, size,
                            multiline_ ? wxTE_MULTILINE : 0);
    wxString start = defaults.value_or(wxString());
    if (maxLength_ > 0) start.Truncate(maxLength_);
    field_->ChangeValue(start);
    accepted_ = start;
    if (maxLength_ > 0) {
        // The toolkit limits only single-line fields; a multi-line one refuses a change that
        // would make it too long by going back to the text it had.
        if (multiline_) {
            // (after the toolkit has finished the change that made it too long)
            field_->Bind(wxEVT_TEXT,
                         [this](wxCommandEvent&) { CallAfter([this] { refuseOverlong(); }); });
        } else {
            field_->SetMaxLength(maxLength_);
        }
    }
    row->Add(field_, 1, wxEXPAND);
    top->Add(row, 1, wxEXPAND | wxALL, 8);
    addStandardButtons(top);
    SetSizerAndFit(top);
    field_->SetFocus();
}

wxString PromptStringDialog::GetValue() {
    wxString text = field_->GetValue();
    if (maxLength_ > 0) text.Truncate(maxLength_);
    return text;
}

void PromptStringDialog::refuseOverlong() {
    const wxString text = field_->GetValue();
    if (static_cast<int>(text.length()) <= maxLength_) {
        accepted_ = text;
        return;
    }
    const long at = field_->GetInsertionPoint();
    field_->ChangeValue(accepted_);
    field_->SetInsertionPoint(std::min<long>(at, static_cast<long>(accepted_.length())));
    wxBell();
}

std::optional<wxString> PromptString(const wxString& title, const wxString& prompt,
                                     const wxString& defaultText, int maxLength, wxWindow* master,
                                     const wxSize& tcsize, bool multiline) {
    PromptStringDialog dlg(master, title, prompt, defaultText, maxLength, tcsize, multiline);
    return dlg.run();
}

}  // namespace hyx::gui

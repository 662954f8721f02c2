/*
 * Asks the user for feedback to send and offers a download page, using modal dialogs.
 * WxOnlineForms makes each dialog on the stack for one question and returns the answer as plain
 * data; it sends nothing and opens no page itself. FeedbackDialog starts from a draft, builds its
 * fields in OnInit and gives them back as a new draft through GetValue.
 */
#include "online_dialogs.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "wx_dialogs.h"

namespace hyx::gui {

// Stores the address for OnInit, which therefore has to run after construction.
FeedbackDialog::FeedbackDialog(wxWindow* parent, const app::FeedbackDraft& start,
                               const std::string& to)
    : ButtonDialog(parent, start, kTitle, 0, wxID_ANY, wxDefaultSize, wxDefaultPosition,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      to_(to) {}

// Focus goes to the message when only the subject is prefilled, otherwise to the subject.
void FeedbackDialog::OnInit() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    const wxString where =
        to_.empty() ? wxString(
                          "No support address is set: the message will be saved in the "
                          "data folder, to send yourself.")
                    : wxString("To: ") + wxs(to_) +
                          " (your mail program opens with the message to check and send)";
    auto* toLine = new wxStaticText(this, wxID_ANY, where);
    toLine->Wrap(FromDIP(460));
    top->Add(toLine, 0, wxALL, 8);
    auto* grid = new wxFlexGridSizer(2, FromDIP(6), FromDIP(6));
    grid->AddGrowableCol(1);
    // Rows count from 0, so the message row takes the extra height.
    grid->AddGrowableRow(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Subject:"), 0, wxALIGN_CENTER_VERTICAL);
    subject = new wxTextCtrl(this, wxID_ANY, wxs(defaults->subject));
    grid->Add(subject, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Message:"), 0, wxALIGN_TOP);
    message = new wxTextCtrl(this, wxID_ANY, wxs(defaults->message), wxDefaultPosition,
                             FromDIP(wxSize(420, 200)), wxTE_MULTILINE);
    grid->Add(message, 1, wxEXPAND);
    top->Add(grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    attach = new wxCheckBox(this, wxID_ANY, "Attach the run log and system details");
    attach->SetValue(defaults->attachDetails);
    top->Add(attach, 0, wxALL, 8);
    addStandardButtons(top);
    // Relabelled before the fit below, so the button's new width is counted.
    okbtn->SetLabel("Send");
    SetSizerAndFit(top);
    (defaults->message.empty() && !defaults->subject.empty() ? message : subject)->SetFocus();
}

// Reads the widgets, so OnInit must have run first.
app::FeedbackDraft FeedbackDialog::GetValue() {
    return {str(subject->GetValue()), str(message->GetValue()), attach->GetValue()};
}

std::optional<app::FeedbackDraft> WxOnlineForms::feedbackForm(const app::FeedbackDraft& start,
                                                              const std::string& to) {
    FeedbackDialog dialog(parent, start, to);
    return dialog.run();
}

// True only when the user picks the download page; without a page there is just an OK box and the
// answer is false.
bool WxOnlineForms::offerDownload(const std::string& title, const std::string& text, bool hasPage) {
    if (!hasPage) {
        wxMessageDialog box(parent, wxs(text), wxs(title), wxOK | wxICON_INFORMATION | wxCENTRE);
        box.ShowModal();
        return false;
    }
    wxMessageDialog box(parent, wxs(text), wxs(title), wxYES_NO | wxICON_INFORMATION | wxCENTRE);
    box.SetYesNoLabels("Open Download Page", "Close");
    return box.ShowModal() == wxID_YES;
}

}  // namespace hyx::gui

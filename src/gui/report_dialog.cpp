#include "report_dialog.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "wx_dialogs.h"

namespace hyx::gui {

void showReport(wxWindow* parent, const std::string& title, const std::string& text) {
    wxDialog dlg(parent, wxID_ANY, wxs(title), wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    auto* body = new wxTextCtrl(&dlg, wxID_ANY, wxs(text), wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxHSCROLL);
    body->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));
    // As large as the text, within most of the display; the rest scrolls.
    int width = 0, lines = 0;
    const wxString all = wxs(text);
    for (const wxString& line : wxSplit(all, '\n', '\0')) {
        width = std::max(width, body->GetTextExtent(line.IsEmpty() ? wxString(" ") : line).x);
        ++lines;
    }
    const int lineHeight = body->GetCharHeight();
    const wxRect screen = wxDisplay(parent ? parent : &dlg).GetClientArea();
    body->SetMinSize(
        wxSize(std::clamp(width + dlg.FromDIP(40), dlg.FromDIP(360), screen.width * 4 / 5),
               std::clamp((lines + 1) * lineHeight + dlg.FromDIP(16), dlg.FromDIP(120),
                          screen.height * 3 / 5)));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(body, 1, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* copy = new wxButton(&dlg, wxID_COPY, "Copy");
    auto* close = new wxButton(&dlg, wxID_CLOSE, "Close");
    close->SetDefault();
    buttons->Add(copy, 0, wxRIGHT, 8);
    buttons->Add(close);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dlg.SetSizerAndFit(top);
    dlg.SetEscapeId(wxID_CLOSE);
    copy->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        if (wxTheClipboard->Open()) {
            wxTheClipboard->SetData(new wxTextDataObject(all));
            wxTheClipboard->Close();
        }
    });
    close->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { dlg.EndModal(wxID_CLOSE); });
    dlg.CentreOnParent();
    close->SetFocus();
    dlg.ShowModal();
}

}  // namespace hyx::gui

#include "device_dialogs.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>

#include "support/log.h"
#include "wx_dialogs.h"

namespace hyx::gui {

HYXInfoGUI::HYXInfoGUI(wxWindow* parent, const app::DeviceInfoRows& rows,
                       std::function<std::string()> updateTimeCallback)
    : wxDialog(parent, wxID_ANY, "HYX Information"),
      updateTimeCallback_(std::move(updateTimeCallback)) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(
                 this, wxID_ANY,
                 wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX, wxSize(32, 32))),
             0, wxALL, 10);
    auto* grid = new wxFlexGridSizer(2, 6, 10);
    wxFont bold = GetFont().Bold();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Labels and values take the width of their text (a date with its AM/PM, a count
        // with its unit); the column widths are only a floor.
        auto* label = new wxStaticText(this, wxID_ANY, wxs(rows[i].first));
        label->SetFont(bold);
        auto* value = new wxStaticText(this, wxID_ANY, wxs(rows[i].second));
        value->SetMinSize(wxSize(std::max(value->GetBestSize().x, FromDIP(120)), -1));
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
        grid->Add(value, 0, wxALIGN_CENTER_VERTICAL);
        if (i + 1 == rows.size()) timeText_ = value;
    }
    top->Add(grid, 1, wxALL | wxEXPAND, 10);
    outer->Add(top, 1, wxEXPAND);
    outer->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* close = new wxButton(this, wxID_CANCEL, "Close");
    auto* update = new wxButton(this, wxID_ANY, "Update Time");
    buttons->Add(close, 0, wxALL, 5);
    buttons->Add(update, 0, wxALL, 5);
    outer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    update->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { updateTime(); });
    SetEscapeId(wxID_CANCEL);
    SetSizerAndFit(outer);
    CentreOnParent();
}

void HYXInfoGUI::updateTime() {
    try {
        std::string now = updateTimeCallback_();
        timeText_->SetLabel(wxs(now));
        timeText_->SetMinSize(wxSize(std::max(timeText_->GetBestSize().x, FromDIP(120)), -1));
        Fit();
        Layout();
    } catch (const std::exception& e) {
        logFailure("Update Time", e);
        messageBox(this, "Set Date/Time failed", e.what(), wxOK | wxICON_WARNING);
    }
}

ViewScreenDialog::ViewScreenDialog(wxWindow* parent, app::DeviceScreenSource& source)
    : wxDialog(parent, wxID_ANY, "Device Screen"),
      source_(source),
      picture_(app::ScreenPicture::kWidth * kScale, app::ScreenPicture::kHeight * kScale),
      timer_(this) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    area_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, picture_.GetSize(),
                        wxWANTS_CHARS | wxBORDER_NONE);
    area_->SetMinSize(picture_.GetSize());
    area_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    sizer->Add(area_, 0, wxALL, 8);
    auto* capture = new wxButton(this, wxID_ANY, "Capture Screenshot");
    sizer->Add(capture, 0, wxALIGN_CENTER | wxBOTTOM, 8);
    SetEscapeId(wxID_CANCEL);
    SetSizerAndFit(sizer);

    area_->Bind(wxEVT_PAINT, &ViewScreenDialog::onPaint, this);
    area_->Bind(wxEVT_KEY_DOWN, &ViewScreenDialog::onKey, this);
    capture->Bind(wxEVT_BUTTON, &ViewScreenDialog::onCapture, this);
    Bind(wxEVT_TIMER, &ViewScreenDialog::onTimer, this);
    Bind(wxEVT_MOVE, &ViewScreenDialog::onMove, this);

    draw();
    timer_.StartOnce(250);
    CentreOnParent();
}

ViewScreenDialog::~ViewScreenDialog() {
    timer_.Stop();
}

void ViewScreenDialog::draw() {
    const bool fast = source_.fast();
    auto image = source_.read();
    {
        wxMemoryDC dc(picture_);
        dc.SetBackground(fast ? *wxBLACK_BRUSH : *wxWHITE_BRUSH);
        dc.Clear();
        if (image) {
            wxColour ink = fast ? *wxWHITE : *wxBLACK;
            dc.SetPen(wxPen(ink, 1));
            dc.SetBrush(wxBrush(ink));
            for (int c = 0; c < app::ScreenPicture::kWidth; ++c)
                for (int r = 0; r < app::ScreenPicture::kHeight; ++r)
                    if (image->lit(c, r)) dc.DrawRectangle(kScale * c, kScale * r, 4, 4);
        }
    }
    area_->Refresh(false);
}

void ViewScreenDialog::onPaint(wxPaintEvent&) {
    wxPaintDC dc(area_);
    dc.DrawBitmap(picture_, 0, 0);
}

void ViewScreenDialog::onTimer(wxTimerEvent&) {
    draw();
    area_->SetFocus();
    timer_.StartOnce(1000);
}

void ViewScreenDialog::onMove(wxMoveEvent& e) {
    timer_.Stop();
    timer_.StartOnce(2500);
    e.Skip();
}

void ViewScreenDialog::pressKey(int keyCode) {
    char digit = 0;
    if (keyCode >= '0' && keyCode <= '9') digit = static_cast<char>(keyCode);
    if (keyCode >= WXK_NUMPAD0 && keyCode <= WXK_NUMPAD9)
        digit = static_cast<char>('0' + (keyCode - WXK_NUMPAD0));
    if (!digit) return;
    if (source_.pressKey(digit)) draw();
}

void ViewScreenDialog::onKey(wxKeyEvent& e) {
    // The picture keeps the focus so digits reach the instrument; Escape still closes.
    if (e.GetKeyCode() == WXK_ESCAPE) {
        EndModal(wxID_CANCEL);
        return;
    }
    pressKey(e.GetKeyCode());
    e.Skip();
}

bool ViewScreenDialog::savePicture(const wxString& path) {
    return picture_.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
}

void ViewScreenDialog::onCapture(wxCommandEvent&) {
    timer_.Stop();
    wxFileDialog dlg(this, "Choose a file name to save the image as a PNG to", "", "", "*.png",
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dlg.ShowModal() == wxID_OK && !savePicture(dlg.GetPath()))
        messageBox(this, "Error", "The picture could not be written to " + str(dlg.GetPath()),
                   wxOK | wxICON_ERROR);
    timer_.StartOnce(1000);
}

}  // namespace hyx::gui

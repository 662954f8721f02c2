#include "progress_line.h"

#include <wx/sizer.h>

#include <algorithm>
#include <cmath>

namespace hyx::gui {

ProgressLine::ProgressLine(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    SetName("Progress");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    gauge_ = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(160, -1));
    text_ = new wxStaticText(this, wxID_ANY, "");
    text_->SetName("ProgressText");
    row->Add(gauge_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    row->Add(text_, 1, wxALIGN_CENTER_VERTICAL);
    SetSizer(row);
    Hide();
}

void ProgressLine::reveal() {
    if (IsShown()) return;
    Show();
    if (GetParent()) GetParent()->Layout();
}

void ProgressLine::show(const JobProgress& progress) {
    if (progress.total)
        gauge_->SetValue(static_cast<int>(std::lround(std::clamp(progress.percent, 0.0, 100.0))));
    else
        gauge_->Pulse();
    text_->SetLabel(wxString::FromUTF8(progress.text));
    reveal();
}

void ProgressLine::showBusy(const std::string& text) {
    show({0, text, std::nullopt, std::nullopt});
}

void ProgressLine::done() {
    gauge_->SetValue(0);
    text_->SetLabel("");
    if (!IsShown()) return;
    Hide();
    if (GetParent()) GetParent()->Layout();
}

}  // namespace hyx::gui

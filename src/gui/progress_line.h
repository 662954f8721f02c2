// A line that shows background work in a window: a gauge (the percentage, or pulsing when the
// work does not count) and the work's text; hidden while nothing runs.
#pragma once

#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <string>

#include "support/job.h"

namespace hyx::gui {

class ProgressLine : public wxPanel {
public:
    // Named "Progress"; its text is named "ProgressText".
    explicit ProgressLine(wxWindow* parent);
    // Shows the work as it goes; counted work fills the gauge, other work pulses it.
    void show(const JobProgress& progress);
    void showBusy(const std::string& text);
    void done();

private:
    void reveal();
    wxGauge* gauge_ = nullptr;
    wxStaticText* text_ = nullptr;
};

}  // namespace hyx::gui

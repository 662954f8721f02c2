// The instrument's device dialogs: "HYX Information" (serial number, firmware, self-test,
// stored measurements and clock, with Update Time) and the live "Device Screen" with the
// instrument's number keys and Capture Screenshot.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>

#include "app/device_views.h"

class wxStaticText;
class wxPanel;

namespace hyx::gui {

class HYXInfoGUI : public wxDialog {
public:
    // updateTimeCallback sets the instrument clock and returns it as text (may throw).
    HYXInfoGUI(wxWindow* parent, const app::DeviceInfoRows& rows,
               std::function<std::string()> updateTimeCallback);
    wxStaticText* timeText() const { return timeText_; }
    // What Update Time does: the returned time goes into the date/time row; a failure is
    // shown in a box.
    void updateTime();

private:
    std::function<std::string()> updateTimeCallback_;
    wxStaticText* timeText_ = nullptr;
};

class ViewScreenDialog : public wxDialog {
public:
    ViewScreenDialog(wxWindow* parent, app::DeviceScreenSource& source);
    ~ViewScreenDialog() override;

    // Reads the picture from the instrument and draws it.
    void draw();
    // A key press on the drawing area (digits only reach the instrument).
    void pressKey(int keyCode);
    // Writes the present picture as PNG; false when it could not be written.
    bool savePicture(const wxString& path);
    const wxBitmap& picture() const { return picture_; }
    bool timerRunning() const { return timer_.IsRunning(); }
    app::DeviceScreenSource& source() { return source_; }

    static constexpr int kScale = 3;

private:
    void onTimer(wxTimerEvent&);
    void onCapture(wxCommandEvent&);
    void onMove(wxMoveEvent&);
    void onKey(wxKeyEvent&);
    void onPaint(wxPaintEvent&);

    app::DeviceScreenSource& source_;
    wxPanel* area_ = nullptr;
    wxBitmap picture_;
    wxTimer timer_;
};

}  // namespace hyx::gui

// Shared by the calculator window tests: widgets found by name, fields filled and read,
// buttons pressed, the calculation log read back and a picture of a window saved.
#pragma once

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/calc_form.h"

namespace hyx::guitest {

template <typename T = wxTextCtrl>
T* widget(wxWindow* frame, const std::string& name) {
    auto* w = dynamic_cast<T*>(wxWindow::FindWindowByName(wxString::FromUTF8(name), frame));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void fill(wxWindow* frame, const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values)
        if (auto* t = widget(frame, name)) t->ChangeValue(wxString::FromUTF8(value));
}

inline std::string text(wxWindow* frame, const std::string& name) {
    auto* t = widget(frame, name);
    return t ? t->GetValue().utf8_string() : std::string("<missing>");
}

// Presses the button of that name as a click does.
inline void press(wxWindow* frame, const std::string& name) {
    auto* b = widget<wxButton>(frame, name);
    if (!b) return;
    wxCommandEvent e(wxEVT_BUTTON, b->GetId());
    e.SetEventObject(b);
    b->ProcessWindowEvent(e);
}

inline std::string readLog() {
    std::ifstream in(app::CalcLog::defaultPath(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The window's client area as shown, saved as a PNG file.
inline void savePicture(wxWindow* frame, const std::string& path) {
    wxSize size = frame->GetClientSize();
    wxBitmap bmp(size);
    {
        wxClientDC dc(frame);
        wxMemoryDC mem(bmp);
        mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    bmp.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

}  // namespace hyx::guitest

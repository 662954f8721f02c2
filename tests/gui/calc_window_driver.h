// Driving a calculator window as a user does: fields found by their label, radio rows and
// choices picked with their events, buttons pressed, add dialogs answered, the calculation log
// read and a picture of the window left in the build folder.
#pragma once

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <deque>
#include <fstream>
#include <map>
#include <string>

#include "app/calc_form.h"
#include "shell.h"
#include "wx_test_env.h"

namespace hyx::guitest {

template <typename T = wxTextCtrl>
T* widget(wxWindow* frame, const std::string& name) {
    auto* w = dynamic_cast<T*>(wxWindow::FindWindowByName(wxString::FromUTF8(name), frame));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Types into text fields and picks in choices, each found by name.
inline void fill(wxWindow* frame, const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
        wxWindow* w = wxWindow::FindWindowByName(wxString::FromUTF8(name), frame);
        if (auto* c = dynamic_cast<wxChoice*>(w))
            EXPECT_TRUE(c->SetStringSelection(wxString::FromUTF8(value))) << name;
        else if (auto* t = widget(frame, name))
            t->ChangeValue(wxString::FromUTF8(value));
    }
}

inline std::string text(wxWindow* frame, const std::string& name) {
    auto* t = widget(frame, name);
    return t ? t->GetValue().utf8_string() : std::string("<missing>");
}

inline std::string tip(wxWindow* frame, const std::string& name) {
    auto* t = widget<wxWindow>(frame, name);
    return t && t->GetToolTip() ? t->GetToolTipText().utf8_string() : std::string();
}

// Chooses the radio button named name (the calculators name them "<group> row <n>").
inline void choose(wxWindow* frame, const std::string& name) {
    auto* b = widget<wxRadioButton>(frame, name);
    if (!b) return;
    b->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, b->GetId());
    e.SetEventObject(b);
    b->ProcessWindowEvent(e);
}

inline void pick(wxWindow* frame, const std::string& name, const std::string& item) {
    auto* c = widget<wxChoice>(frame, name);
    ASSERT_TRUE(c && c->SetStringSelection(wxString::FromUTF8(item))) << name << ": " << item;
    wxCommandEvent e(wxEVT_CHOICE, c->GetId());
    e.SetEventObject(c);
    c->ProcessWindowEvent(e);
}

inline std::vector<std::string> items(wxWindow* frame, const std::string& name) {
    std::vector<std::string> out;
    if (auto* c = widget<wxChoice>(frame, name))
        for (const auto& s : c->GetStrings()) out.push_back(s.utf8_string());
    return out;
}

inline void press(wxWindow* frame, const std::string& name) {
    auto* b = widget<wxButton>(frame, name);
    if (!b) return;
    wxCommandEvent e(wxEVT_BUTTON, b->GetId());
    e.SetEventObject(b);
    b->ProcessWindowEvent(e);
}

// Everything the calculators have logged so far in this test program.
inline std::string readLog() {
    std::ifstream in(app::CalcLog::defaultPath(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The log written while f runs.
template <typename F>
std::string logged(F&& f) {
    const std::size_t before = readLog().size();
    f();
    return readLog().substr(before);
}

// gui-calc-<name>.png in the build folder: the window's contents once it has painted.
inline void screenshot(wxWindow* frame, const std::string& name) {
    EXPECT_TRUE(
        saveWindowPicture(frame, std::string(HYX_BINARY_DIR) + "/gui-calc-" + name + ".png"));
}

// Answers each modal dialog with the next set of field values and OK (a dialog that stays open
// gets the next answer); Cancel when none is left.
class FillDialogs : public wxModalDialogHook {
public:
    std::deque<std::map<std::string, std::string>> answers;
    std::vector<std::map<std::string, std::string>> seen;  // field values each dialog opened with

protected:
    int Enter(wxDialog* dialog) override {
        std::map<std::string, std::string> start;
        for (wxWindow* w : dialog->GetChildren())
            if (auto* t = dynamic_cast<wxTextCtrl*>(w))
                start[t->GetName().utf8_string()] = t->GetValue().utf8_string();
        seen.push_back(start);
        if (answers.empty()) return wxID_CANCEL;
        fill(dialog, answers.front());
        answers.pop_front();
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace hyx::guitest

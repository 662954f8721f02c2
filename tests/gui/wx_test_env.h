// Shared by the desktop tests: a wx application in a private data folder, and a way to let
// pending events run.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell.h"
#include "temp_dir.h"

namespace hyx::guitest {

class WxEnvironment : public ::testing::Environment {
public:
    explicit WxEnvironment(std::string name) : name_(std::move(name)) {}
    void SetUp() override {
        dataDir_ = std::make_unique<hyx::testsupport::TempDir>("hyx-" + name_);
        dataHome = dataDir_->path();
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        static int argc = 1;
        static char* argv[] = {name_.data(), nullptr};
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
    }
    void TearDown() override {
        wxEntryCleanup();
        dataDir_.reset();
    }
    std::unique_ptr<hyx::testsupport::TempDir> dataDir_;
    std::filesystem::path dataHome;

private:
    std::string name_;
};

// The program sends standard output and error to its run log when it starts; this keeps the
// test's own output visible by restoring both afterwards (at the latest when it goes).
class KeepStandardStreams {
public:
    KeepStandardStreams() : out_(::dup(1)), err_(::dup(2)) {}
    ~KeepStandardStreams() { restore(); }
    void restore() {
        if (out_ < 0) return;
        ::dup2(out_, 1);
        ::dup2(err_, 2);
        ::close(out_);
        ::close(err_);
        out_ = err_ = -1;
    }
    KeepStandardStreams(const KeepStandardStreams&) = delete;
    KeepStandardStreams& operator=(const KeepStandardStreams&) = delete;

private:
    int out_, err_;
};

// The save dialog, answered with PATH (a name without extension) after checking that its
// filters offer FILTER and choosing the filter at FILTERINDEX (-1 keeps the default). GTK's
// chooser takes the folder over asynchronously, so the events run until it reports the path.
class SaveAsAnswer : public wxExpectModalBase<wxFileDialog> {
public:
    SaveAsAnswer(std::string path, std::string filter, int filterIndex = -1)
        : path_(std::move(path)), filter_(std::move(filter)), filterIndex_(filterIndex) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        EXPECT_NE(dlg->GetWildcard().Find(wxString::FromUTF8(filter_)), wxNOT_FOUND);
        if (filterIndex_ >= 0) dlg->SetFilterIndex(filterIndex_);
        dlg->SetPath(wxString::FromUTF8(path_));
        for (int i = 0; i < 100 && dlg->GetPath().empty(); ++i) {
            wxEventLoop loop;
            wxTimer timer;
            timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
            timer.StartOnce(20);
            loop.Run();
        }
        return wxID_OK;
    }

private:
    std::string path_;
    std::string filter_;
    int filterIndex_;
};

// A message box, answered with OK; its title and text are kept for the test.
class SeenBox : public wxExpectModalBase<wxMessageDialog> {
public:
    SeenBox(std::string& title, std::string& text) : title_(title), text_(text) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        title_ = dlg->GetTitle().utf8_string();
        text_ = dlg->GetMessage().utf8_string();
        return wxID_OK;
    }

private:
    std::string& title_;
    std::string& text_;
};

// The desktop program as a user starts it, without the splash, opening `files`; the test's
// standard streams stay its own.
inline std::unique_ptr<hyx::gui::Shell> startShell(std::vector<std::string> files = {}) {
    hyx::gui::ShellOptions options;
    options.splash = false;
    options.files = std::move(files);
    KeepStandardStreams streams;
    return std::make_unique<hyx::gui::Shell>(options);
}

// No modal box may wait for a user: each one is answered at once and its title remembered.
class RecordDialogs : public wxModalDialogHook {
public:
    std::vector<std::string> titles;

protected:
    int Enter(wxDialog* dialog) override {
        titles.push_back(dialog->GetTitle().utf8_string());
        return wxID_NO;  // also what the quit question gets: leave without saving
    }
    void Exit(wxDialog*) override {}
};

inline void settle() {
    for (int i = 0; i < 5; ++i) wxYield();
}

// Lets the toolkit paint: runs the event loop for a moment (painting is driven by the frame
// clock, which plain yields do not advance).
inline void paintFor(int ms) {
    wxEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    timer.StartOnce(ms);
    loop.Run();
}

// Runs the event loop until `done` holds (work a window posted back from its worker thread),
// giving up after a generous `limitSeconds`; true when it held.
template <class Done>
bool pumpUntil(Done done, int limitSeconds = 120) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        wxTheApp->ProcessPendingEvents();
        wxYield();
        std::this_thread::yield();
    }
    return true;
}

// Saves a window's contents, once it has painted, as a PNG file; false when it could not.
inline bool saveWindowPicture(wxWindow* window, const std::string& path) {
    window->Raise();
    window->Refresh();
    paintFor(300);
    const wxSize size = window->GetClientSize();
    wxBitmap bmp(size);
    {
        wxClientDC dc(window);
        wxMemoryDC mem(bmp);
        mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    return bmp.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

}  // namespace hyx::guitest

// Start-up and shutdown of the desktop program: single-instance probe, splash, run log,
// settings, controller and main window, files named on the command line.
#pragma once

#include <wx/timer.h>

class wxSplashScreen;

#include <memory>
#include <string>
#include <vector>

#include "app/hyx_downloader.h"
#include "model/value.h"
#include "online_dialogs.h"
#include "wx_dialogs.h"
#include "wx_hooks.h"

namespace hyx::gui {

class HYXDownloaderGUI;

struct ShellOptions {
    std::vector<std::string> files;  // command-line arguments other than options
    bool splash = true;
    std::string screenshot;  // when set: save the main window there after it is shown, then quit
    // Benchmark run: shows the grid, opens the files, prints the seconds from just before the
    // opening to the end of the first paint of the filled grid on standard output, then quits.
    bool benchOpen = false;
    bool benchFit = false;  // with benchOpen: time Select All + Calculate Models instead
};

// Parses the command line: "--screenshot PATH", "--bench-open" and "--no-splash" are test and
// benchmark aids; every other argument is a file to open.
ShellOptions parseArguments(int argc, char** argv);

class Shell {
public:
    explicit Shell(const ShellOptions& options);
    ~Shell();

    WxDialogs dialogs;
    app::HYXDownloader controller{dialogs};
    bool formsSet_ = (controller.forms = &dialogs, true);
    HYXDownloaderGUI* frame = nullptr;
    ValuePtr prefs;  // the main window's preferences, read at start
    wxWindow* topWindow() const;

private:
    void takeScreenshot(const std::string& path);
    void startOpenBenchmark(const std::vector<std::string>& files, bool fit);
    void startCatalog();
    // The online services: their forms, their worker and the addresses of the preferences.
    void startOnlineServices(bool checkAtStart);
    WxOnlineForms onlineForms_;
    std::unique_ptr<wxTimer> updateCheckTimer_;
    int instanceSocket_ = -1;
    std::unique_ptr<UsbWatch> usbWatch_;
    std::unique_ptr<wxTimer> screenshotTimer_;
    std::unique_ptr<wxTimer> benchTimeout_;
    int benchOut_ = -1;  // standard output as it was before the run log took it over
};

// Shows a status text ("Loading Libraries...") in the splash's status line.
void setSplashStatus(wxSplashScreen* splash, const wxString& text);

// Saves what the window shows as a PNG file; false when it could not be captured.
bool saveWindowImage(wxWindow* window, const std::string& path);

}  // namespace hyx::gui

// Start-up and shutdown of the desktop program: single-instance probe, splash, run log,
// settings, controller and main window, files named on the command line.
#pragma once

#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "app/hyx_downloader.h"
#include "wx_dialogs.h"

namespace hyx::gui {

class HYXDownloaderGUI;

struct ShellOptions {
    std::vector<std::string> files;  // command-line arguments other than options
    bool splash = true;
    std::string screenshot;  // when set: save the main window there after it is shown, then quit
};

// Parses the command line: "--screenshot PATH" and "--no-splash" are test aids; every other
// argument is a file to open.
ShellOptions parseArguments(int argc, char** argv);

class Shell {
public:
    explicit Shell(const ShellOptions& options);
    ~Shell();

    WxDialogs dialogs;
    app::HYXDownloader controller{dialogs};
    HYXDownloaderGUI* frame = nullptr;
    wxWindow* topWindow() const;

private:
    void takeScreenshot(const std::string& path);
    int instanceSocket_ = -1;
    std::unique_ptr<wxTimer> screenshotTimer_;
};

// Saves what the window shows as a PNG file; false when it could not be captured.
bool saveWindowImage(wxWindow* window, const std::string& path);

}  // namespace hyx::gui

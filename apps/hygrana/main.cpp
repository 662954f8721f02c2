// The desktop program.
#include <wx/app.h>
#include <wx/msgdlg.h>

#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "command_line.h"
#include "shell.h"
#include "support/app_identity.h"
#include "support/log.h"
#include "support/memory_tuning.h"

class HYXDownloaderApp : public wxApp {
public:
    bool OnInit() override {
        try {
            hyx::tuneAllocatorForLargeTables();
            SetAppName(hyx::identity::kTitle);
            const hyx::gui::ShellOptions options = hyx::gui::parseArguments(argc, argv);
            unattended_ = !options.screenshot.empty() || options.benchOpen;
            shell_ = std::make_unique<hyx::gui::Shell>(options);
            SetTopWindow(shell_->topWindow());
            return true;
        } catch (const std::exception& e) {
            startFailed(e.what());
        } catch (...) {
            startFailed("an unknown error occurred");
        }
        return false;
    }
    int OnExit() override {
        shell_.reset();
        return wxApp::OnExit();
    }

private:
    // A failure before the main window exists: said on stderr, in the run log when it is
    // open, and in a box (unless nobody is there to answer it, as in screenshot runs), so
    // the program never ends without a word.
    void startFailed(const std::string& reason) {
        shell_.reset();
        const std::string text =
            std::string(hyx::identity::kTitle) + " could not start:\n" + reason;
        std::cerr << text << std::endl;
        try {
            hyx::logPrint(text);
        } catch (...) {
        }
        if (!unattended_)
            wxMessageBox(wxString::FromUTF8(text), "Start-up Failed", wxOK | wxICON_ERROR);
    }

    bool unattended_ = false;
    std::unique_ptr<hyx::gui::Shell> shell_;
};

wxIMPLEMENT_APP_NO_MAIN(HYXDownloaderApp);

int main(int argc, char** argv) {
    // Answered before the toolkit starts: they need no display.
    if (const auto status = hyx::gui::answerInfoOption(argc, argv, std::cout)) return *status;
    wxDISABLE_DEBUG_SUPPORT();
    return wxEntry(argc, argv);
}

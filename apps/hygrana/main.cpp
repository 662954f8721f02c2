// The desktop program.
#include <wx/app.h>

#include <memory>

#include "shell.h"
#include "support/app_identity.h"
#include "support/memory_tuning.h"

class HYXDownloaderApp : public wxApp {
public:
    bool OnInit() override {
        hyx::tuneAllocatorForLargeTables();
        SetAppName(hyx::identity::kTitle);
        shell_ = std::make_unique<hyx::gui::Shell>(hyx::gui::parseArguments(argc, argv));
        SetTopWindow(shell_->topWindow());
        return true;
    }
    int OnExit() override {
        shell_.reset();
        return wxApp::OnExit();
    }

private:
    std::unique_ptr<hyx::gui::Shell> shell_;
};

wxIMPLEMENT_APP(HYXDownloaderApp);

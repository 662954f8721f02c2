#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/main_window.h"
#include "app/test_wizard.h"

namespace hyx::app {

void registerWizardCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win) {
    r.add("maingui.OnWizard", [&dt, &win] {
        if (WizardWindows* w = win.wizardWindows()) {
            OnWizard(dt, *w);
        } else {
            showNotAvailable(dt);
        }
    });
    r.add("maingui.OnStandardsWizard", [&dt, &win] {
        if (WizardWindows* w = win.wizardWindows()) {
            OnStandardsWizard(dt, *w);
        } else {
            showNotAvailable(dt);
        }
    });
}

}  // namespace hyx::app

#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/main_window.h"

namespace hyx::app {

void registerIsothermViewCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win) {
    for (const char* id : {"maingui.OnHeatSorption", "maingui.OnViewModels"}) {
        // The windows live in the desktop shell; without one (headless) the command says so.
        r.add(id, [&dt, &win, id] {
            if (!win.openCalculator(id)) showNotAvailable(dt);
        });
    }
}

}  // namespace hyx::app

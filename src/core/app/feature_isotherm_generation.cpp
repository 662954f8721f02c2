#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/main_window.h"

namespace hyx::app {

void registerIsothermGenerationCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win) {
    for (const char* id :
         {"maingui.OnImport_HYXData", "maingui.OnImport_File", "maingui.OnImport_Data"}) {
        r.add(id, [&dt, &win, id] {
            if (!win.openIsothermSource(id)) showNotAvailable(dt);
        });
    }
}

}  // namespace hyx::app

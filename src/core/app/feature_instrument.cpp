#include "app/features.h"
#include "app/hyx_downloader.h"

namespace hyx::app {

void registerInstrumentCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win) {
    r.add("controller.ToggleConnection", [&dt] { dt.ToggleConnection(); });
    r.add("maingui.OnDownload", [&win] { win.OnDownload(); });
    r.add("maingui.OnEraseData", [&dt] {
        dt.eraseData();
        dt.updateMenuAndToolbar();
    });
    // Instrument commands whose dialogs are still to come.
    for (const char* id : {"maingui.OnSetDateTime", "maingui.OnStop", "maingui.OnViewInformation",
                           "controller.viewScreen", "controller.OnViewStages"})
        r.add(id, [&dt] { showNotAvailable(dt); });
}

}  // namespace hyx::app

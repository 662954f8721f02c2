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
}

}  // namespace hyx::app

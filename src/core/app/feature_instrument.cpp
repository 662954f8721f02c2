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
    r.add("maingui.OnStop", [&dt] { dt.stop(); });
    r.add("maingui.OnSetDateTime", [&dt] {
        dt.setdatetime(false);
        dt.updateMenuAndToolbar();
    });
    r.add("maingui.OnViewInformation", [&dt] { dt.getinfo(); });
    r.add("controller.viewScreen", [&dt] { dt.viewScreen(); });
    r.add("controller.OnViewStages", [&dt] { dt.OnViewStages(); });
}

}  // namespace hyx::app

#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/main_window.h"

namespace hyx::app {

void registerIsothermCompareCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win) {
    r.add("maingui.OnStandardComparison", [&dt] { dt.OnStandardComparison(); });
}

}  // namespace hyx::app

#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/table_export.h"

namespace hyx::app {

void registerExportCommands(CommandRegistry& r, HYXDownloader& dt) {
    // File > Export > Table... and the tool bar's Export button.
    r.add("maingui.createReport", [&dt] { exportTable(dt); });
    r.add("maingui.OnExport", [&dt] { exportTable(dt); });
}

}  // namespace hyx::app

#include <initializer_list>

#include "app/features.h"
#include "app/hyx_downloader.h"

namespace hyx::app {

void showNotAvailable(HYXDownloader& dt) {
    dt.dialogs.showinfo(kNotAvailableTitle, kNotAvailableText);
}

void registerComingCommands(CommandRegistry& r, HYXDownloader& dt) {
    auto add = [&](std::initializer_list<const char*> ids) {
        for (const char* id : ids) r.add(id, [&dt] { showNotAvailable(dt); });
    };
    // Online services
    add({"maingui.OnFeedback", "maingui.OnCheckSoftwareUpdates", "maingui.OnCheckFirmwareUpdates"});
}

}  // namespace hyx::app

// The online services, which say they are not available.
#include "app/command_registry.h"
#include "app/features.h"
#include "app/hyx_downloader.h"

namespace hyx::app {

void showNotAvailable(HYXDownloader& dt) {
    dt.dialogs.showinfo(kNotAvailableTitle, kNotAvailableText);
}

const std::vector<Command>& comingCommands() {
    static const auto notAvailable = [](CommandContext& c) { showNotAvailable(c.dt); };
    static const std::vector<Command> commands = {
        {.id = CommandId::Feedback,
         .name = "_Feedback",
         .label = "Send Feedback to &Quorvane",
         .handler = notAvailable},
        {.id = CommandId::SoftwareUpdates,
         .name = "_SoftwareUpdates",
         .label = "Check for Software &Updates",
         .handler = notAvailable},
        {.id = CommandId::FirmwareUpdates,
         .name = "_FirmwareUpdates",
         .label = "Check for &Firmware Updates",
         .enabled = WhenDeviceConnected,
         .handler = notAvailable},
    };
    return commands;
}

}  // namespace hyx::app

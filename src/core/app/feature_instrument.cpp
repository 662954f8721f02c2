// Connect, download, erase, stop, clock, device information and screen, downloaded stages.
#include "app/command_registry.h"
#include "app/hyx_downloader.h"

namespace hyx::app {

const std::vector<Command>& instrumentCommands() {
    static const std::vector<Command> commands = {
        {.id = CommandId::SetDateTime,
         .name = "_SetDateTime",
         .label = "Set Date/Time",
         .enabled = WhenDeviceConnected,
         .handler =
             [](CommandContext& c) {
                 c.dt.setdatetime(false);
                 c.dt.updateMenuAndToolbar();
             }},
        {.id = CommandId::Connect,
         .name = "_Connect",
         .label = "Connect",
         .handler = [](CommandContext& c) { c.dt.ToggleConnection(); },
         .tool = ToolSlot{"connect", "connect.png",
                          [](const CommandState& s) {
                              return s.connected ? ToolLook{"Disconnect", "disconnect.png"}
                                                 : ToolLook{"Connect", "connect.png"};
                          }},
         .relabel = [](const CommandState& s) { return s.connected ? "Disconnect" : "Connect"; }},
        {.id = CommandId::Download,
         .name = "_Download",
         .label = "Download Data",
         .enabled = WhenDeviceConnected,
         .handler = [](CommandContext& c) { c.dt.OnDownload(); },
         .tool = ToolSlot{"download", "download.png"}},
        {.id = CommandId::Stop,
         .name = "_Stop",
         .label = "Stop Test",
         .enabled = WhenTestRunning,
         .handler = [](CommandContext& c) { c.dt.stop(); },
         .tool = ToolSlot{"Stop", "stop.png"}},
        {.id = CommandId::EraseData,
         .name = "_EraseData",
         .label = "Erase Data",
         .enabled = WhenTestNotRunningAndConnected,
         .handler =
             [](CommandContext& c) {
                 c.dt.eraseData();
                 c.dt.updateMenuAndToolbar();
             }},
        {.id = CommandId::ViewDeviceInformation,
         .name = "_ViewDeviceInformation",
         .label = "Device Information...",
         .enabled = WhenDeviceConnected,
         .handler = [](CommandContext& c) { c.dt.getinfo(); }},
        {.id = CommandId::ViewDeviceScreen,
         .name = "_ViewDeviceScreen",
         .label = "Device Screen...",
         .enabled = WhenDeviceConnected,
         .handler = [](CommandContext& c) { c.dt.viewScreen(); }},
        {.id = CommandId::ViewStages,
         .name = "_ViewStages",
         .label = "Downloaded Stages...",
         .enabled = WhenHasStages,
         .handler = [](CommandContext& c) { c.dt.OnViewStages(); }},
    };
    return commands;
}

}  // namespace hyx::app

// Tools > Generate Isotherm: the three source windows (through MainWindow::openIsothermSource).
#include "app/command_registry.h"
#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/main_window.h"

namespace hyx::app {

namespace {

Command source(CommandId id, const char* name, const char* label, const char* sourceId,
               EnableRule enabled) {
    return {.id = id,
            .name = name,
            .label = label,
            .enabled = enabled,
            .handler = [sourceId](CommandContext& c) {
                if (!c.win.openIsothermSource(sourceId)) showNotAvailable(c.dt);
            }};
}

}  // namespace

const std::vector<Command>& isothermGenerationCommands() {
    static const std::vector<Command> commands = {
        source(CommandId::FromHYX, "_FromHYX", "From Current File", "maingui.OnImport_HYXData",
               WhenHasData),
        source(CommandId::FromFile, "_FromFile", "From File", "maingui.OnImport_File",
               AlwaysEnabled),
        source(CommandId::FromData, "_FromData", "From Data", "maingui.OnImport_Data",
               AlwaysEnabled),
    };
    return commands;
}

}  // namespace hyx::app

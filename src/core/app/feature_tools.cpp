// Every window of the tool table (Tools menu), declared from the table: calculators open
// through MainWindow::openCalculator, the Generate Isotherm sources through
// MainWindow::openIsothermSource; without a window (headless) the command says so.
#include "app/command_registry.h"
#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/main_window.h"
#include "app/tool_table.h"

namespace hyx::app {

const std::vector<Command>& toolCommands() {
    static const std::vector<Command> commands = [] {
        std::vector<Command> list;
        for (const ToolEntry& t : toolTable()) {
            const bool source = t.kind == ToolWindowKind::IsothermSource;
            list.push_back({.id = t.command,
                            .name = t.name,
                            .label = t.label,
                            .enabled = t.enabled,
                            .handler = [key = std::string(t.key), source](CommandContext& c) {
                                const bool opened = source ? c.win.openIsothermSource(key)
                                                           : c.win.openCalculator(key);
                                if (!opened) showNotAvailable(c.dt);
                            }});
        }
        return list;
    }();
    return commands;
}

}  // namespace hyx::app

// Every window of the tool table (Tools menu), declared from the table: calculators open
// through MainWindow::openCalculator, the Generate Isotherm sources through
// MainWindow::openIsothermSource, the analyses of the current document through
// MainWindow::openAnalysis; without a window (headless) the command says so.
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
            list.push_back(
                {.id = t.command,
                 .name = t.name,
                 .label = t.label,
                 .enabled = t.enabled,
                 .handler = [key = std::string(t.key), kind = t.kind](CommandContext& c) {
                     bool opened = false;
                     switch (kind) {
                         case ToolWindowKind::Calculator:
                             opened = c.win.openCalculator(key);
                             break;
                         case ToolWindowKind::IsothermSource:
                             opened = c.win.openIsothermSource(key);
                             break;
                         case ToolWindowKind::DocumentAnalysis:
                             opened = c.win.openAnalysis(key);
                             break;
                     }
                     if (!opened) showNoWindow(c.dt);
                 }});
        }
        return list;
    }();
    return commands;
}

}  // namespace hyx::app

#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/main_window.h"
#include "app/tool_table.h"

namespace hyx::app {

void registerToolCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win) {
    for (const ToolEntry& t : toolTable()) {
        const ToolId id = t.id;
        const bool source = t.kind == ToolWindowKind::IsothermSource;
        // The windows live in the desktop shell; without one (headless) the command says so.
        r.add(t.command, [&dt, &win, id, source, command = std::string(t.command)] {
            const bool opened =
                source ? win.openIsothermSource(command) : win.openCalculator(command);
            if (!opened) showNotAvailable(dt);
        });
    }
    // Disabled in the menu until its window exists.
    r.add("maingui.OnKinetics", [&dt] { showNotAvailable(dt); });
}

}  // namespace hyx::app

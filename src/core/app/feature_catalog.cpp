// The lab catalog's commands: File > Find Tests... and Catalog..., Tools > Standard Check
// History..., Help > Audit Trail....
#include "app/command_registry.h"
#include "app/features.h"
#include "app/main_window.h"

namespace hyx::app {

namespace {

// Builds a command that opens one catalog window. The handler holds its own copy of `which`, so
// one function serves all four rows, and no enable rule is set here.
Command window(CommandId id, const char* name, const char* label, CatalogWindow which) {
    return {.id = id, .name = name, .label = label, .handler = [which](CommandContext& c) {
                // A refusal is reported through showNoWindow, not the showNotAvailable notice that
                // the calculators use.
                if (!c.win.openCatalogWindow(which)) showNoWindow(c.dt);
            }};
}

}  // namespace

// Ids, names and labels are paired with a CatalogWindow value here; that value alone decides which
// window is asked for.
const std::vector<Command>& catalogCommands() {
    using Id = CommandId;
    static const std::vector<Command> commands = {
        window(Id::FindTests, "_FindTests", "Find &Tests...", CatalogWindow::FindTests),
        window(Id::CatalogSettings, "_CatalogSettings", "Catal&og...", CatalogWindow::Settings),
        window(Id::StandardCheckHistory, "_StandardCheckHistory", "Standard Check &History...",
               CatalogWindow::CheckHistory),
        window(Id::AuditTrail, "_AuditTrail", "Au&dit Trail...", CatalogWindow::AuditTrail),
    };
    return commands;
}

}  // namespace hyx::app

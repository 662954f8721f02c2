// File > Export > Table... (and the tool bar's Export button) and File > Export > Test
// Report....
#include "app/command_registry.h"
#include "app/hyx_downloader.h"
#include "app/table_export.h"
#include "app/test_report_export.h"

namespace hyx::app {

const std::vector<Command>& exportCommands() {
    static const std::vector<Command> commands = {
        {.id = CommandId::ExportTable,
         .name = "_ExportTable",
         .label = "Table...",
         .enabled = WhenHasData,
         .handler = [](CommandContext& c) { exportTable(c.dt); },
         .tool = ToolSlot{"export", "report.png"}},
        {.id = CommandId::ExportTestReport,
         .name = "_ExportTestReport",
         .label = "Test Report...",
         .enabled = WhenHasDataNotIsotherm,
         .handler = [](CommandContext& c) { exportTestReport(c.dt); }},
    };
    return commands;
}

}  // namespace hyx::app

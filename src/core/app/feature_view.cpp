// Axes, layout, chart/grid swap, selection and copy, Configure, models, help, log, console.
#include "app/command_registry.h"
#include "app/hyx_downloader.h"
#include "support/log.h"

namespace hyx::app {

const std::vector<Command>& viewCommands() {
    static const std::vector<Command> commands = {
        {.id = CommandId::Copy,
         .name = "_Copy",
         .label = "&Copy",
         .shortcut = "Ctrl+C",
         .enabled = WhenHasData,
         .handler = [](CommandContext& c) { c.win.copySelection(); }},
        {.id = CommandId::SelectVisible,
         .name = "_SelectVisible",
         .label = "Select &Visible Data Rows",
         .enabled = WhenHasData,
         .handler = [](CommandContext& c) { c.win.selectVisibleRows(); }},
        {.id = CommandId::SelectAll,
         .name = "_SelectAll",
         .label = "Select &All",
         .shortcut = "Ctrl+A",
         .enabled = WhenHasData,
         .handler = [](CommandContext& c) { c.win.selectAllCells(); }},
        {.id = CommandId::PrincipalAxis,
         .name = "_PrincipalAxis",
         .label = "Principal Axis",
         .handler = [](CommandContext& c) { c.dt.principalaxis(); }},
        {.id = CommandId::DependentAxes,
         .name = "_DependentAxes",
         .label = "Dependent Axes",
         .handler = [](CommandContext& c) { c.dt.axisselection(); }},
        {.id = CommandId::CalculateModels,
         .name = "_CalculateModels",
         .label = "Calculate Models...",
         .enabled = WhenHasData,
         .handler = [](CommandContext& c) { c.win.viewModels(); }},
        {.id = CommandId::DefaultLayout,
         .name = "_DefaultLayout",
         .label = "Default Layout",
         .handler = [](CommandContext& c) { c.dt.ViewDefaultLayout(); }},
        {.id = CommandId::ToggleMultipleIsotherms,
         .name = "_ToggleMultipleIsotherms",
         .label = "Multiple Isotherms",
         .handler = [](CommandContext& c) { c.dt.OnToggleMultipleIsotherms(); },
         .checked = [](const CommandState& s) { return s.viewMultipleIsotherms; }},
        {.id = CommandId::ToggleOverlapAxes,
         .name = "_ToggleOverlapAxes",
         .label = "Overlap Axes",
         .handler = [](CommandContext& c) { c.dt.OnToggleOverlapAxes(); },
         .checked = [](const CommandState& s) { return s.overlapAxes; }},
        {.id = CommandId::ToggleModelCurves,
         .name = "_ToggleModelCurves",
         .label = "Model Curves",
         .handler = [](CommandContext& c) { c.dt.OnToggleModelCurves(); },
         .checked = [](const CommandState& s) { return s.modelCurves; }},
        {.id = CommandId::ToggleTableChart,
         .name = "_ToggleTableChart",
         .label = "View Chart/Table",
         .handler = [](CommandContext& c) { c.dt.toggleTable(); },
         .tool = ToolSlot{"table", "table.png",
                          [](const CommandState& s) {
                              return s.gridShown ? ToolLook{"Chart", "chart.png"}
                                                 : ToolLook{"Table", "table.png"};
                          }}},
        {.id = CommandId::HYXSettings,
         .name = "_HYXSettings",
         .label = "Configure",
         .enabled = WhenHasDataNotIsotherm,
         .handler = [](CommandContext& c) { c.dt.calculateMoistureContent(); },
         .tool = ToolSlot{"configure", "calculator.png"}},
        {.id = CommandId::SuiteHelp,
         .name = "_SuiteHelp",
         .label = "Hygrana Suite &Help",
         .shortcut = "F1",
         .handler = [](CommandContext& c) { c.win.showHelp(); }},
        {.id = CommandId::About,
         .name = "_About",
         .label = "&About Hygrana Suite",
         .handler = [](CommandContext& c) { c.win.showAbout(); }},
        {.id = CommandId::ViewLog,
         .name = "viewLog",
         .label = "View Log",
         .shortcut = "Ctrl+L",
         .handler =
             [](CommandContext& c) {
                 flushLog();  // what was printed so far is in the file the viewer shows
                 const auto path = currentLogFile();
                 if (path.empty()) {
                     c.dt.dialogs.showinfo("View Log",
                                           "The run log of this start is written to the "
                                           "standard error stream, not to a file.");
                 } else if (!c.win.openWithDefaultApplication(path.string())) {
                     c.dt.dialogs.showinfo("View Log",
                                           "No program could open the run log. It is kept "
                                           "at:\n" +
                                               path.string());
                 }
             }},
        {.id = CommandId::F3Press,
         .name = "OnF3Press",
         .label = "F3",
         .shortcut = "F3",
         .handler = [](CommandContext&) { logPrint("F3 Pressed"); }},
        {.id = CommandId::ShowConsole,
         .name = "showConsole",
         .label = "Developer Console",
         .shortcut = "Ctrl+E",
         .handler = [](CommandContext& c) { c.win.showConsole(); }},
    };
    return commands;
}

}  // namespace hyx::app

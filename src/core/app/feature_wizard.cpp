// The test wizard and the standard-test wizard.
#include "app/command_registry.h"
#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/main_window.h"
#include "app/test_wizard.h"

namespace hyx::app {

const std::vector<Command>& wizardCommands() {
    static const std::vector<Command> commands = {
        {.id = CommandId::TestWizard,
         .name = "_TestWizard",
         .label = "Run Test Wizard...",
         .enabled = WhenDeviceConnected,
         .handler =
             [](CommandContext& c) {
                 if (WizardWindows* w = c.win.wizardWindows())
                     OnWizard(c.dt, *w);
                 else
                     showNoWindow(c.dt);
             },
         .tool = ToolSlot{"wizard", "wand.png",
                          [](const CommandState& s) {
                              return ToolLook{s.testRunning ? "Edit" : "Wizard", "wand.png"};
                          }},
         .relabel =
             [](const CommandState& s) {
                 return s.testRunning ? "Edit Test..." : "Run Test Wizard...";
             }},
        {.id = CommandId::StandardsWizard,
         .name = "_StandardsWizard",
         .label = "Run Standard Test...",
         .enabled = WhenDeviceConnected,
         .handler =
             [](CommandContext& c) {
                 if (WizardWindows* w = c.win.wizardWindows())
                     OnStandardsWizard(c.dt, *w);
                 else
                     showNoWindow(c.dt);
             }},
    };
    return commands;
}

}  // namespace hyx::app

// Tools > Temperature Effect and View Isotherm Models (windows of the desktop shell).
#include "app/command_registry.h"
#include "app/features.h"

namespace hyx::app {

const std::vector<Command>& isothermViewCommands() {
    static const std::vector<Command> commands = {
        toolWindowCommand(CommandId::ViewModels, "_ViewModels", "View Isotherm Models",
                          "maingui.OnViewModels"),
        toolWindowCommand(CommandId::HeatSorption, "_HeatSorption",
                          "Temperature Effect - Predicting Water Activity",
                          "maingui.OnHeatSorption"),
    };
    return commands;
}

}  // namespace hyx::app

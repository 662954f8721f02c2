// Action > Standard Comparison....
#include "app/command_registry.h"
#include "app/features.h"
#include "app/hyx_downloader.h"

namespace hyx::app {

const std::vector<Command>& isothermCompareCommands() {
    static const std::vector<Command> commands = {
        {.id = CommandId::StandardComparison,
         .name = "_StandardComparison",
         .label = "Standard Comparison...",
         .handler = [](CommandContext& c) { c.dt.OnStandardComparison(); }},
    };
    return commands;
}

}  // namespace hyx::app

// Open, close, save and the Isotherms menu's fixed items; quitting.
#include "app/command_registry.h"
#include "app/hyx_downloader.h"

namespace hyx::app {

const std::vector<Command>& documentCommands() {
    static const std::vector<Command> commands = {
        {.id = CommandId::OpenFile,
         .name = "_OpenFile",
         .label = "Open",
         .shortcut = "Ctrl+O",
         .handler = [](CommandContext& c) { c.dt.OnOpenFile(); }},
        {.id = CommandId::CloseFile,
         .name = "_CloseFile",
         .label = "Close",
         .enabled = WhenHasData,
         .handler = [](CommandContext& c) { c.dt.OnCloseFile(); }},
        {.id = CommandId::SaveFile,
         .name = "_SaveFile",
         .label = "Save",
         .enabled = WhenHasDataNotIsotherm,
         .handler = [](CommandContext& c) { c.dt.OnSaveFile(); }},
        {.id = CommandId::SaveAsFile,
         .name = "_SaveAsFile",
         .label = "Save As...",
         .shortcut = "Ctrl+Shift+S",
         .enabled = WhenHasDataNotIsotherm,
         .handler = [](CommandContext& c) { c.dt.OnSaveAsFile(); }},
        {.id = CommandId::ExitProgram,
         .name = "_ExitProgram",
         .label = "E&xit",
         .shortcut = "Ctrl+Q",
         .handler = [](CommandContext& c) { c.win.requestClose(); }},
        {.id = CommandId::PreviousFile,
         .name = "Previous",
         .label = "Previous",
         .handler = [](CommandContext& c) { c.dt.OnPreviousFile(); }},
        {.id = CommandId::NextFile,
         .name = "Next",
         .label = "Next",
         .handler = [](CommandContext& c) { c.dt.OnNextFile(); }},
        {.id = CommandId::CloseAll,
         .name = "Close All",
         .label = "Close All",
         .handler = [](CommandContext& c) { c.dt.OnCloseAll(); }},
        {.id = CommandId::SaveAll,
         .name = "Save All",
         .label = "Save All",
         .handler = [](CommandContext& c) { c.dt.OnSaveAll(); }},
    };
    return commands;
}

}  // namespace hyx::app

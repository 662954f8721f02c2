// Every declared command by id, gathered from the features' lists (see command.h for how a
// feature declares one). Menus, tool bar and keys name commands by id only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/command.h"

namespace hyx::app {

class CommandRegistry {
public:
    // Collects every feature's list; an id declared twice, or one left undeclared, is a
    // programming error and throws std::logic_error.
    CommandRegistry();

    // The declaration of an id.
    const Command& get(CommandId id) const { return *byId_[static_cast<std::size_t>(id)]; }
    const std::vector<const Command*>& all() const { return all_; }
    // The tool-bar commands, left to right.
    const std::vector<const Command*>& toolbar() const { return toolbar_; }
    // The command whose tool-bar key is key (case ignored); nullptr when there is none.
    const Command* toolCommand(const std::string& key) const;
    // Commands with a shortcut that no menu shows; the window binds their keys itself.
    std::vector<const Command*> windowKeys() const;

private:
    std::array<const Command*, static_cast<std::size_t>(CommandId::Count)> byId_{};
    std::vector<const Command*> all_;
    std::vector<const Command*> toolbar_;
};

// The one registry of the program.
const CommandRegistry& commandRegistry();

// The features' lists of declarations (feature_*.cpp).
const std::vector<Command>& documentCommands();
const std::vector<Command>& viewCommands();
const std::vector<Command>& instrumentCommands();
const std::vector<Command>& chartCommands();
const std::vector<Command>& wizardCommands();
const std::vector<Command>& exportCommands();
// The Tools menu's windows, declared from the tool table (tool_table.h).
const std::vector<Command>& toolCommands();
const std::vector<Command>& isothermCompareCommands();
const std::vector<Command>& onlineCommands();
const std::vector<Command>& catalogCommands();

// The title of a command's failure box: its label and " Failed".
std::string failureTitle(const Command& command);

// The answer of a command that opens a window where there is none (no desktop).
inline constexpr const char* kNoWindowTitle = "No Window";
inline constexpr const char* kNoWindowText =
    "This command opens a window, which only the desktop program has.";

}  // namespace hyx::app

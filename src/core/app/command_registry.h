// The commands of the desktop program by id. Each feature module registers its commands
// here; menus and tool-bar buttons only name a command id, and the window routes a click to
// run(). The id is the handler name that the menu declaration carries ("maingui.OnCopy").
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/menu_tree.h"

namespace hyx::app {

class CommandRegistry {
public:
    using Handler = std::function<void()>;

    // Registers a command; a second registration of the same id is a programming error and
    // throws std::logic_error.
    void add(const std::string& id, Handler handler);
    bool has(const std::string& id) const { return handlers_.count(id) != 0; }
    // Runs the command; false (and nothing runs) when no command has that id. Failures of
    // the handler propagate to the caller.
    bool run(const std::string& id) const;
    std::vector<std::string> ids() const;

private:
    std::map<std::string, Handler> handlers_;
};

// One button of the main tool bar, left to right.
struct ToolbarEntry {
    const char* key;    // "connect"; the button text is the key with its first letter capitalised
    const char* image;  // resource image
    const char* command;
};
const std::vector<ToolbarEntry>& toolbarEntries();
// The entry of a key, compared without regard to case; nullptr when there is none.
const ToolbarEntry* toolbarEntry(const std::string& key);

// Handler names of every item of the declared menu and of the Isotherms menu's fixed items
// that a command must answer to (separators and submenus excluded).
std::vector<std::string> menuCommandIds(const MenuDecl& root = mainMenuDecl());

// The one handler of commands whose feature is not in the program yet.
inline constexpr const char* kNotAvailableTitle = "Not Available";
inline constexpr const char* kNotAvailableText = "This feature is not available yet.";

}  // namespace hyx::app

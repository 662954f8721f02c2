// Runs the commands and keeps what the menus and the tool bar show. Owned by the controller;
// the window routes every menu click, tool-bar click and key here and mirrors the menu model
// and tool-bar state it is shown. On the user-interface thread.
#pragma once

#include <string>
#include <vector>

#include "app/command.h"
#include "app/main_window.h"
#include "app/menu_tree.h"

namespace hyx::app {

class CommandDispatcher {
public:
    explicit CommandDispatcher(HYXDownloader& dt);

    MenuBarModel menuModel;
    // The state the last refresh showed.
    CommandState state;
    ToolbarState toolbar;

    // Runs a command. A failure is shown titled after the command ("Erase Data Failed") as
    // "The following error has occurred: ..."; one that is not our own error is logged as a
    // defect with its stack.
    void run(CommandId id);
    // A tool-bar click: ignored while another tool command runs ("Sorry, locked!"); after it
    // the tool bar is refreshed (except for "configure" and "connect") and the status is
    // ready.
    void OnToolClick(const std::string& key);
    bool buttonLocked() const { return buttonLock_; }
    // A click on a menu item by its id: its command, or for an Isotherms entry the switch to
    // that document. False when the id names neither.
    bool onMenuItem(int itemId);

    // Takes the state over and shows it: tool bar, the Isotherms menu's entries, menus.
    void show(const CommandState& s, const std::vector<DynamicEntry>& documents, MainView& view);

private:
    HYXDownloader& dt_;
    bool buttonLock_ = false;
};

}  // namespace hyx::app

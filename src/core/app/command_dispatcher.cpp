/*
 * Turns clicks into handler calls, and program state into what the menus and the tool bar show.
 * Menu and tool-bar clicks are resolved to a CommandId and meet in run, which looks up the
 * declaration and reports what its handler throws. In the other direction, show stores the new
 * state, rebuilds the tool bar from it, updates the menu model and hands both to the view.
 */
#include "app/command_dispatcher.h"

#include <cctype>

#include "app/command_registry.h"
#include "app/features.h"
#include "app/hyx_downloader.h"
#include "support/error.h"
#include "support/log.h"

namespace hyx::app {

namespace {

std::string lowered(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Button keys are stored in lower case by toolbarFor, so only the asked key is lowered here. An
// unknown key gives a shared blank button, so callers always have a valid reference.
const ToolButton& ToolbarState::button(const std::string& key) const {
    static const ToolButton none{};
    for (const auto& b : buttons)
        if (b.key == lowered(key)) return b;
    return none;
}

ToolbarState toolbarFor(const CommandState& state) {
    ToolbarState out;
    for (const Command* c : commandRegistry().toolbar()) {
        ToolButton b;
        b.key = lowered(c->tool->key);
        b.command = c->id;
        const ToolLook look = c->toolLook(state);
        b.label = look.label;
        b.image = look.image;
        b.enabled = c->enabled(state);
        out.buttons.push_back(std::move(b));
    }
    out.portEnabled = !state.connected;
    return out;
}

// toolbar is built from state, so state must stay declared before it in the class: members are
// initialised in declaration order.
CommandDispatcher::CommandDispatcher(HYXDownloader& dt) : toolbar(toolbarFor(state)), dt_(dt) {}

void showNoWindow(HYXDownloader& dt) {
    dt.dialogs.showinfo(kNoWindowTitle, kNoWindowText);
}

std::string failureTitle(const Command& command) {
    std::string label = stripMnemonic(command.label);
    // The dots of a label that opens a dialog do not belong in a title: "Erase Data..." becomes
    // "Erase Data Failed".
    if (label.ends_with("...")) label.resize(label.size() - 3);
    return label + " Failed";
}

void CommandDispatcher::run(CommandId id) {
    const Command& command = commandRegistry().get(id);
    const std::string title = failureTitle(command);
    const std::string intro = "The following error has occurred: ";
    try {
        CommandContext context{dt_, dt_.window()};
        command.handler(context);
    } catch (const HyxError& e) {
        logPrint(std::string("Error in command ") + command.name + ": " + e.what());
        dt_.dialogs.showerror(title, intro + e.what());
    } catch (const std::exception& e) {
        // Not one of ours: a defect, logged with where it happened.
        logFailure(std::string("defect in command ") + command.name, e);
        dt_.dialogs.showerror(title, intro + e.what());
    } catch (...) {
        logPrint(std::string("Defect in command ") + command.name + ": an unknown failure\n" +
                 callStack());
        dt_.dialogs.showerror(title, intro + "an unexpected failure (see the run log).");
    }
}

void CommandDispatcher::OnToolClick(const std::string& key) {
    if (buttonLock_) {
        logPrint("Sorry, locked!");
        return;
    }
    const Command* command = commandRegistry().toolCommand(key);
    if (!command) {
        logPrint("No tool-bar command for " + key);
        return;
    }
    // The lock is held across the handler and the refresh, so a click arriving from within either
    // is turned away above. run catches what the handler throws, so control comes back here to
    // release it.
    buttonLock_ = true;
    run(command->id);
    const std::string k = command->tool->key;
    // This compares the key as declared, not as clicked, so the declaration's case matters here
    // although the lookup ignores case.
    if (k != "configure" && k != "connect") {
        try {
            dt_.updateMenuAndToolbar();
        } catch (const std::exception& e) {
            logPrint(std::string("Tool-bar refresh failed: ") + e.what());
        }
    }
    buttonLock_ = false;
    dt_.statusReady();
}

bool CommandDispatcher::onMenuItem(int itemId) {
    const MenuItem* item = menuModel.findById(itemId);
    if (!item) return false;
    if (!item->document.empty()) {
        // A copy, so the name does not depend on the menu item while the switch runs.
        const std::string doc = item->document;
        try {
            dt_.selectDocument(doc);
        } catch (const std::exception& ex) {
            logPrint(std::string("Error switching documents: ") + ex.what());
            dt_.dialogs.showerror("Error",
                                  std::string("The following error has occurred: ") + ex.what());
        }
        // True even after a failed switch: the click was recognised and its error already shown.
        return true;
    }
    if (!item->command) return false;
    run(*item->command);
    return true;
}

void CommandDispatcher::show(const CommandState& s, const std::vector<DynamicEntry>& documents,
                             MainView& view) {
    state = s;
    toolbar = toolbarFor(s);
    view.showToolbar(toolbar);
    // The document entries go in before the menus are updated and shown, so the view gets the
    // current list.
    menuModel.reloadDynamicList(documents);
    menuModel.updateMenus(s);
    view.showMenus(menuModel);
}

}  // namespace hyx::app

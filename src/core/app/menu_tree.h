// The main menu's layout: the order of menus, submenus, separators and commands (by id), the
// tool bar's order, plus the live menu-bar model that the update pass works on. Labels,
// rules and handlers are the commands' own (command.h). The desktop shell mirrors the live
// model into native menus by item id.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/command.h"

namespace hyx::app {

// One node of the declared menu: a submenu (label, enable rule, children), a separator, or
// a command placed by its id. The command's declaration carries everything else.
struct MenuDecl {
    std::string menuName;  // submenus only; an item shows its command's label
    EnableRule rule = AlwaysDisabled;
    std::optional<CommandId> command;
    bool isTopLevelMenu = false;
    bool isSpacer = false;
    std::vector<MenuDecl> subMenuList;

    bool hasSubMenus() const { return !subMenuList.empty() || isTopLevelMenu; }
};

// The root ("BaseMenu") whose children are the six top-level menus.
const MenuDecl& mainMenuDecl();
// The main tool bar, left to right.
const std::vector<CommandId>& toolbarLayout();
// The fixed items at the top of the Isotherms menu.
const std::vector<CommandId>& isothermsMenuStatics();
// Every command the declared menus place (the Isotherms menu's fixed items included).
std::vector<CommandId> menuCommandIds(const MenuDecl& root = mainMenuDecl());

std::string stripMnemonic(const std::string& label);

// A live menu, item or separator as placed on the bar.
struct MenuItem {
    int id = 0;
    std::string label;
    std::optional<CommandId> command;  // the command of an item, absent for separators
    std::string document;              // full document key, for the entries of the Isotherms menu
    std::string shortcut;  // declared keyboard shortcut ("Ctrl+O"), shown and bound by the bar
    bool separator = false;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    std::vector<MenuItem> children;
    bool isSubMenu = false;
    bool isDynamic = false;           // the Isotherms menu
    EnableRule rule = AlwaysEnabled;  // of a submenu
};

// One entry of the Isotherms menu: (checked, full name, id).
struct DynamicEntry {
    bool checked = false;
    std::string fullName;
    int id = 0;
};

inline constexpr const char* kIsothermsMenu = "Isotherms";

class MenuBarModel {
public:
    // Builds the bar from the declaration; ids are allocated from firstId on.
    explicit MenuBarModel(const MenuDecl& root = mainMenuDecl(), int firstId = 10000);

    std::vector<MenuItem>& menus() { return menus_; }
    const std::vector<MenuItem>& menus() const { return menus_; }

    // First-match lookup: the top-level menu by title, then the first item whose label
    // (without '&') equals (exact) or contains the wanted name, then likewise in its submenu.
    MenuItem* getMenuItem(const std::optional<std::string>& menuName,
                          const std::optional<std::string>& menuItemName,
                          const std::optional<std::string>& subMenuName = std::nullopt,
                          bool exact = false);
    MenuItem* findById(int id);

    // The update pass: every item and submenu enabled by its rule, check marks and labels
    // from its command.
    void updateMenus(const CommandState& state);

    // The Isotherms menu, inserted just before the last top-level menu.
    void reloadDynamicList(const std::vector<DynamicEntry>& entries);
    MenuItem* isothermsMenu();
    const MenuItem* isothermsMenu() const;

private:
    std::vector<MenuItem> menus_;
    int nextId_;
};

// One entry per open key in ascending order, id 100 + index, ticked for the current key.
std::vector<DynamicEntry> buildMenuList(const std::vector<std::string>& sortedKeys,
                                        const std::optional<std::string>& currentKey);
// The label of an Isotherms entry: the part of the key after its last backslash.
std::string dynamicLabel(const std::string& fullName);

}  // namespace hyx::app

// The main menu declared as data: every menu, submenu, separator and item with its label,
// enable rule and handler name, plus the live menu-bar model that the update pass works on.
// The desktop shell mirrors the live model into native menus by item id.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hyx::app {

enum class EnableRule {
    AlwaysEnabled,
    AlwaysDisabled,
    WhenDeviceConnected,
    WhenTestRunning,
    WhenTestNotRunningAndConnected,
    WhenHasData,
    WhenHasDataNotIsotherm,
    WhenHasStages,
};

// Window and controller state the enable rules read.
struct MenuFlags {
    bool connected = false;  // the window's flag, set by the tool-bar refresh
    bool linkOpen = false;   // the controller holds an instrument link
    bool testRunning = false;
    bool hasOpenFiles = false;
    bool hasViewableData = false;  // the current document has at least one record
    bool hasStages = false;
    bool currentIsIsotherm = false;  // the current key names an isotherm file
    bool viewMultipleIsotherms = false;
    bool overlapAxes = false;
};

bool ruleHolds(EnableRule rule, const MenuFlags& flags);

// One declared menu object.
struct MenuDecl {
    std::string className;
    std::string menuName;
    EnableRule rule = EnableRule::AlwaysDisabled;
    std::string callbackName = "NoOperation";
    bool checkable = false;
    bool isTopLevelMenu = false;
    bool isSpacer = false;
    std::string keyboardShortcut;
    std::vector<MenuDecl> subMenuList;

    bool hasSubMenus() const { return !subMenuList.empty() || isTopLevelMenu; }
};

// The root ("BaseMenu") whose children are the six top-level menus.
const MenuDecl& mainMenuDecl();

// Labels from the top-level menu down to each object, with '&' removed.
struct MenuPathRule {
    std::vector<std::string> path;
    EnableRule rule;
};
std::vector<MenuPathRule> getMenuEnabledList(const MenuDecl& root);
std::string stripMnemonic(const std::string& label);

// A live menu, item or separator as placed on the bar.
struct MenuItem {
    int id = 0;
    std::string label;
    std::string className;
    std::string handler;   // callback name of a declared item, empty for separators
    std::string document;  // full document key, for the entries of the Isotherms menu
    std::string shortcut;  // declared keyboard shortcut ("Ctrl+O"), shown and bound by the bar
    bool separator = false;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    std::vector<MenuItem> children;
    bool isSubMenu = false;
};

// One entry of the Isotherms menu: (checked, full name, id).
struct DynamicEntry {
    bool checked = false;
    std::string fullName;
    int id = 0;
};

inline constexpr const char* kIsothermsMenu = "Isotherms";

// The fixed items at the top of the Isotherms menu.
struct StaticMenuItem {
    const char* label;
    const char* handler;
};
const std::vector<StaticMenuItem>& isothermsMenuStatics();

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

    // The update pass: enable every declared item by its rule, set check marks, relabel.
    void updateMenus(const MenuFlags& flags);
    void updateMenuLabels(bool testRunning, bool linkOpen);

    // The Isotherms menu, inserted just before the last top-level menu.
    void reloadDynamicList(const std::vector<DynamicEntry>& entries);
    MenuItem* isothermsMenu();

private:
    std::vector<MenuItem> menus_;
    const MenuDecl* root_;
    int nextId_;
    MenuItem* lookupPath(const std::vector<std::string>& path);
};

// One entry per open key in ascending order, id 100 + index, ticked for the current key.
std::vector<DynamicEntry> buildMenuList(const std::vector<std::string>& sortedKeys,
                                        const std::optional<std::string>& currentKey);
// The label of an Isotherms entry: the part of the key after its last backslash.
std::string dynamicLabel(const std::string& fullName);

}  // namespace hyx::app

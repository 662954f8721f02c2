#include "app/menu_tree.h"

#include <algorithm>

namespace hyx::app {

bool ruleHolds(EnableRule rule, const MenuFlags& f) {
    switch (rule) {
        case EnableRule::AlwaysEnabled:
            return true;
        case EnableRule::AlwaysDisabled:
            return false;
        case EnableRule::WhenDeviceConnected:
            return f.connected;
        case EnableRule::WhenTestRunning:
            return f.testRunning;
        case EnableRule::WhenTestNotRunningAndConnected:
            return !f.testRunning && f.linkOpen;
        case EnableRule::WhenHasData:
            return f.hasViewableData;
        case EnableRule::WhenHasDataNotIsotherm:
            return f.hasViewableData && !f.currentIsIsotherm;
        case EnableRule::WhenHasStages:
            return f.hasStages;
    }
    return false;
}

namespace {

using R = EnableRule;

MenuDecl item(std::string cls, std::string label, R rule, std::string callback,
              std::string shortcut = {}) {
    MenuDecl d;
    d.className = std::move(cls);
    d.menuName = std::move(label);
    d.rule = rule;
    d.callbackName = std::move(callback);
    d.keyboardShortcut = std::move(shortcut);
    return d;
}

MenuDecl check(std::string cls, std::string label, std::string callback) {
    MenuDecl d = item(std::move(cls), std::move(label), R::AlwaysEnabled, std::move(callback));
    d.checkable = true;
    return d;
}

MenuDecl spacer() {
    MenuDecl d;
    d.className = "SpacerMenu";
    d.menuName = "Spacer";
    d.rule = R::AlwaysEnabled;
    d.isSpacer = true;
    return d;
}

// Submenus keep the default handler name.
MenuDecl sub(std::string cls, std::string label, R rule, std::vector<MenuDecl> children) {
    MenuDecl d;
    d.className = std::move(cls);
    d.menuName = std::move(label);
    d.rule = rule;
    d.subMenuList = std::move(children);
    return d;
}

// Top-level menus are given no rule, so they count as always disabled (and are never
// looked up by the update pass anyway); their handler name is empty.
MenuDecl top(std::string cls, std::string label, std::vector<MenuDecl> children) {
    MenuDecl d = sub(std::move(cls), std::move(label), R::AlwaysDisabled, std::move(children));
    d.isTopLevelMenu = true;
    d.callbackName.clear();
    return d;
}

MenuDecl buildDecl() {
    auto file = top(
        "_File", "&File",
        {item("_OpenFile", "Open", R::AlwaysEnabled, "maingui.OnOpenFile", "Ctrl+O"),
         item("_CloseFile", "Close", R::WhenHasData, "maingui.OnCloseFile"),
         item("_SaveFile", "Save", R::WhenHasDataNotIsotherm, "maingui.OnSaveFile"),
         item("_SaveAsFile", "Save As...", R::WhenHasDataNotIsotherm, "maingui.OnSaveAsFile",
              "Ctrl+Shift+S"),
         spacer(),
         sub("_Export", "E&xport", R::WhenHasData,
             {item("_ExportTable", "Table...", R::WhenHasData, "maingui.createReport"),
              item("_ExportChart", "Chart...", R::WhenHasData, "maingui.exportPlot")}),
         spacer(), item("_ExitProgram", "E&xit", R::AlwaysEnabled, "maingui.OnQuit", "Ctrl+Q")});
    auto edit = top(
        "_Edit", "&Edit",
        {item("_Copy", "&Copy", R::WhenHasData, "maingui.OnCopy", "Ctrl+C"),
         item("_CopyChart", "Copy C&hart", R::WhenHasData, "maingui.copyPlotToClipboard"), spacer(),
         item("_SelectVisible", "Select &Visible Data Rows", R::WhenHasData,
              "maingui.OnSelectVisible"),
         item("_SelectAll", "Select &All", R::WhenHasData, "maingui.OnSelectAll", "Ctrl+A"),
         spacer(),
         item("_PrincipalAxis", "Principal Axis", R::AlwaysEnabled, "controller.principalaxis"),
         item("_DependentAxes", "Dependent Axes", R::AlwaysEnabled, "controller.axisselection")});
    auto action = top(
        "_Action", "&Action",
        {item("_SetDateTime", "Set Date/Time", R::WhenDeviceConnected, "maingui.OnSetDateTime"),
         spacer(), item("_Connect", "Connect", R::AlwaysEnabled, "controller.ToggleConnection"),
         item("_Download", "Download Data", R::WhenDeviceConnected, "maingui.OnDownload"),
         item("_Stop", "Stop Test", R::WhenTestRunning, "maingui.OnStop"), spacer(),
         item("_EraseData", "Erase Data", R::WhenTestNotRunningAndConnected, "maingui.OnEraseData"),
         spacer(),
         item("_TestWizard", "Run Test Wizard...", R::WhenDeviceConnected, "maingui.OnWizard"),
         item("_StandardsWizard", "Run Standard Test...", R::WhenDeviceConnected,
              "maingui.OnStandardsWizard"),
         item("_CalculateModels", "Calculate Models...", R::WhenHasData, "controller.viewModels"),
         spacer(),
         item("_StandardComparison", "Standard Comparison...", R::AlwaysEnabled,
              "maingui.OnStandardComparison")});
    auto view = top(
        "_View", "&View",
        {item("_ViewDeviceInformation", "Device Information...", R::WhenDeviceConnected,
              "maingui.OnViewInformation"),
         item("_ViewDeviceScreen", "Device Screen...", R::WhenDeviceConnected,
              "controller.viewScreen"),
         item("_ViewStages", "Downloaded Stages...", R::WhenHasStages, "controller.OnViewStages"),
         spacer(),
         item("_DefaultLayout", "Default Layout", R::AlwaysEnabled, "controller.ViewDefaultLayout"),
         check("_ToggleMultipleIsotherms", "Multiple Isotherms",
               "controller.OnToggleMultipleIsotherms"),
         check("_ToggleOverlapAxes", "Overlap Axes", "controller.OnToggleOverlapAxes"), spacer(),
         item("_ToggleTableChart", "View Chart/Table", R::AlwaysEnabled, "maingui.toggleTable"),
         item("_HYXSettings", "Configure", R::WhenHasDataNotIsotherm, "maingui.OnSetupConfigure")});
    auto tools =
        top("_Tools", "&Tools",
            {sub("_GenerateIsotherm", "Generate &Isotherm", R::AlwaysEnabled,
                 {item("_FromHYX", "From Current File", R::WhenHasData, "maingui.OnImport_HYXData"),
                  item("_FromFile", "From File", R::AlwaysEnabled, "maingui.OnImport_File"),
                  item("_FromData", "From Data", R::AlwaysEnabled, "maingui.OnImport_Data")}),
             sub("_WaterActivityPrediction", "&Water Activity Prediction", R::AlwaysEnabled,
                 {sub("_Grover", "&Grover", R::AlwaysEnabled,
                      {item("_GroverPredictAw", "Grover - Water Activity Prediction",
                            R::AlwaysEnabled, "maingui.OnGroverAwPrediction"),
                       item("_GroverRecipe", "Grover - Water Activity Prediction Recipe",
                            R::AlwaysEnabled, "maingui.OnGroverRecipe"),
                       item("_GroverSolute",
                            "Grover - Prediction of Added Solute to Lower Water Activity",
                            R::AlwaysEnabled, "maingui.OnGroverAddedSolute")}),
                  sub("_Norrish", "&Norrish", R::AlwaysEnabled,
                      {item("_NorrishPredictAw", "Norrish - Water Activity Prediction",
                            R::AlwaysEnabled, "maingui.OnNorrishAwPrediction"),
                       item("_NorrishSolute",
                            "Norrish - Prediction of Added Solute to Lower Water Activity",
                            R::AlwaysEnabled, "maingui.OnNorrishCalcSolute")}),
                  sub("_Ross", "&Ross", R::AlwaysEnabled,
                      {item("_RossRecipe", "Ross - Water Activity Prediction Recipe",
                            R::AlwaysEnabled, "maingui.OnRossRecipe")})}),
             spacer(),
             item("_ViewModels", "View Isotherm Models", R::AlwaysEnabled, "maingui.OnViewModels"),
             item("_Compare", "Compare Isotherms", R::AlwaysEnabled, "maingui.OnCompareIso"),
             item("_HeatSorption", "Temperature Effect - Predicting Water Activity",
                  R::AlwaysEnabled, "maingui.OnHeatSorption"),
             sub("_IngredientMixing", "&Ingredient Mixing", R::AlwaysEnabled,
                 {item("_ChiMixing", "Chi Method - Dry Ingredient Mixing", R::AlwaysEnabled,
                       "maingui.OnChiMixing"),
                  item("_DLPMixing", "DLP Method - Dry Ingredient Mixing", R::AlwaysEnabled,
                       "maingui.OnDlpMixing")}),
             sub("_PackagingCalculations", "&Packaging Calculations", R::AlwaysEnabled,
                 {item("_AwInPackage", "Calculate Water Activity in a Package", R::AlwaysEnabled,
                       "maingui.OnAwInPackage"),
                  item("_PackageConductToGiveShelf", "Calculate WVTR to Give Specific Shelf Life",
                       R::AlwaysEnabled, "maingui.OnPackageConductForShelf"),
                  item("_PackageConductUsingIso",
                       "Calculate WVTR Using Environmental Chamber and an Isotherm",
                       R::AlwaysEnabled, "maingui.OnPackageConduct"),
                  item("_ShelfLife", "Calculate Shelf Life of Product in Package", R::AlwaysEnabled,
                       "maingui.OnShelfLife")}),
             item("_GlassTransition", "Glass Transition", R::AlwaysEnabled,
                  "maingui.OnGlassTransition"),
             spacer(),
             item("_ChemicalStability", "Chemical Stability - Coming Soon", R::AlwaysEnabled,
                  "maingui.OnChemStability"),
             item("_SurfaceArea", "Surface Area - Coming Soon", R::AlwaysEnabled,
                  "maingui.OnSurfaceArea"),
             item("_Kinetics", "Kinetics of Isotherm - Coming Soon", R::AlwaysDisabled,
                  "maingui.OnKinetics")});
    auto help = top(
        "_Help", "&Help",
        {item("_SuiteHelp", "Hygrana Suite &Help", R::AlwaysEnabled, "maingui.OnHelp", "F1"),
         spacer(),
         item("_Feedback", "Send Feedback to &Quorvane", R::AlwaysEnabled, "maingui.OnFeedback"),
         item("_SoftwareUpdates", "Check for Software &Updates", R::AlwaysEnabled,
              "maingui.OnCheckSoftwareUpdates"),
         item("_FirmwareUpdates", "Check for &Firmware Updates", R::WhenDeviceConnected,
              "maingui.OnCheckFirmwareUpdates"),
         spacer(), item("_About", "&About Hygrana Suite", R::AlwaysEnabled, "maingui.OnAbout")});
    return top("HYXDownloaderMainMenu", "BaseMenu", {file, edit, action, view, tools, help});
}

void collectEnabled(const MenuDecl& d, std::vector<std::string> path,
                    std::vector<MenuPathRule>& out) {
    for (const auto& c : d.subMenuList) {
        auto p = path;
        p.push_back(stripMnemonic(c.menuName));
        out.push_back({p, c.rule});
        if (c.hasSubMenus()) collectEnabled(c, p, out);
    }
}

void collectCheckable(const MenuDecl& d, std::vector<std::string> path,
                      std::vector<std::pair<std::vector<std::string>, std::string>>& out) {
    for (const auto& c : d.subMenuList) {
        auto p = path;
        p.push_back(stripMnemonic(c.menuName));
        if (c.checkable) out.push_back({p, c.className});
        if (c.hasSubMenus()) collectCheckable(c, p, out);
    }
}

MenuItem makeItem(const MenuDecl& d, int& nextId) {
    MenuItem m;
    m.id = nextId++;
    m.className = d.className;
    if (d.isSpacer) {
        m.separator = true;
        return m;
    }
    m.label = d.menuName;
    m.handler = d.callbackName;
    m.shortcut = d.keyboardShortcut;
    m.checkable = d.checkable;
    m.isSubMenu = d.hasSubMenus();
    for (const auto& c : d.subMenuList) m.children.push_back(makeItem(c, nextId));
    return m;
}

MenuItem* findIn(std::vector<MenuItem>& items, const std::string& wanted, bool exact) {
    for (auto& it : items) {
        if (it.separator) continue;
        std::string label = stripMnemonic(it.label);
        if (exact ? label == wanted : label.find(wanted) != std::string::npos) return &it;
    }
    return nullptr;
}

MenuItem* findIdIn(std::vector<MenuItem>& items, int id) {
    for (auto& it : items) {
        if (it.id == id) return &it;
        if (auto* hit = findIdIn(it.children, id)) return hit;
    }
    return nullptr;
}

}  // namespace

const MenuDecl& mainMenuDecl() {
    static const MenuDecl root = buildDecl();
    return root;
}

std::string stripMnemonic(const std::string& label) {
    std::string out;
    for (char c : label)
        if (c != '&') out += c;
    return out;
}

std::vector<MenuPathRule> getMenuEnabledList(const MenuDecl& root) {
    std::vector<MenuPathRule> out;
    collectEnabled(root, {}, out);
    return out;
}

MenuBarModel::MenuBarModel(const MenuDecl& root, int firstId) : root_(&root), nextId_(firstId) {
    for (const auto& top : root.subMenuList) menus_.push_back(makeItem(top, nextId_));
}

MenuItem* MenuBarModel::getMenuItem(const std::optional<std::string>& menuName,
                                    const std::optional<std::string>& menuItemName,
                                    const std::optional<std::string>& subMenuName, bool exact) {
    if (!menuName || !menuItemName) return nullptr;
    MenuItem* menu = nullptr;
    for (auto& m : menus_) {
        if (stripMnemonic(m.label) == *menuName) {
            menu = &m;
            break;
        }
    }
    if (!menu) return nullptr;
    MenuItem* hit = findIn(menu->children, *menuItemName, exact);
    if (!hit || !subMenuName) return hit;
    return findIn(hit->children, *subMenuName, exact);
}

MenuItem* MenuBarModel::findById(int id) {
    return findIdIn(menus_, id);
}

MenuItem* MenuBarModel::lookupPath(const std::vector<std::string>& path) {
    switch (path.size()) {
        case 0:
        case 1:
            return nullptr;
        case 2:
            return getMenuItem(path[0], path[1]);
        case 3:
            return getMenuItem(path[0], path[1], path[2]);
        default:
            return getMenuItem(path[0], path[1], path[2], !path[3].empty());
    }
}

void MenuBarModel::updateMenus(const MenuFlags& flags) {
    for (const auto& [path, rule] : getMenuEnabledList(*root_)) {
        if (auto* it = lookupPath(path)) it->enabled = ruleHolds(rule, flags);
    }
    std::vector<std::pair<std::vector<std::string>, std::string>> checkables;
    collectCheckable(*root_, {}, checkables);
    for (const auto& [path, cls] : checkables) {
        auto* it = lookupPath(path);
        if (!it) continue;
        it->checkable = true;
        it->checked = (cls == "_ToggleMultipleIsotherms" && flags.viewMultipleIsotherms) ||
                      (cls == "_ToggleOverlapAxes" && flags.overlapAxes);
    }
    updateMenuLabels(flags.testRunning, flags.linkOpen);
}

void MenuBarModel::updateMenuLabels(bool testRunning, bool linkOpen) {
    if (testRunning) {
        if (auto* it = getMenuItem("Action", "Run Test Wizard...")) {
            it->label = "Edit Test...";
            it->enabled = true;
        }
    } else if (auto* it = getMenuItem("Action", "Edit Test...")) {
        it->label = "Run Test Wizard...";
    }
    if (linkOpen) {
        if (auto* it = getMenuItem("Action", "Connect")) it->label = "Disconnect";
    } else if (auto* it = getMenuItem("Action", "Disconnect")) {
        it->label = "Connect";
    }
}

MenuItem* MenuBarModel::isothermsMenu() {
    for (auto& m : menus_)
        if (m.label == kIsothermsMenu && m.className.empty()) return &m;
    return nullptr;
}

void MenuBarModel::reloadDynamicList(const std::vector<DynamicEntry>& entries) {
    MenuItem* menu = isothermsMenu();
    if (!menu) {
        MenuItem m;
        m.id = nextId_++;
        m.label = kIsothermsMenu;
        m.isSubMenu = true;
        auto pos = menus_.empty() ? menus_.end() : menus_.end() - 1;
        menu = &*menus_.insert(pos, std::move(m));
    }
    menu->children.clear();
    for (const auto& [label, handler] : isothermsMenuStatics()) {
        MenuItem m;
        m.id = nextId_++;
        m.label = label;
        m.handler = handler;
        menu->children.push_back(std::move(m));
    }
    MenuItem sep;
    sep.id = nextId_++;
    sep.separator = true;
    menu->children.push_back(std::move(sep));
    for (const auto& e : entries) {
        MenuItem m;
        m.id = e.id;
        m.label = dynamicLabel(e.fullName);
        m.document = e.fullName;
        m.checkable = true;
        m.checked = e.checked;
        menu->children.push_back(std::move(m));
    }
}

const std::vector<StaticMenuItem>& isothermsMenuStatics() {
    static const std::vector<StaticMenuItem> items = {{"Previous", "maingui.OnPreviousFile"},
                                                      {"Next", "maingui.OnNextFile"},
                                                      {"Close All", "maingui.OnCloseAll"},
                                                      {"Save All", "maingui.OnSaveAll"}};
    return items;
}

std::vector<DynamicEntry> buildMenuList(const std::vector<std::string>& sortedKeys,
                                        const std::optional<std::string>& currentKey) {
    std::vector<DynamicEntry> out;
    int i = 0;
    for (const auto& k : sortedKeys) {
        out.push_back({currentKey && *currentKey == k, k, 100 + i});
        ++i;
    }
    return out;
}

std::string dynamicLabel(const std::string& fullName) {
    auto pos = fullName.find_last_of("\\/");
    return pos == std::string::npos ? fullName : fullName.substr(pos + 1);
}

}  // namespace hyx::app

#include "app/menu_tree.h"

#include <algorithm>

#include "app/command_registry.h"

namespace hyx::app {

namespace {

using Id = CommandId;

MenuDecl cmd(CommandId id) {
    MenuDecl d;
    d.command = id;
    return d;
}

MenuDecl spacer() {
    MenuDecl d;
    d.menuName = "Spacer";
    d.isSpacer = true;
    return d;
}

MenuDecl sub(std::string label, EnableRule rule, std::vector<MenuDecl> children) {
    MenuDecl d;
    d.menuName = std::move(label);
    d.rule = rule;
    d.subMenuList = std::move(children);
    return d;
}

// Top-level menus are never enabled or disabled by a rule.
MenuDecl top(std::string label, std::vector<MenuDecl> children) {
    MenuDecl d = sub(std::move(label), AlwaysDisabled, std::move(children));
    d.isTopLevelMenu = true;
    return d;
}

MenuDecl buildDecl() {
    auto file =
        top("&File", {cmd(Id::OpenFile), cmd(Id::CloseFile), cmd(Id::SaveFile), cmd(Id::SaveAsFile),
                      spacer(), cmd(Id::FindTests), cmd(Id::CatalogSettings), spacer(),
                      sub("E&xport", WhenHasData,
                          {cmd(Id::ExportTable), cmd(Id::ExportChart), cmd(Id::ExportTestReport)}),
                      spacer(), cmd(Id::ExitProgram)});
    auto edit = top("&Edit",
                    {cmd(Id::Copy), cmd(Id::CopyChart), spacer(), cmd(Id::SelectVisible),
                     cmd(Id::SelectAll), spacer(), cmd(Id::PrincipalAxis), cmd(Id::DependentAxes)});
    auto action = top("&Action", {cmd(Id::SetDateTime), spacer(), cmd(Id::Connect),
                                  cmd(Id::Download), cmd(Id::Stop), spacer(), cmd(Id::EraseData),
                                  spacer(), cmd(Id::TestWizard), cmd(Id::StandardsWizard),
                                  cmd(Id::CalculateModels), spacer(), cmd(Id::StandardComparison)});
    auto view = top(
        "&View",
        {cmd(Id::ViewDeviceInformation), cmd(Id::ViewDeviceScreen), cmd(Id::ViewStages), spacer(),
         cmd(Id::DefaultLayout), cmd(Id::ToggleMultipleIsotherms), cmd(Id::ToggleOverlapAxes),
         cmd(Id::ToggleModelCurves), spacer(), cmd(Id::ToggleTableChart), cmd(Id::HYXSettings)});
    auto tools = top(
        "&Tools",
        {sub("Generate &Isotherm", AlwaysEnabled,
             {cmd(Id::FromHYX), cmd(Id::FromFile), cmd(Id::FromData)}),
         sub("&Water Activity Prediction", AlwaysEnabled,
             {sub("&Grover", AlwaysEnabled,
                  {cmd(Id::GroverPredictAw), cmd(Id::GroverRecipe), cmd(Id::GroverSolute)}),
              sub("&Norrish", AlwaysEnabled, {cmd(Id::NorrishPredictAw), cmd(Id::NorrishSolute)}),
              sub("&Ross", AlwaysEnabled, {cmd(Id::RossRecipe)})}),
         spacer(), cmd(Id::ViewModels), cmd(Id::ModelLibrary), cmd(Id::Compare),
         cmd(Id::HeatSorption),
         sub("&Ingredient Mixing", AlwaysEnabled, {cmd(Id::ChiMixing), cmd(Id::DLPMixing)}),
         sub("&Packaging Calculations", AlwaysEnabled,
             {cmd(Id::AwInPackage), cmd(Id::PackageConductToGiveShelf),
              cmd(Id::PackageConductUsingIso), cmd(Id::ShelfLife)}),
         cmd(Id::GlassTransition), spacer(), cmd(Id::ChemicalStability), cmd(Id::SurfaceArea),
         cmd(Id::Kinetics), spacer(), cmd(Id::StandardCheckHistory)});
    auto help = top("&Help", {cmd(Id::SuiteHelp), spacer(), cmd(Id::Feedback),
                              cmd(Id::SoftwareUpdates), cmd(Id::FirmwareUpdates), spacer(),
                              cmd(Id::AuditTrail), spacer(), cmd(Id::About)});
    return top("BaseMenu", {file, edit, action, view, tools, help});
}

MenuItem makeItem(const MenuDecl& d, int& nextId) {
    MenuItem m;
    m.id = nextId++;
    if (d.isSpacer) {
        m.separator = true;
        return m;
    }
    if (d.command) {
        const Command& c = commandRegistry().get(*d.command);
        m.command = c.id;
        m.label = c.label;
        m.shortcut = c.shortcut;
        m.checkable = c.checked != nullptr;
        return m;
    }
    m.label = d.menuName;
    m.rule = d.rule;
    m.isSubMenu = d.hasSubMenus();
    for (const auto& c : d.subMenuList) m.children.push_back(makeItem(c, nextId));
    return m;
}

void collectIds(const MenuDecl& d, std::vector<CommandId>& out) {
    if (d.command) out.push_back(*d.command);
    for (const auto& c : d.subMenuList) collectIds(c, out);
}

void updateItems(std::vector<MenuItem>& items, const CommandState& s) {
    for (auto& it : items) {
        if (it.separator) continue;
        if (it.command) {
            const Command& c = commandRegistry().get(*it.command);
            it.enabled = c.enabled(s);
            it.label = c.menuLabel(s);
            if (c.checked) it.checked = c.checked(s);
        } else if (it.isSubMenu) {
            it.enabled = it.rule(s);
            updateItems(it.children, s);
        }
    }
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

std::vector<CommandId> menuCommandIds(const MenuDecl& root) {
    std::vector<CommandId> out;
    collectIds(root, out);
    for (CommandId id : isothermsMenuStatics()) out.push_back(id);
    return out;
}

const std::vector<CommandId>& toolbarLayout() {
    static const std::vector<CommandId> ids = {
        Id::Connect,    Id::Download,    Id::ExportTable, Id::ToggleTableChart,
        Id::TestWizard, Id::HYXSettings, Id::Stop};
    return ids;
}

MenuBarModel::MenuBarModel(const MenuDecl& root, int firstId) : nextId_(firstId) {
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

void MenuBarModel::updateMenus(const CommandState& state) {
    // Top-level menus are left as they are.
    for (auto& top : menus_) updateItems(top.children, state);
}

const MenuItem* MenuBarModel::isothermsMenu() const {
    return const_cast<MenuBarModel*>(this)->isothermsMenu();
}

MenuItem* MenuBarModel::isothermsMenu() {
    for (auto& m : menus_)
        if (m.label == kIsothermsMenu && m.isDynamic) return &m;
    return nullptr;
}

void MenuBarModel::reloadDynamicList(const std::vector<DynamicEntry>& entries) {
    MenuItem* menu = isothermsMenu();
    if (!menu) {
        MenuItem m;
        m.id = nextId_++;
        m.label = kIsothermsMenu;
        m.isSubMenu = true;
        m.isDynamic = true;
        auto pos = menus_.empty() ? menus_.end() : menus_.end() - 1;
        menu = &*menus_.insert(pos, std::move(m));
    }
    menu->children.clear();
    for (CommandId id : isothermsMenuStatics()) {
        MenuItem m;
        m.id = nextId_++;
        m.command = id;
        m.label = commandRegistry().get(id).label;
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

const std::vector<CommandId>& isothermsMenuStatics() {
    static const std::vector<CommandId> ids = {Id::PreviousFile, Id::NextFile, Id::CloseAll,
                                               Id::SaveAll};
    return ids;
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

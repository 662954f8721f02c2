#include <gtest/gtest.h>

#include "app/document_manager.h"
#include "app/menu_tree.h"
#include "model/test_document.h"

using namespace hyx::app;

namespace {

CommandState noDocument() {
    return {};
}

CommandState isothermDocument() {
    CommandState f;
    f.hasOpenFiles = f.hasViewableData = f.currentIsIsotherm = true;
    return f;
}

CommandState connectedRunning() {
    CommandState f;
    f.connected = f.testRunning = true;
    return f;
}

bool enabled(MenuBarModel& m, const std::string& menu, const std::string& item,
             std::optional<std::string> sub = std::nullopt) {
    MenuItem* it = m.getMenuItem(menu, item, sub, true);
    EXPECT_NE(it, nullptr) << menu << " > " << item;
    return it && it->enabled;
}

}  // namespace

TEST(MenuModel, EnabledStatesPerApplicationState) {
    struct Case {
        const char* name;
        CommandState flags;
        std::vector<std::pair<std::string, std::string>> on, off;
    };
    std::vector<Case> cases = {
        {"no document",
         noDocument(),
         {{"File", "Open"},
          {"File", "Exit"},
          {"Edit", "Principal Axis"},
          {"Edit", "Dependent Axes"},
          {"Action", "Connect"},
          {"Action", "Standard Comparison..."},
          {"View", "Default Layout"},
          {"View", "Multiple Isotherms"},
          {"View", "Overlap Axes"},
          {"View", "View Chart/Table"},
          {"Tools", "Generate Isotherm"},
          {"Tools", "View Isotherm Models"},
          {"Help", "Hygrana Suite Help"},
          {"Help", "About Hygrana Suite"}},
         {{"File", "Close"},
          {"File", "Save"},
          {"File", "Save As..."},
          {"File", "Export"},
          {"Edit", "Copy"},
          {"Edit", "Select All"},
          {"View", "Configure"},
          {"View", "Downloaded Stages..."},
          {"Action", "Calculate Models..."},
          {"Action", "Set Date/Time"},
          {"Action", "Download Data"},
          {"Action", "Run Test Wizard..."},
          {"Action", "Run Standard Test..."},
          {"View", "Device Information..."},
          {"View", "Device Screen..."},
          {"Help", "Check for Firmware Updates"},
          {"Tools", "Kinetics of Isotherm..."},
          {"Tools", "Isotherm Model Library..."}}},
        {"isotherm document",
         isothermDocument(),
         {{"File", "Close"},
          {"File", "Export"},
          {"Edit", "Copy"},
          {"Action", "Calculate Models..."}},
         {{"File", "Save"}, {"File", "Save As..."}, {"View", "Configure"}}},
        {"connected, test running",
         connectedRunning(),
         {{"Action", "Stop Test"},
          {"Action", "Edit Test..."},
          {"Action", "Download Data"},
          {"Help", "Check for Firmware Updates"}},
         {{"Action", "Erase Data"}, {"Tools", "Kinetics of Isotherm..."}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuBarModel m;
        m.updateMenus(c.flags);
        for (const auto& [menu, item] : c.on) EXPECT_TRUE(enabled(m, menu, item)) << item;
        for (const auto& [menu, item] : c.off) EXPECT_FALSE(enabled(m, menu, item)) << item;
    }
    MenuBarModel m;
    m.updateMenus(noDocument());
    EXPECT_FALSE(enabled(m, "Tools", "Generate Isotherm", "From Current File"));
    EXPECT_TRUE(enabled(m, "Tools", "Generate Isotherm", "From File"));
    EXPECT_TRUE(enabled(m, "Tools", "Water Activity Prediction", "Grover"));
}

// The analyses are offered by what the current document holds.
TEST(MenuModel, AnalysesFollowTheCurrentDocument) {
    auto record = [](int type, int method) {
        return "1,788918400,60," + std::string("0.5000,100.0,,,25.0,") + std::to_string(type) +
               "," + std::to_string(method) + ",1,0,0,0,0,0,0,0,0.0";
    };
    struct Case {
        const char* name;
        std::vector<std::string> records;
        bool moisture, kinetics, library;
    };
    const Case cases[] = {
        {"DVS readings and equilibria",
         {record(5, 1), record(4, 1), record(5, 1), record(4, 1), record(6, 1)},
         true,
         true,
         true},
        {"DVS readings without moisture settings",
         {record(5, 1), record(4, 1), record(4, 1), record(6, 1)},
         false,
         true,
         false},
        {"DDI readings only", {record(3, 0), record(3, 0), record(3, 0)}, true, false, true},
        {"no records", {}, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hyx::ValuePtr doc = hyx::createEmptyData();
        if (c.moisture) hyx::setDryWeight(*doc, 90.0);
        hyx::appendRecords(*doc, c.records);
        DocumentManager docs;
        docs.put("test.hyx", doc);
        docs.restoreCurrent("test.hyx");
        CommandState s;
        s.hasOpenFiles = true;
        s.hasViewableData = !c.records.empty();
        s.docs = &docs;
        MenuBarModel m;
        m.updateMenus(s);
        EXPECT_EQ(enabled(m, "Tools", "Kinetics of Isotherm..."), c.kinetics);
        EXPECT_EQ(enabled(m, "Tools", "Isotherm Model Library..."), c.library);
    }
}

TEST(MenuModel, RelabellingFollowsLinkAndTestState) {
    MenuBarModel m;
    m.updateMenus(connectedRunning());
    EXPECT_NE(m.getMenuItem("Action", "Disconnect", std::nullopt, true), nullptr);
    EXPECT_EQ(m.getMenuItem("Action", "Connect", std::nullopt, true), nullptr);
    EXPECT_EQ(m.getMenuItem("Action", "Run Test Wizard..."), nullptr);

    CommandState connectedIdle;
    connectedIdle.connected = true;
    m.updateMenus(connectedIdle);
    EXPECT_TRUE(enabled(m, "Action", "Run Test Wizard..."));
    EXPECT_TRUE(enabled(m, "Action", "Erase Data"));
    EXPECT_FALSE(enabled(m, "Action", "Stop Test"));

    m.updateMenus(noDocument());
    EXPECT_NE(m.getMenuItem("Action", "Connect", std::nullopt, true), nullptr);
    EXPECT_FALSE(enabled(m, "Action", "Run Test Wizard..."));
}

TEST(MenuModel, LookupTakesTheFirstSubstringMatch) {
    MenuBarModel m;
    EXPECT_EQ(m.getMenuItem("Edit", "Copy")->label, "&Copy");
    EXPECT_EQ(m.getMenuItem("File", "Save")->label, "Save");
    EXPECT_EQ(m.getMenuItem("File", "Export", "Table...")->label, "Table...");
    EXPECT_EQ(m.getMenuItem("File", std::nullopt), nullptr);
    EXPECT_EQ(m.getMenuItem(std::nullopt, "Open"), nullptr);
    EXPECT_EQ(m.getMenuItem("Nope", "Open"), nullptr);
    EXPECT_EQ(m.getMenuItem("Action", "connect"), nullptr);  // case-sensitive
}

TEST(MenuModel, CheckMarksFollowViewFlags) {
    MenuBarModel m;
    CommandState f;
    f.overlapAxes = true;
    m.updateMenus(f);
    EXPECT_TRUE(m.getMenuItem("View", "Overlap Axes")->checked);
    EXPECT_FALSE(m.getMenuItem("View", "Multiple Isotherms")->checked);
    f.overlapAxes = false;
    f.viewMultipleIsotherms = true;
    m.updateMenus(f);
    EXPECT_FALSE(m.getMenuItem("View", "Overlap Axes")->checked);
    EXPECT_TRUE(m.getMenuItem("View", "Multiple Isotherms")->checked);
}

TEST(MenuModel, IsothermsMenuListsOpenDocuments) {
    MenuBarModel m;
    m.reloadDynamicList({});
    ASSERT_NE(m.isothermsMenu(), nullptr);
    EXPECT_EQ(m.menus()[m.menus().size() - 2].label, "Isotherms");
    EXPECT_EQ(m.menus().back().label, "&Help");
    ASSERT_EQ(m.isothermsMenu()->children.size(), 5u);
    EXPECT_TRUE(m.isothermsMenu()->children[4].separator);

    auto entries =
        buildMenuList({"/d/a.hyx", "/d/b.isotherm", "c.hyx"}, std::string("/d/b.isotherm"));
    m.reloadDynamicList(entries);
    const auto& items = m.isothermsMenu()->children;
    ASSERT_EQ(items.size(), 8u);
    std::vector<std::tuple<int, std::string, bool>> expected = {
        {100, "a.hyx", false}, {101, "b.isotherm", true}, {102, "c.hyx", false}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items[5 + i].id, std::get<0>(expected[i]));
        EXPECT_EQ(items[5 + i].label, std::get<1>(expected[i]));
        EXPECT_EQ(items[5 + i].checked, std::get<2>(expected[i]));
    }
    EXPECT_EQ(dynamicLabel("C:\\tests\\a.hyx"), "a.hyx");
    // Reloading keeps one Isotherms menu.
    m.reloadDynamicList(entries);
    EXPECT_EQ(m.menus().size(), 7u);
}

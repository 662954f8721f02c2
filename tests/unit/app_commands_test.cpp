// The command registry: every menu item, tool-bar button and accelerator reaches a command,
// the features still to come answer with the shared notice, and the tool-bar dispatch.
#include <gtest/gtest.h>

#include <set>

#include "app/command_registry.h"
#include "app/hyx_downloader.h"
#include "app/main_window.h"
#include "app_fakes.h"
#include "model/test_document.h"
#include "support/log.h"
#include "temp_dir.h"

using namespace hyx;
using namespace hyx::app;
using namespace hyx::app::testing;

namespace {

class CommandsTest : public ::testing::Test {
protected:
    ScriptedDialogs dialogs;
    HYXDownloader dt{dialogs};
    FakeWindow win{dt};
};

}  // namespace

TEST_F(CommandsTest, EveryMenuToolbarAndKeyEntryResolves) {
    const CommandRegistry& r = commandRegistry();
    // Every id is declared once (the registry refuses anything else), with a label and a
    // stable name; names are unique.
    ASSERT_EQ(r.all().size(), static_cast<std::size_t>(CommandId::Count));
    std::set<std::string> names;
    for (const Command* c : r.all()) {
        EXPECT_EQ(&r.get(c->id), c);
        EXPECT_TRUE(names.insert(c->name).second) << c->name;
        EXPECT_NE(std::string(c->label), "") << c->name;
    }
    // Every command is reachable: placed in a menu, on the tool bar or bound to a key; the
    // tool bar's commands have slots and are all in a menu as well.
    std::set<CommandId> reachable;
    for (CommandId id : menuCommandIds())
        EXPECT_TRUE(reachable.insert(id).second) << r.get(id).name;
    for (const Command* c : r.toolbar()) {
        ASSERT_TRUE(c->tool) << c->name;
        EXPECT_TRUE(reachable.count(c->id)) << c->name;
    }
    std::vector<std::string> keys;
    for (const Command* c : r.windowKeys()) {
        EXPECT_TRUE(reachable.insert(c->id).second) << c->name;
        keys.push_back(c->shortcut);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Ctrl+L", "F3", "Ctrl+E"}));
    EXPECT_EQ(reachable.size(), r.all().size());
    // The live bar carries the command of every item.
    std::function<void(const std::vector<MenuItem>&)> walk = [&](const auto& items) {
        for (const auto& it : items) {
            if (!it.separator && !it.isSubMenu) {
                EXPECT_TRUE(it.command.has_value() || !it.document.empty()) << it.label;
            }
            walk(it.children);
        }
    };
    walk(dt.commands.menuModel.menus());
}

TEST_F(CommandsTest, DeclaredShortcutsReachTheMenuBar) {
    std::map<std::string, std::string> shortcuts;
    std::function<void(const std::vector<MenuItem>&)> walk = [&](const auto& items) {
        for (const auto& it : items) {
            if (!it.shortcut.empty()) shortcuts[stripMnemonic(it.label)] = it.shortcut;
            walk(it.children);
        }
    };
    walk(dt.commands.menuModel.menus());
    EXPECT_EQ(shortcuts, (std::map<std::string, std::string>{{"Open", "Ctrl+O"},
                                                             {"Save As...", "Ctrl+Shift+S"},
                                                             {"Exit", "Ctrl+Q"},
                                                             {"Copy", "Ctrl+C"},
                                                             {"Select All", "Ctrl+A"},
                                                             {"Hygrana Suite Help", "F1"}}));
}

TEST_F(CommandsTest, CommandsReachTheirFeature) {
    struct Case {
        CommandId id;
        std::vector<std::string> shown;
        std::vector<std::string> viewCalls;
    } cases[] = {
        {CommandId::ExportTable, {"info:Nothing to export"}, {}},
        {CommandId::CopyChart, {}, {"copyChart"}},
        {CommandId::TestWizard, {"info:No Window"}, {}},
        {CommandId::FromFile, {"info:No Window"}, {}},
        {CommandId::GlassTransition, {"info:No Window"}, {}},
        {CommandId::SoftwareUpdates, {"info:Software Updates"}, {}},
        {CommandId::Copy, {}, {"copy"}},
        {CommandId::ExitProgram, {}, {"close"}},
        {CommandId::SuiteHelp, {}, {"help"}},
        {CommandId::ShowConsole, {}, {"console"}},
        {CommandId::PrincipalAxis, {"single:Principal Axis"}, {}},
        {CommandId::EraseData, {"yesno-default-no:Confirm Erase"}, {}},
    };
    for (const auto& c : cases) {
        const char* name = commandRegistry().get(c.id).name;
        dialogs.shown.clear();
        win.viewCalls.clear();
        dt.commands.run(c.id);
        EXPECT_EQ(dialogs.shown, c.shown) << name;
        EXPECT_EQ(win.viewCalls, c.viewCalls) << name;
    }
}

TEST_F(CommandsTest, FailingCommandIsShownAndTheToolBarUnlocks) {
    // Erasing without a link fails inside the command: the box says so, the status is Ready.
    dialogs.defaultYes = true;
    dt.commands.run(CommandId::EraseData);
    EXPECT_EQ(dialogs.boxes.back(),
              "error|Erase Data Failed|The following error has occurred: No instrument is "
              "connected.");

    dialogs.boxes.clear();
    dt.commands.OnToolClick("export");
    EXPECT_EQ(dialogs.shown.back(), "info:Nothing to export");
    EXPECT_FALSE(dt.commands.buttonLocked());
    EXPECT_EQ(win.statuses.back(), "Ready");
}

TEST_F(CommandsTest, ToolClickWhileAnotherRunsIsDropped) {
    // The first click's dialog lets a second click in; that one is ignored.
    int inner = 0;
    struct Reentrant : ScriptedDialogs {
        std::function<void()> during;
        void showerror(const std::string& t, const std::string& m) override {
            ScriptedDialogs::showerror(t, m);
            if (during) std::exchange(during, nullptr)();
        }
    };
    Reentrant d;
    HYXDownloader ctl{d};
    FakeWindow w{ctl};
    d.during = [&] {
        EXPECT_TRUE(ctl.commands.buttonLocked());
        ctl.commands.OnToolClick("wizard");
        ++inner;
    };
    ctl.commands.OnToolClick("Download");  // without an instrument: "download Failed"
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(d.shown, std::vector<std::string>{"error:download Failed"});
    EXPECT_FALSE(ctl.commands.buttonLocked());
}

TEST_F(CommandsTest, ToolBarAndMenusReadTheSameRules) {
    const CommandRegistry& r = commandRegistry();
    ASSERT_NE(r.toolCommand("stop"), nullptr);
    EXPECT_EQ(r.toolCommand("STOP")->id, CommandId::Stop);
    EXPECT_EQ(r.toolCommand("Table")->id, CommandId::ToggleTableChart);
    EXPECT_EQ(r.toolCommand("print"), nullptr);
    std::vector<std::string> keys;
    for (const auto& b : dt.commands.toolbar.buttons) keys.push_back(b.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"connect", "download", "export", "table", "wizard",
                                              "configure", "stop"}));

    // In every state, a button is enabled exactly when its menu item is.
    CommandState states[4];
    states[1].hasViewableData = true;
    states[2].hasViewableData = states[2].currentIsIsotherm = true;
    states[3].connected = states[3].testRunning = states[3].gridShown = true;
    for (const auto& s : states) {
        MenuBarModel bar;
        bar.updateMenus(s);
        const ToolbarState tools = toolbarFor(s);
        std::function<const MenuItem*(const std::vector<MenuItem>&, CommandId)> find =
            [&](const auto& items, CommandId id) -> const MenuItem* {
            for (const auto& it : items) {
                if (it.command == id) return &it;
                if (const MenuItem* hit = find(it.children, id)) return hit;
            }
            return nullptr;
        };
        for (const auto& b : tools.buttons) {
            const MenuItem* item = nullptr;
            for (const auto& top : bar.menus())
                if (!item) item = find(top.children, b.command);
            ASSERT_NE(item, nullptr) << b.key;
            EXPECT_EQ(item->enabled, b.enabled) << b.key;
        }
        EXPECT_EQ(tools.portEnabled, !s.connected);
    }
    const ToolbarState running = toolbarFor(states[3]);
    EXPECT_EQ(running.button("connect").label, "Disconnect");
    EXPECT_EQ(running.button("connect").image, "disconnect.png");
    EXPECT_EQ(running.button("wizard").label, "Edit");
    EXPECT_EQ(running.button("table").label, "Chart");
    EXPECT_TRUE(running.button("stop").enabled);
}

TEST_F(CommandsTest, TableButtonSwapsChartAndGrid) {
    testsupport::TempDir dir("hyx-commands");
    writeTestFile(dir.file("a.hyx"), makeTestDocument(3));
    dt.open(dir.file("a.hyx"));
    dt.updateMenuAndToolbar();
    EXPECT_TRUE(win.toolbar.button("export").enabled);
    EXPECT_TRUE(win.toolbar.button("configure").enabled);

    dt.commands.OnToolClick("table");
    EXPECT_TRUE(dt.gridShown);
    EXPECT_EQ(win.toolbar.button("table").label, "Chart");
    EXPECT_EQ(win.toolbar.button("table").image, "chart.png");

    // Back to the chart with a record marked: the chart is drawn again in the default layout.
    int draws = win.draws;
    win.marks = {2};
    dt.commands.OnToolClick("table");
    EXPECT_FALSE(dt.gridShown);
    EXPECT_EQ(win.toolbar.button("table").label, "Table");
    EXPECT_GT(win.draws, draws);
    EXPECT_FALSE(win.lastPreserve);
    EXPECT_EQ(dt.view.hiddenSet(dir.file("a.hyx")), std::unordered_set<std::int64_t>{2});

    // No dependent axis: the grid stays and says why.
    dt.commands.OnToolClick("table");
    dt.view.axisSelections.clear();
    dt.commands.OnToolClick("table");
    EXPECT_TRUE(dt.gridShown);
    EXPECT_EQ(dialogs.shown.back(), "error:No Data To Chart");
    EXPECT_FALSE(dt.commands.buttonLocked());
}

TEST_F(CommandsTest, BusyFollowsTheStatusNotItsText) {
    // A progress text that happens to read "Ready" keeps the program busy; a command's end
    // is the ready state.
    dt.updateStatus(0, "Ready");
    EXPECT_TRUE(dt.status().busy);
    dt.commands.OnToolClick("export");
    EXPECT_EQ(dt.status(), Status::ready());
}

TEST_F(CommandsTest, ViewLogSaysWhereTheLogIsWhenNoViewerOpensIt) {
    // Without a log file (headless, standard error) and with a viewer that fails, a box says
    // where the log is; with a working viewer nothing is shown.
    dt.commands.run(CommandId::ViewLog);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"info:View Log"});
    testsupport::TempDir dir("hyx-viewlog");
    ASSERT_TRUE(openLogFile(dir.file("run.log")));
    win.viewerOpens = false;
    dialogs.shown.clear();
    dt.commands.run(CommandId::ViewLog);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"info:View Log"});
    EXPECT_NE(dialogs.boxes.back().find(dir.file("run.log")), std::string::npos);
    dialogs.shown.clear();
    win.viewerOpens = true;
    dt.commands.run(CommandId::ViewLog);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(win.viewCalls.back(), "open:" + dir.file("run.log"));
    closeLogFile();
}

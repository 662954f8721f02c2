// The command registry: every menu item, tool-bar button and accelerator reaches a command,
// the features still to come answer with the shared notice, and the tool-bar dispatch.
#include <gtest/gtest.h>

#include <set>

#include "app/command_registry.h"
#include "app/hyx_downloader.h"
#include "app_fakes.h"
#include "model/test_document.h"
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
    std::vector<std::string> wanted = menuCommandIds();
    for (const auto& t : toolbarEntries()) wanted.push_back(t.command);
    for (const auto& a : windowAccelerators()) wanted.push_back(a.command);
    ASSERT_GT(wanted.size(), 60u);
    for (const auto& id : wanted) EXPECT_TRUE(win.commands.has(id)) << id;
    // Nothing is registered that no menu, button or key can reach.
    std::set<std::string> reachable(wanted.begin(), wanted.end());
    for (const auto& id : win.commands.ids()) EXPECT_TRUE(reachable.count(id)) << id;
}

TEST_F(CommandsTest, DeclaredShortcutsReachTheMenuBar) {
    std::map<std::string, std::string> shortcuts;
    std::function<void(const std::vector<MenuItem>&)> walk = [&](const auto& items) {
        for (const auto& it : items) {
            if (!it.shortcut.empty()) shortcuts[stripMnemonic(it.label)] = it.shortcut;
            walk(it.children);
        }
    };
    walk(win.menuModel.menus());
    EXPECT_EQ(shortcuts, (std::map<std::string, std::string>{{"Open", "Ctrl+O"},
                                                             {"Save As...", "Ctrl+Shift+S"},
                                                             {"Exit", "Ctrl+Q"},
                                                             {"Copy", "Ctrl+C"},
                                                             {"Select All", "Ctrl+A"},
                                                             {"Hygrana Suite Help", "F1"}}));
}

TEST_F(CommandsTest, CommandsReachTheirFeature) {
    struct Case {
        const char* id;
        std::vector<std::string> shown;
        std::vector<std::string> viewCalls;
    } cases[] = {
        {"maingui.createReport", {"info:Nothing to export"}, {}},
        {"maingui.copyPlotToClipboard", {}, {"copyChart"}},
        {"maingui.OnWizard", {"info:Not Available"}, {}},
        {"maingui.OnImport_File", {"info:Not Available"}, {}},
        {"maingui.OnGlassTransition", {"info:Not Available"}, {}},
        {"maingui.OnCopy", {}, {"copy"}},
        {"maingui.OnQuit", {}, {"close"}},
        {"maingui.OnHelp", {}, {"help"}},
        {"controller.showConsole", {}, {"console"}},
        {"controller.principalaxis", {"single:Principal Axis"}, {}},
        {"maingui.OnEraseData", {"yesno:Confirm Erase"}, {}},
    };
    for (const auto& c : cases) {
        dialogs.shown.clear();
        win.viewCalls.clear();
        EXPECT_TRUE(win.runCommand(c.id)) << c.id;
        EXPECT_EQ(dialogs.shown, c.shown) << c.id;
        EXPECT_EQ(win.viewCalls, c.viewCalls) << c.id;
    }
    EXPECT_FALSE(win.runCommand("maingui.NoSuchCommand"));
}

TEST_F(CommandsTest, FailingCommandIsShownAndTheToolBarUnlocks) {
    // Erasing without a link fails inside the command: the box says so, the status is Ready.
    dialogs.defaultYes = true;
    EXPECT_TRUE(win.runCommand("maingui.OnEraseData"));
    EXPECT_EQ(dialogs.boxes.back(),
              "error|Error|The following error has occurred: No instrument is connected.");

    dialogs.boxes.clear();
    win.OnToolClick("export");
    EXPECT_EQ(dialogs.shown.back(), "info:Nothing to export");
    EXPECT_FALSE(win.buttonLocked());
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
        EXPECT_TRUE(w.buttonLocked());
        w.OnToolClick("wizard");
        ++inner;
    };
    w.OnToolClick("Download");  // without an instrument: "download Failed"
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(d.shown, std::vector<std::string>{"error:download Failed"});
    EXPECT_FALSE(w.buttonLocked());
}

TEST_F(CommandsTest, ToolbarKeysAreFoundInAnyCase) {
    ASSERT_NE(toolbarEntry("stop"), nullptr);
    EXPECT_STREQ(toolbarEntry("STOP")->command, "maingui.OnStop");
    EXPECT_STREQ(toolbarEntry("Table")->command, "maingui.toggleTable");
    EXPECT_EQ(toolbarEntry("print"), nullptr);
}

TEST_F(CommandsTest, TableButtonSwapsChartAndGrid) {
    testsupport::TempDir dir("hyx-commands");
    writeTestFile(dir.file("a.hyx"), makeTestDocument(3));
    dt.open(dir.file("a.hyx"));
    dt.updateMenuAndToolbar();
    EXPECT_TRUE(win.toolbar.exportEnabled);
    EXPECT_TRUE(win.toolbar.configureEnabled);

    win.OnToolClick("table");
    EXPECT_TRUE(win.gridShown);
    EXPECT_EQ(win.toolbar.tableLabel, "Chart");
    EXPECT_EQ(win.toolbar.tableImage, "chart.png");

    // Back to the chart with a record marked: the chart is drawn again in the default layout.
    int draws = win.draws;
    win.marks = {2};
    win.OnToolClick("table");
    EXPECT_FALSE(win.gridShown);
    EXPECT_EQ(win.toolbar.tableLabel, "Table");
    EXPECT_GT(win.draws, draws);
    EXPECT_FALSE(win.lastPreserve);
    EXPECT_EQ(dt.view.hiddenSet(dir.file("a.hyx")), std::unordered_set<std::int64_t>{2});

    // No dependent axis: the grid stays and says why.
    win.OnToolClick("table");
    dt.view.axisSelections.clear();
    win.OnToolClick("table");
    EXPECT_TRUE(win.gridShown);
    EXPECT_EQ(dialogs.shown.back(), "error:No Data To Chart");
    EXPECT_FALSE(win.buttonLocked());
}

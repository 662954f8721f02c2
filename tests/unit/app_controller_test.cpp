#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/hyx_downloader.h"
#include "app_fakes.h"
#include "model/object_stream.h"
#include "model/test_document.h"
#include "temp_dir.h"

using namespace hyx;
using namespace hyx::app;
using namespace hyx::app::testing;
namespace fs = std::filesystem;

namespace {

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tmp.path();
        dt.docs.setBackupFile(dir / "backup.hyx");
        dt.saveSettings = [this](const nlohmann::json& s) { savedSettings = s; };
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string& name, int records = 3, bool firmware = true) {
        auto p = (dir / name).string();
        writeTestFile(p, makeTestDocument(records, firmware));
        return p;
    }
    void markDirty(const std::string& key) { setDirty(*dt.docs.openFiles().at(key), true); }

    hyx::testsupport::TempDir tmp{"hyx-app"};
    fs::path dir;
    ScriptedDialogs dialogs;
    hyx::testsupport::ScriptedForms forms{dialogs};
    HYXDownloader dt{dialogs};
    bool formsSet = (dt.forms = &forms, true);
    FakeWindow win{dt};
    std::optional<nlohmann::json> savedSettings;
};

}  // namespace

TEST_F(ControllerTest, OpenFilesTheDocumentAndShowsIt) {
    auto a = file("a.hyx");
    dt.open(a);
    EXPECT_EQ(*dt.docs.currentOpen(), a);
    EXPECT_EQ(win.title, "Hygrana Suite 1.0.1391 - Sample");
    EXPECT_EQ(win.tableRows, 3);
    EXPECT_FALSE(win.lastPreserve);  // default layout
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(dt.commands.state.hasViewableData);
    ASSERT_EQ(dt.commands.menuModel.isothermsMenu()->children.size(), 6u);
    EXPECT_TRUE(dt.commands.menuModel.isothermsMenu()->children[5].checked);
}

TEST_F(ControllerTest, ReopeningAChangedDocumentAsksFirst) {
    auto a = file("a.hyx");
    auto b = file("b.hyx", 5);
    dt.open(a);
    dt.open(b);
    markDirty(a);
    // Keep: the changes stay and the document becomes the current one.
    dialogs.openPaths = {a};
    dialogs.yesNo = {false};
    dt.OnOpenFile();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"yesno:Reload File"});
    EXPECT_TRUE(isDirty(*dt.docs.document(a)));
    EXPECT_EQ(*dt.docs.currentOpen(), a);
    // Reload: the file's content replaces the changes.
    dialogs.shown.clear();
    dialogs.openPaths = {a};
    dialogs.yesNo = {true};
    dt.OnOpenFile();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"yesno:Reload File"});
    EXPECT_FALSE(isDirty(*dt.docs.document(a)));
    // An unchanged open document is read again without a question.
    dialogs.shown.clear();
    dialogs.openPaths = {b};
    dt.OnOpenFile();
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ControllerTest, CloseAllRefreshesTheToolBar) {
    dt.open(file("a.hyx"));
    ASSERT_TRUE(win.toolbar.button("export").enabled);
    ASSERT_TRUE(win.toolbar.button("configure").enabled);
    dt.commands.run(CommandId::CloseAll);
    EXPECT_FALSE(win.toolbar.button("export").enabled);
    EXPECT_FALSE(win.toolbar.button("configure").enabled);
}

TEST_F(ControllerTest, PreBetaNoticeForFilesWithoutFirmware) {
    dt.open(file("old.hyx", 2, false));
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"info:Pre-Beta HYX File"});
    dialogs.shown.clear();
    // Isotherm documents never get the notice.
    auto iso = (dir / "x.isotherm").string();
    fs::copy_file(dir / "old.hyx", iso);
    try {
        dt.open(iso);
    } catch (const std::exception&) {
        // Not a valid isotherm for the view; the notice decision comes first anyway.
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ControllerTest, UnreadableFileKeepsTheCurrentDocument) {
    auto a = file("a.hyx");
    dt.open(a);
    auto bad = dir / "bad.hyx";
    std::ofstream(bad) << "this is not an object stream";
    dialogs.openPaths.push_back(bad.string());
    dt.OnOpenFile();
    EXPECT_EQ(*dt.docs.currentOpen(), a);
    EXPECT_EQ(dt.docs.openFiles().size(), 1u);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"error:Open Failed"});
    EXPECT_EQ(dialogs.texts,
              std::vector<std::string>{"Could not open bad.hyx.\nThe file is not a test file: it "
                                       "is a different kind of file."});
    EXPECT_EQ(dialogs.lastOpenPrompt, "Choose hyx or isotherm file to restore");
}

TEST_F(ControllerTest, CloseMakesFirstRemainingKeyCurrent) {
    auto a = file("a.hyx"), b = file("b.hyx"), c = file("c.hyx");
    dt.open(c);
    dt.open(a);
    dt.open(b);
    dt.OnCloseFile();
    EXPECT_EQ(*dt.docs.currentOpen(), a);
    dt.OnCloseFile();
    dt.OnCloseFile();
    EXPECT_EQ(*dt.docs.currentOpen(), "");
    EXPECT_FALSE(dt.getOpenName());
    EXPECT_EQ(win.title, "Hygrana Suite 1.0.1391");
    EXPECT_GT(win.clears, 0);
    dt.OnCloseFile();  // nothing open: nothing happens
}

TEST_F(ControllerTest, CloseGuardAnswers) {
    struct Case {
        const char* name;
        std::optional<bool> answer;
        std::string savePath;  // for Yes
        bool stillOpen;
    };
    std::vector<Case> cases = {{"cancel", std::nullopt, "", true},
                               {"no", false, "", false},
                               {"yes, saved", true, "saved.hyx", false},
                               {"yes, save dialog cancelled", true, "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = file("a.hyx");
        dt.open(a);
        markDirty(a);
        dialogs.yesNoCancel.push_back(c.answer);
        if (c.answer && *c.answer)
            dialogs.savePaths.push_back(c.savePath.empty() ? "" : (dir / c.savePath).string());
        dt.OnCloseFile();
        EXPECT_EQ(dt.docs.openFiles().size(), c.stillOpen ? 1u : 0u);
        if (!c.savePath.empty()) {
            EXPECT_TRUE(fs::exists(dir / c.savePath));
        }
        dt.closeAll();
    }
}

TEST_F(ControllerTest, SaveAsUntitledRefilesAndMovesConnectedKey) {
    dt.docs.put("1234-Untitled.hyx", makeTestDocument(2));
    dt.docs.select("1234-Untitled.hyx");
    dt.docs.setConnected("1234-Untitled.hyx");
    auto target = (dir / "a").string();  // extension added
    dialogs.savePaths.push_back(target);
    dt.OnSaveFile();
    EXPECT_NE(dialogs.lastSaveDefault.find("Sample-"), std::string::npos);
    EXPECT_EQ(*dt.docs.currentOpen(), target + ".hyx");
    EXPECT_EQ(*dt.docs.currentConnected(), target + ".hyx");
    EXPECT_EQ(dt.docs.openFiles().count("1234-Untitled.hyx"), 0u);
    EXPECT_TRUE(fs::exists(target + ".hyx"));
}

TEST_F(ControllerTest, SaveWritesDirtyAsItWasAndClearsIt) {
    auto a = file("a.hyx");
    dt.open(a);
    markDirty(a);
    dt.OnSaveFile();
    EXPECT_FALSE(isDirty(*dt.docs.current()));
    auto stored = readObjectStreamFile(a);
    EXPECT_TRUE(stored->get("dirty")->asBool());
    // Saving to the backup path keeps the key.
    EXPECT_FALSE(dt.save(dt.docs.backupFile().string()));
    EXPECT_EQ(*dt.docs.currentOpen(), a);
}

TEST_F(ControllerTest, SaveFailureKeepsKeyAndChanges) {
    auto a = file("a.hyx");
    dt.open(a);
    markDirty(a);
    dialogs.savePaths.push_back((dir / "missing-folder" / "x.hyx").string());
    dt.OnSaveAsFile();
    EXPECT_EQ(*dt.docs.currentOpen(), a);
    EXPECT_TRUE(isDirty(*dt.docs.current()));
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"error:Save Failed"});
}

TEST_F(ControllerTest, PreviousAndNextWrapInSortedOrder) {
    auto a = file("a.hyx"), b = file("b.hyx"), c = file("c.hyx");
    dt.open(b);
    dt.open(c);
    dt.open(a);
    dt.OnPreviousFile();
    EXPECT_EQ(*dt.docs.currentOpen(), c);
    dt.OnNextFile();
    EXPECT_EQ(*dt.docs.currentOpen(), a);
    dt.OnNextFile();
    EXPECT_EQ(*dt.docs.currentOpen(), b);
    dt.selectDocument(c);
    EXPECT_EQ(*dt.docs.currentOpen(), c);
    dt.closeAll();
    dt.OnNextFile();  // nothing open
    EXPECT_EQ(*dt.docs.currentOpen(), "");
}

TEST_F(ControllerTest, SaveAllWritesEveryDocumentUnderItsKey) {
    auto a = file("a.hyx"), b = file("b.hyx");
    dt.open(a);
    dt.open(b);
    markDirty(a);
    fs::remove(a);
    fs::remove(b);
    dt.OnSaveAll();
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_TRUE(dt.docs.dirtyKeys().empty());
    EXPECT_EQ(*dt.docs.currentOpen(), b);
}

TEST_F(ControllerTest, CloseOthersNeedsAnOpenKey) {
    auto a = file("a.hyx"), b = file("b.hyx");
    dt.open(a);
    dt.open(b);
    EXPECT_THROW(dt.closeOthers("nope.hyx"), DocumentError);
    EXPECT_EQ(dt.docs.openFiles().size(), 2u);
    dt.closeOthers(a);
    EXPECT_EQ(dt.docs.openFiles().size(), 1u);
    EXPECT_EQ(*dt.docs.currentOpen(), a);
}

TEST_F(ControllerTest, QuitAsksAboutEveryChangedDocument) {
    auto a = file("a.hyx"), b = file("b.hyx"), c = file("c.hyx");
    dt.open(a);
    dt.open(b);
    dt.open(c);
    markDirty(a);
    markDirty(c);
    // Cancel on the second question keeps the program running.
    dialogs.yesNoCancel = {false, std::nullopt};
    EXPECT_FALSE(dt.handleQuit());
    EXPECT_FALSE(win.destroyed);
    EXPECT_FALSE(savedSettings);
    EXPECT_EQ(*dt.docs.currentOpen(), a);  // the document asked about is shown
    EXPECT_TRUE(isDirty(*dt.docs.openFiles().at(a)));

    dialogs.shown.clear();
    dialogs.yesNoCancel = {false, false};
    EXPECT_TRUE(dt.handleQuit());
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_TRUE(win.destroyed);
    ASSERT_TRUE(savedSettings);
    EXPECT_EQ((*savedSettings)["posx"], 10);
    EXPECT_EQ((*savedSettings)["sizey"], 700);
}

TEST_F(ControllerTest, QuitWithoutChangesAsksNothing) {
    dt.open(file("a.hyx"));
    EXPECT_TRUE(dt.handleQuit());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ControllerTest, WindowPlaceFromSettings) {
    struct Case {
        nlohmann::json settings;
        WindowPlace want;
    };
    std::vector<Case> cases = {
        {nlohmann::json::object(), {-1, -1, 1024, 600}},
        {{{"sizex", 500}, {"sizey", 300}, {"posx", 5}, {"posy", 7}}, {5, 7, 640, 480}},
        {{{"posx", -20}, {"posy", 40}, {"sizex", 900}, {"sizey", "x"}}, {-1, 40, 900, 600}},
    };
    for (const auto& c : cases) {
        dt.settings = c.settings;
        auto p = dt.placeFromSettings();
        EXPECT_EQ(std::tie(p.posx, p.posy, p.sizex, p.sizey),
                  std::tie(c.want.posx, c.want.posy, c.want.sizex, c.want.sizey))
            << c.settings.dump();
    }
}

TEST_F(ControllerTest, CommandLineOpensTestAndIsothermFilesAndNamesTheOthers) {
    auto a = file("Test1.HYX");
    auto cfg = file("stages.hconfig");
    auto iso = (dir / "Iso.ISOTHERM").string();
    fs::copy_file(fs::path(TEST_DATA_DIR) / "isotherm" / "numpy_written.isotherm", iso);
    dt.OnPostSplash({cfg, a, iso, (dir / "missing.hyx").string()});
    EXPECT_EQ(dt.docs.openFiles().size(), 2u);
    EXPECT_EQ(dt.docs.openFiles().count(a), 1u);
    EXPECT_EQ(*dt.docs.currentOpen(), iso);
    EXPECT_EQ(dt.view.principalAxis, "Water Activity");
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"error:Open Failed", "warning:Not Opened"}));
    EXPECT_EQ(dialogs.texts[0],
              "Could not open missing.hyx.\nThe file does not exist; it may have been moved, "
              "renamed or deleted.");
    EXPECT_NE(dialogs.texts[1].find("\n" + cfg), std::string::npos);
}

TEST_F(ControllerTest, UpperCaseOrMissingExtensionIsATestFile) {
    dt.open(file("a.hyx"));
    const auto testLabels = win.tableLabels;
    for (const char* name : {"RUN1.HYX", "RUN1"}) {
        SCOPED_TRACE(name);
        dialogs.openPaths.push_back(file(name));
        dt.OnOpenFile();
        EXPECT_EQ(win.tableLabels, testLabels);
        EXPECT_TRUE(win.toolbar.button("configure").enabled);
        EXPECT_FALSE(dt.commands.state.currentIsIsotherm);
    }
}

TEST_F(ControllerTest, FailedOpenAddsNothing) {
    // Readable files whose records cannot be shown: one new, one over an open document.
    auto broken = [&](const std::string& name) {
        ValuePtr doc = makeTestDocument(2, false);
        doc->get("data")->items().push_back(Value::text("3,700000180,180,0.25"));
        auto p = (dir / name).string();
        writeTestFile(p, doc);
        return p;
    };
    auto a = file("a.hyx"), b = file("b.hyx");
    dt.open(b);
    dt.open(a);
    const std::string title = win.title;
    auto newOne = broken("new.hyx");
    fs::remove(b);
    broken("b.hyx");
    for (const auto& path : {newOne, b}) {
        SCOPED_TRACE(path);
        dialogs.shown.clear();
        dialogs.openPaths.push_back(path);
        dt.OnOpenFile();
        EXPECT_EQ(dt.docs.openFiles().size(), 2u);
        EXPECT_EQ(dt.docs.openFiles().at(b)->get("data")->items().size(), 3u);  // the open one
        EXPECT_EQ(*dt.docs.currentOpen(), a);
        EXPECT_EQ(win.title, title);
        EXPECT_EQ(win.tableRows, 3);
        EXPECT_EQ(dt.commands.menuModel.isothermsMenu()->children.size(),
                  7u);  // 5 fixed + 2 documents
        EXPECT_TRUE(win.toolbar.button("configure").enabled);
        // No pre-beta notice for a file that was not opened; the reason in the user's words.
        EXPECT_EQ(dialogs.shown, std::vector<std::string>{"error:Open Failed"});
        EXPECT_NE(dialogs.texts.back().find("Record 3"), std::string::npos);
    }
}

TEST_F(ControllerTest, ReadOnlyFileIsReplacedOnlyWhenTheUserAgrees) {
    auto a = file("a.hyx");
    dt.open(a);
    markDirty(a);
    fs::permissions(a, fs::perms::owner_read | fs::perms::group_read);
    const auto before = fs::file_size(a);
    dialogs.yesNo = {false, true};
    dt.OnSaveFile();  // No: nothing written, still changed
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"yesno:Replace Read-Only File"});
    EXPECT_EQ(dialogs.texts[0], "a.hyx is read-only.\nDo you want to replace it?");
    EXPECT_TRUE(isDirty(*dt.docs.current()));
    EXPECT_EQ(fs::file_size(a), before);
    dt.OnSaveFile();  // Yes: replaced, and still read-only
    EXPECT_FALSE(isDirty(*dt.docs.current()));
    EXPECT_TRUE(readObjectStreamFile(a)->get("dirty")->asBool());
    EXPECT_EQ(fs::status(a).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read);
}

TEST_F(ControllerTest, SaveFailureIsToldInTheUsersWords) {
    auto a = file("a.hyx");
    dt.open(a);
    fs::create_directory(dir / "taken.hyx");
    dialogs.savePaths.push_back((dir / "taken.hyx").string());
    dt.OnSaveAsFile();
    EXPECT_EQ(dialogs.texts,
              std::vector<std::string>{"Could not save taken.hyx.\nA folder has that name."});
    EXPECT_EQ(*dt.docs.currentOpen(), a);
}

TEST_F(ControllerTest, ConfigureStoresAnswersAndMarksChanged) {
    auto a = file("a.hyx");
    dt.open(a);
    dt.docs.current()->set("init_mc_percent", Value::real(4.0));
    ConfigureChoice choice;
    choice.basis = "Dry Basis";
    choice.dryWeightChosen = true;
    choice.moistureText = "900";
    forms.configures.push_back(choice);
    dt.calculateMoistureContent();
    EXPECT_EQ(forms.lastConfigureStart->moistureText.substr(0, 1), "4");
    auto& doc = *dt.docs.current();
    EXPECT_TRUE(isDirty(doc));
    EXPECT_FALSE(getInitMcPercent(doc));
    EXPECT_EQ(getDryWeight(doc), 900.0);
    EXPECT_EQ(getDocText(doc, "basis"), "Dry Basis");

    // Cancel stores nothing but still redraws.
    setDirty(doc, false);
    int draws = win.draws;
    dt.calculateMoistureContent();
    EXPECT_FALSE(isDirty(doc));
    EXPECT_GT(win.draws, draws);
}

TEST_F(ControllerTest, AxisDialogsStoreChoiceAndRedrawOnlyOnChange) {
    dt.open(file("a.hyx"));
    int draws = win.draws;
    dialogs.singles = {2, 0};  // unchanged, then Water Activity
    dt.principalaxis();
    EXPECT_EQ(win.draws, draws);
    dt.principalaxis();
    EXPECT_EQ(dt.view.principalAxis, "Water Activity");
    EXPECT_EQ(win.draws, draws + 1);

    dialogs.multis = {std::nullopt, std::vector<int>{2, 0}};
    dt.axisselection();
    EXPECT_EQ(dt.view.axisSelections.size(), 9u);
    dt.axisselection();
    EXPECT_EQ(dt.view.axisSelections, (std::vector<int>{0, 2}));
    EXPECT_EQ(win.draws, draws + 2);
}

TEST_F(ControllerTest, MarksFollowTheirDocumentThroughSaveAsAndCloseWithIt) {
    auto a = file("a.hyx"), b = file("b.hyx");
    dt.open(a);
    dt.toggleTable();
    win.marks = {2};
    dt.toggleTable();  // the marks of a.hyx are taken over
    dt.open(b);
    dt.toggleTable();
    win.marks = {};
    dt.toggleTable();  // b.hyx has none; a.hyx keeps its own
    EXPECT_EQ(dt.view.hiddenSet(a), (std::unordered_set<std::int64_t>{2}));
    EXPECT_TRUE(dt.view.hiddenSet(b).empty());

    // Marks made in the grid and then another document chosen: they stay with their own.
    dt.toggleTable();
    win.marks = {1};
    dt.selectDocument(a);
    EXPECT_EQ(dt.view.hiddenSet(b), (std::unordered_set<std::int64_t>{1}));
    EXPECT_EQ(dt.view.hiddenSet(a), (std::unordered_set<std::int64_t>{2}));
    win.marks = {2};  // what the grid now shows for a.hyx
    dt.toggleTable();
    auto renamed = (dir / "renamed.hyx").string();
    ASSERT_TRUE(dt.save(renamed));
    EXPECT_EQ(dt.view.hiddenSet(renamed), (std::unordered_set<std::int64_t>{2}));
    EXPECT_TRUE(dt.view.hiddenSet(a).empty());

    dt.closeCurrent();
    dt.open(renamed);  // opened afresh: nothing hidden
    EXPECT_TRUE(dt.view.hiddenSet(renamed).empty());
    EXPECT_EQ(dt.view.hiddenSet(b), (std::unordered_set<std::int64_t>{1}));
}

TEST_F(ControllerTest, ToggleTableRefusesWithoutAxesAndTakesMarksOver) {
    dt.open(file("a.hyx"));
    dt.toggleTable();
    EXPECT_TRUE(dt.gridShown);
    EXPECT_EQ(win.toolbar.button("table").label, "Chart");
    int draws = win.draws;
    win.marks = {2};
    dt.toggleTable();
    EXPECT_FALSE(dt.gridShown);
    EXPECT_EQ(dt.view.hiddenSet(*dt.docs.currentOpen()), (std::unordered_set<std::int64_t>{2}));
    EXPECT_EQ(win.draws, draws + 1);
    dt.toggleTable();
    dt.toggleTable();  // marks unchanged: no redraw
    EXPECT_EQ(win.draws, draws + 1);

    dt.toggleTable();
    dt.view.axisSelections.clear();
    dt.toggleTable();
    EXPECT_TRUE(dt.gridShown);
    EXPECT_EQ(dialogs.shown.back(), "error:No Data To Chart");
}

// The test wizards and the stage editor headless, on a scripted instrument: what is read and
// sent, when the wizard closes, the documents prepared afterwards, and the editor's limits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/hyx_downloader.h"
#include "app/test_wizard.h"
#include "app_fakes.h"
#include "comm_fake_hyx.h"
#include "model/test_document.h"
#include "temp_dir.h"

using namespace hyx;
using namespace hyx::app;
using namespace hyx::app::testing;
using hyx::testsupport::FakeHyx;
namespace fs = std::filesystem;

namespace {

// Walks the pages as a user would: `script` runs on the wizard in place of the window.
class ScriptedWizardWindows : public WizardWindows {
public:
    std::function<void(TestWizard&)> script;
    int runs = 0, standardRuns = 0;
    bool finished = false;
    void RunWizard(TestWizard& w) override {
        ++runs;
        w.finish = [this] { finished = true; };
        if (script) script(w);
    }
    void RunStandardsWizard(TestWizard& w) override {
        ++standardRuns;
        w.finish = [this] { finished = true; };
        if (script) script(w);
    }
    void ViewStagesDialog(StageEditor&) override {}
};

class AppWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        dt.docs.setBackupFile(tmp.path() / "backup.hyx");
        dt.session().identifyOptions().opener = [this](const std::string&, const std::string&,
                                                       double) -> TransportPtr {
            return std::make_unique<ScriptedTransport>(fake.responder());
        };
        dt.session().identifyOptions().timeout = 0.2;
        dt.session().commOptions().settleSeconds = 0;
        win.port = "/dev/ttyUSB0";
    }
    void TearDown() override { dt.disconnect(); }
    void connect() {
        dt.ToggleConnection();
        ASSERT_TRUE(dt.hasLink());
        fake.commands.clear();
    }
    bool sent(const std::string& prefix) const {
        return std::any_of(fake.commands.begin(), fake.commands.end(),
                           [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }
    void ping(int stage) {
        messageBus().publish(topics::updateRecords, RecordsUpdate{stage, 0, 1});
    }
    // What the wizard's pages show: its own progress and the transfer's, in order.
    void recordProgress(TestWizard& w) {
        w.progress = [this](const Status& s) { progress.push_back(s); };
        progressTopic = Subscription(topics::publishWizStatus,
                                     [this](const Status& s) { progress.push_back(s); });
    }
    bool shown(const std::string& text) const {
        return std::any_of(progress.begin(), progress.end(),
                           [&](const Status& s) { return s.busy && s.text == text; });
    }

    hyx::testsupport::TempDir tmp{"hyx-appwizard"};
    FakeHyx fake;
    ScriptedDialogs dialogs;
    HYXDownloader dt{dialogs};
    FakeWindow win{dt};
    ScriptedWizardWindows windows;
    std::vector<Status> progress;
    Subscription progressTopic;
};

}  // namespace

TEST_F(AppWizardTest, NeedsAConnection) {
    OnWizard(dt, windows);
    OnStandardsWizard(dt, windows);
    EXPECT_THAT(dialogs.boxes,
                ::testing::ElementsAre("info|Connection required|Please connect to a HYX first",
                                       "info|Connection required|Please connect to a HYX first"));
    EXPECT_EQ(windows.runs + windows.standardRuns, 0);
}

TEST_F(AppWizardTest, SetsUpThreeStagesStartsAndClosesWhenRunning) {
    connect();
    dt.docs.select("HYX1067-Untitled.hyx");
    windows.script = [&](TestWizard& w) {
        recordProgress(w);
        ASSERT_TRUE(w.activateSetupStages());
        // Reading the stages is shown as busy and ends in the ready state.
        EXPECT_TRUE(shown("Getting Stages..."));
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), Status::ready());
        progress.clear();
        EXPECT_EQ(w.editor.name, "My Test");  // "_" comes back as a blank
        EXPECT_EQ(w.editor.imc, "4.0");
        ASSERT_EQ(w.editor.stages.size(), 2u);
        EXPECT_EQ(w.editor.selection, 0u);
        w.editor.select(1);
        w.editor.addStage();
        EXPECT_EQ(w.editor.selection, 2u);
        w.editor.name = "Three";
        ASSERT_TRUE(w.editor.nextAllowed());
        ASSERT_TRUE(w.leaveSetupStages(true));
        ASSERT_TRUE(w.activateComplete());
        EXPECT_TRUE(shown("Setting Stages..."));
        EXPECT_TRUE(shown("Finishing..."));
        EXPECT_EQ(progress.back(), Status::ready());
        EXPECT_TRUE(w.waiting());
        ping(-1);
        EXPECT_FALSE(windows.finished);
        fake.pingAnswer = "0 0 1";
        ping(0);
        EXPECT_TRUE(windows.finished);
    };
    OnWizard(dt, windows);
    EXPECT_TRUE(sent("set -wiztest Three 0 0.0 4.0 950.0"));
    EXPECT_TRUE(sent("set -wizstage 2 6144 0.0300 0.9500 25.00 0.0100 -1 100.0 -1"));
    EXPECT_TRUE(sent("run -wizard"));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(dt.docs.currentOpen(), "HYX1067-Untitled.hyx");
}

TEST_F(AppWizardTest, RefusedStageLocksTheLastPage) {
    connect();
    fake.overrides["set -wizstage 1 6144 0.0300 0.9500 25.00 0.0100 -1 100.0 -1"] = {"ERROR"};
    windows.script = [&](TestWizard& w) {
        ASSERT_TRUE(w.activateSetupStages());
        recordProgress(w);
        EXPECT_FALSE(w.activateComplete());
        // A refused stage leaves the page ready, not busy.
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), Status::ready());
        EXPECT_FALSE(w.completeLoaded);
        ping(0);
        EXPECT_FALSE(windows.finished);
    };
    OnWizard(dt, windows);
    EXPECT_THAT(dialogs.boxes, ::testing::ElementsAre(
                                   "error|Set stage failed|Set Wizard Stage Failed with: ERROR"));
    EXPECT_TRUE(sent("set -wizstage 0 7424"));
    EXPECT_FALSE(sent("run"));
}

TEST_F(AppWizardTest, RunningTestIsEditedAndItsStageEnded) {
    connect();
    fake.pingAnswer = "1 0 1";
    fake.overrides["get -stage"] = {"1 3", "1 3", "1 3", "1 3", "1 3"};
    fake.stages.push_back(fake.stages[1]);
    windows.script = [&](TestWizard& w) {
        EXPECT_TRUE(w.testRunning);
        ASSERT_TRUE(w.activateSetupStages());
        ASSERT_EQ(w.editor.stages.size(), 3u);
        EXPECT_THAT(w.editor.labels(),
                    ::testing::ElementsAre("1: DVS, 0.150 aw, 0.950 aw (Completed)",
                                           "2: DDI, 0.030 aw, 0.950 aw (Running)",
                                           "3: DDI, 0.030 aw, 0.950 aw"));
        w.editor.select(1);
        StageFormState st = w.editor.formState();
        EXPECT_FALSE(st.fieldsEnabled);
        EXPECT_TRUE(st.addEnabled);
        EXPECT_FALSE(st.removeEnabled || st.upEnabled || st.downEnabled || st.loadEnabled);
        w.editor.select(2);
        st = w.editor.formState();
        EXPECT_TRUE(st.fieldsEnabled && st.removeEnabled);
        EXPECT_FALSE(st.upEnabled);  // never in front of the running stage
        w.editor.shiftUp();
        EXPECT_EQ(w.editor.selection, 2u);
        w.endCurrentStage = true;
        ASSERT_TRUE(w.activateComplete());
    };
    OnWizard(dt, windows);
    EXPECT_TRUE(sent("set -wizstage 2"));
    EXPECT_FALSE(sent("set -wizstage 0 "));
    EXPECT_FALSE(sent("set -wizstage 1 "));
    EXPECT_TRUE(sent("set -wizstage 2 6144"));
    EXPECT_TRUE(sent("run -nextstage"));
}

TEST_F(AppWizardTest, StandardTestRefusedWhileRunningAndPreparedWhenCancelled) {
    connect();
    fake.pingAnswer = "0 0 1";
    OnStandardsWizard(dt, windows);
    EXPECT_THAT(dialogs.boxes, ::testing::ElementsAre("info|Test Running|Please stop current test "
                                                      "before running a standard."));
    fake.pingAnswer = "-1 0 1";
    OnStandardsWizard(dt, windows);  // cancelled at once
    EXPECT_EQ(windows.standardRuns, 1);
    EXPECT_EQ(dt.docs.currentOpen(), "HYX1067-standard.hyx");
    EXPECT_EQ(dt.docs.currentConnected(), "HYX1067-standard.hyx");
    const ValuePtr doc = dt.docs.openFiles().at("HYX1067-standard.hyx");
    EXPECT_EQ(doc->get(key::initMcPercent)->asDouble(), 4.0);
    // A cancelled standard test arms no check: the next ordinary test must not be taken
    // for it.
    EXPECT_FALSE(dt.standardComparisonArmed());

    // Sent and started: the check waits for the end of the next test seen running.
    windows.script = [](TestWizard& w) { ASSERT_TRUE(w.activateComplete()); };
    OnStandardsWizard(dt, windows);
    EXPECT_TRUE(dt.standardComparisonArmed());
}

TEST_F(AppWizardTest, EditorLimitsAndConfigurationFiles) {
    StageEditor editor(dialogs);
    editor.addStage();  // fresh page: the form's values at the front
    ASSERT_EQ(editor.stages.size(), 1u);
    editor.removeSelection();
    EXPECT_EQ(editor.stages.size(), 1u);
    while (editor.stages.size() < 20) editor.addStage();
    editor.addStage();
    EXPECT_EQ(editor.stages.size(), 20u);
    EXPECT_THAT(dialogs.shown,
                ::testing::ElementsAre("info:Stage Limit Reached", "info:Stage Limit Reached"));
    editor.select(0);
    editor.removeSelection();
    EXPECT_EQ(editor.selection, 0u);
    editor.select(5);
    editor.removeSelection();
    EXPECT_EQ(editor.selection, 4u);

    // A checked box empties its field in the stored stage.
    ValuePtr f = editor.form()->clone();
    f->set(stagekey::finalcb, Value::boolean(true));
    editor.formChanged(f);
    EXPECT_EQ(stageText(*editor.stages.at(4), stagekey::finaltc), "");
    EXPECT_EQ(editor.labels()[4], "5: DDI, current aw, current aw");

    editor.name = "Kept";
    const std::string path = (tmp.path() / "kept.hconfig").string();
    dialogs.savePaths.push_back(path);
    editor.saveTestConfig(409321604);
    EXPECT_THAT(dialogs.lastSaveDefault, ::testing::EndsWith("Kept-20Dec2012-1226.hconfig"));
    StageEditor other(dialogs);
    dialogs.openPaths.push_back(path);
    other.loadTestConfig();
    EXPECT_EQ(other.name, "Kept");
    EXPECT_EQ(other.stages.size(), 18u);
    EXPECT_EQ(other.tare, 0.0);
    EXPECT_EQ(dialogs.lastOpenPrompt, "Choose hyx config file to restore");
    dialogs.openPaths.push_back((tmp.path() / "missing.hconfig").string());
    other.loadTestConfig();
    EXPECT_EQ(other.stages.size(), 18u);
    EXPECT_EQ(dialogs.shown.back(), "error:Load Configuration Failed");
}

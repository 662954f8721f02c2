// The test wizard and the standard-test wizard without their windows: what each page does
// when it becomes current or is left, what is sent to the instrument and when the wizard
// closes (at the first keep-alive report of a running test). The desktop shell shows the
// pages (WizardWindows); tests drive it headless.
#pragma once

#include <functional>
#include <string>

#include "app/stage_editor.h"
#include "comm/test_start.h"
#include "support/bus_topics.h"

namespace hyx::app {

class HYXDownloader;
class TestWizard;

// The wizard windows as the commands open them; each returns when its window has closed.
class WizardWindows {
public:
    virtual ~WizardWindows() = default;
    // Pages Warning, System Check, Setup Stages, See Device; starts at Setup Stages while a
    // test runs.
    virtual void RunWizard(TestWizard& wizard) = 0;
    // Pages Warning, System Check and See Device.
    virtual void RunStandardsWizard(TestWizard& wizard) = 0;
    // The read-only "Stage Information" dialog over a filled editor.
    virtual void ViewStagesDialog(StageEditor& editor) = 0;
};

class TestWizard {
public:
    TestWizard(HYXDownloader& dt, bool testRunning, bool standard);
    ~TestWizard();
    TestWizard(const TestWizard&) = delete;
    TestWizard& operator=(const TestWizard&) = delete;

    HYXDownloader& dt;
    const bool testRunning;
    const bool standard;
    StageEditor editor;
    bool endCurrentStage = false;  // the "End Current Stage" box (only while a test runs)
    // A page may be left only while loaded (Cancel always can).
    bool setupLoaded = true, completeLoaded = true;
    // Set by the window: close the wizard as finished.
    std::function<void()> finish;
    // Progress of the page being filled or sent, ending in the ready state.
    std::function<void(const Status& status)> progress;

    // Setup Stages became current: refresh from the instrument. False (logged, page stays
    // not loaded) when a query fails.
    bool activateSetupStages();
    bool leaveSetupStages(bool toNext) { return editor.leavePage(toNext); }
    // See Device became current: write the test and stages, start, and wait for the first
    // report of a running test. False when the instrument refused (box shown) or a query
    // failed (logged); the page then stays not loaded.
    bool activateComplete();
    // The window has closed: stop waiting.
    void closed() { dismiss_.reset(); }
    bool waiting() const { return waiting_; }
    // The test and its stages were accepted and the start command was sent.
    bool started() const { return started_; }

private:
    void report(const Status& status);

    Subscription dismiss_;
    bool waiting_ = false;
    bool started_ = false;
};

// "Run Test Wizard..." / "Edit" and "Run Standard Test...".
void OnWizard(HYXDownloader& dt, WizardWindows& windows);
void OnStandardsWizard(HYXDownloader& dt, WizardWindows& windows);

}  // namespace hyx::app

#include "app/test_wizard.h"

#include "app/hyx_downloader.h"
#include "model/test_document.h"
#include "support/log.h"

namespace hyx::app {

TestWizard::TestWizard(HYXDownloader& d, bool running, bool std_)
    : dt(d), testRunning(running), standard(std_), editor(d.dialogs) {
    SerialCommHYX* comm = dt.comm();
    if (running && comm) {
        editor.runningStage = comm->getCurStage();
        editor.askRunningStage = [this]() -> std::optional<int> {
            SerialCommHYX* c = dt.comm();
            if (!c) return std::nullopt;
            const auto w = splitWords(c->query("get -stage"));
            try {
                if (!w.empty()) return std::stoi(w[0]);
            } catch (const std::exception&) {
            }
            return std::nullopt;
        };
    }
}

TestWizard::~TestWizard() {
    dismiss_.reset();
}

void TestWizard::report(const Status& status) {
    if (progress) progress(status);
}

bool TestWizard::activateSetupStages() {
    setupLoaded = false;
    SerialCommHYX* comm = dt.comm();
    if (!comm) return false;
    report(Status::working("Getting Stages..."));
    try {
        editor.doRefresh(*comm);
    } catch (const std::exception& e) {
        logPrint(std::string("Failed to read the instrument's test set-up: ") + e.what());
        report(Status::ready());
        return false;
    }
    report(Status::ready());
    setupLoaded = true;
    return true;
}

bool TestWizard::activateComplete() {
    completeLoaded = false;
    SerialCommHYX* comm = dt.comm();
    if (!comm) return false;
    const bool skipNext = !standard && testRunning && endCurrentStage;
    std::optional<StageMessage> refused;
    try {
        if (standard) {
            refused = sendAndStartTest(*comm, standardTest(), *standardStages(), false,
                                       [this](const Status& s) { report(s); });
        } else {
            editor.stages.extraData = editor.extraData();
            refused =
                sendAndStartTest(*comm, editor.testSettings(), *Value::list(editor.stages.items()),
                                 skipNext, [this](const Status& s) { report(s); });
        }
    } catch (const std::exception& e) {
        logPrint(std::string("Failed to send the test: ") + e.what());
        report(Status::ready());
        return false;
    }
    if (refused) {
        dt.dialogs.showerror(refused->title, refused->text);
        return false;
    }
    started_ = true;
    waiting_ = true;
    dismiss_ = Subscription(topics::updateRecords, [this](const RecordsUpdate& u) {
        if (u.stage == -1) {
            logPrint("Still waiting for test to start...");
            return;
        }
        dismiss_.reset();
        waiting_ = false;
        if (finish) finish();
    });
    completeLoaded = true;
    report(Status::ready());
    return true;
}

void OnWizard(HYXDownloader& dt, WizardWindows& windows) {
    SerialCommHYX* comm = dt.comm();
    if (!comm) {
        dt.dialogs.showinfo(kConnectionRequiredTitle, kConnectionRequiredText);
        return;
    }
    const bool running = comm->isTestRunning();
    {
        TestWizard wizard(dt, running, false);
        windows.RunWizard(wizard);
        wizard.closed();
    }
    if (!running && dt.comm()) {
        const std::string key = instrumentDocumentKey(dt.comm()->getSerial(), kUntitledSuffix);
        dt.setupEnvironment(key);
    }
    dt.updateMenuAndToolbar(running);
}

void OnStandardsWizard(HYXDownloader& dt, WizardWindows& windows) {
    SerialCommHYX* comm = dt.comm();
    if (!comm) {
        dt.dialogs.showinfo(kConnectionRequiredTitle, kConnectionRequiredText);
        return;
    }
    if (comm->isTestRunning()) {
        dt.dialogs.showinfo(kTestRunningTitle, kTestRunningText);
        return;
    }
    bool started = false;
    {
        TestWizard wizard(dt, false, true);
        windows.RunStandardsWizard(wizard);
        wizard.closed();
        started = wizard.started();
    }
    if (dt.comm()) {
        const std::string key = instrumentDocumentKey(dt.comm()->getSerial(), kStandardSuffix);
        if (!dt.docs.isOpen(key)) {
            ValuePtr doc = createEmptyData();
            doc->set(key::initMcPercent, Value::real(4.0));
            dt.docs.put(key, doc);
        }
        dt.setupEnvironment(key);
    }
    // The check runs when the next test seen running ends, and only after the standard test
    // itself was sent and started: a cancelled wizard must not check an ordinary test.
    if (started)
        dt.armStandardComparison();
    else
        logPrint("The standard test was not started; no standard check is armed");
    dt.updateMenuAndToolbar();
}

}  // namespace hyx::app

/*
 * Carries out the user's instrument commands and the keep-alive's reports, and keeps the connected
 * document, the connection caption and the menus in step with the instrument. Bus messages and
 * commands enter here, go to the communicator held by session_, and mostly end in
 * updateMenuAndToolbar(). A lost line leads to disconnect(), so the communicator can be gone after
 * a download or a screen session; updateRecords() and viewScreen() therefore fetch session_.comm()
 * again. testWasRunning_ carries the last known test state from one answer to the next, which is
 * how the end of a test is noticed.
 */
#include "app/instrument_flow.h"

#include <filesystem>

#include "comm/record_download.h"
#include "comm/stage_codec.h"
#include "model/test_document.h"
#include "support/log.h"

namespace hyx::app {

namespace {

const char* const kStopTitle = "Stop Test";
const char* const kStopText =
    "Are you sure you want to stop the current test?\nThere is no way to continue a test once "
    "it has been stopped.";

}  // namespace

InstrumentFlow::InstrumentFlow(Dialogs& dialogs, DocumentManager& documents,
                               DocumentFlow& documentFlow, std::function<MainWindow&()> window,
                               std::function<void(bool)> refresh,
                               const std::function<void(std::function<void()>)>& callAfter)
    : dialogs_(dialogs),
      docs_(documents),
      documents_(documentFlow),
      window_(std::move(window)),
      refresh_(std::move(refresh)),
      callAfter_(callAfter),
      session_(dialogs) {
    session_.setEnvironmentSetup([this](const std::string& key) { setupEnvironment(key); });
    // Answers true as soon as one open document covers the instrument's records. With held = 120,
    // a document of 120 or 150 records can qualify and one of 119 cannot; an empty document does
    // not qualify even when held is 0. The count tests come before deviceHasOtherData(), so short
    // documents are ruled out without involving the communicator.
    session_.setRecordsDownloaded([this](SerialCommHYX& comm, long held) {
        for (const auto& key : docs_.sortedKeys()) {
            const ValuePtr doc = docs_.document(key);
            if (doc && doc->kind() == Kind::Map && static_cast<long>(recordCount(*doc)) >= held &&
                recordCount(*doc) > 0 && !deviceHasOtherData(comm, *doc))
                return true;
        }
        return false;
    });
    session_.setStatusSink([this](const Status& status) { window_().showStatus(status); });
    // The keep-alive reports a lost line from inside the communicator; closing it has to
    // wait until that report has returned.
    lostSubscription_ = Subscription(topics::lostConnection, [this](const NoData&) {
        callAfter_([this] { lostConnection(); });
    });
    usbSubscription_ = Subscription(topics::usbDeviceConnectionChange,
                                    [this](const NoData&) { OnUsbDeviceConnectionChange(); });
    recordsSubscription_ = Subscription(topics::updateRecords,
                                        [this](const RecordsUpdate& msg) { updateRecords(msg); });
}

InstrumentFlow::~InstrumentFlow() {
    shutdown();
}

// The subscriptions go before the link, so that a report published while the link closes no longer
// queues work on this object.
void InstrumentFlow::shutdown() {
    lostSubscription_.reset();
    usbSubscription_.reset();
    recordsSubscription_.reset();
    session_.disconnect();
}

// --- Test state -------------------------------------------------------------------------------

bool InstrumentFlow::isTestRunning() {
    if (!session_.comm()) return false;
    bool running = false;
    try {
        running = session_.comm()->isTestRunning();
    } catch (const std::exception& e) {
        // A failed question returns false without going through noteTestState(), so a garbled or
        // missing reply is not taken for the end of a test.
        logPrint(std::string("Could not ask whether a test is running: ") + e.what());
        return false;
    }
    noteTestState(running);
    return running;
}

void InstrumentFlow::noteTestState(bool running) {
    // Answers of true, true, false, false publish testFinished once, at the third. The new state
    // is stored before publishing, so a subscriber that asks again meanwhile does not trigger a
    // second end.
    bool finished = testWasRunning_ && !running;
    testWasRunning_ = running;
    if (finished) {
        logPrint("Test Finished!");
        messageBus().publish(topics::testFinished);
    }
}

void InstrumentFlow::updateMenuAndToolbar(std::optional<bool> hasTestRunning) {
    // An optional that holds false counts as a known state. An empty one costs a question to the
    // instrument, which can itself publish the end of a test.
    refresh_(hasTestRunning ? *hasTestRunning : isTestRunning());
}

// --- Instrument link ---------------------------------------------------------------------------

void InstrumentFlow::ToggleConnection() {
    // The exception is kept so that menus, views and status are brought up to date before the
    // caller sees it; after a failed connect they would otherwise still show the earlier state.
    std::exception_ptr failure;
    try {
        if (hasLink())
            disconnect();
        else
            connect();
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    bool running = isTestRunning();
    updateMenuAndToolbar(running);
    documents_.updatePlotAndTable();
    session_.statusReady();
    if (failure) std::rethrow_exception(failure);
}

// A failed attempt leaves no document marked as connected, even if setupEnvironment() had already
// marked one. That covers both a throw and a session that returns without a communicator.
bool InstrumentFlow::connect() {
    std::string port = window_().getSelectedPort();
    bool ok = false;
    try {
        ok = session_.connect(port);
    } catch (...) {
        docs_.setConnected(std::nullopt);
        throw;
    }
    if (!session_.comm()) docs_.setConnected(std::nullopt);
    return ok;
}

void InstrumentFlow::setupEnvironment(const std::string& key) {
    // A document already open under key keeps its records; an empty one is put there when the key
    // is free.
    if (!docs_.isOpen(key)) docs_.put(key, createEmptyData());
    docs_.setConnected(key);
    docs_.select(key);
    documents_.afterDocumentChange(true);
}

// The test state is cleared directly and not through noteTestState(), so closing the link during a
// test does not publish testFinished.
void InstrumentFlow::disconnect() {
    session_.disconnect();
    docs_.setConnected(std::nullopt);
    testWasRunning_ = false;
    currentTestStage_.reset();
    window_().setConnectionText("");
}

void InstrumentFlow::lostConnection() {
    // This can run from the queue after the link was already closed by another path; the user is
    // then not told a second time.
    if (!session_.comm()) return;
    dialogs_.showinfo("Connection Lost",
                      "The connection has been lost. Please check the\nphysical connection to the "
                      "device and try again.");
    disconnect();
    updateMenuAndToolbar(false);
    session_.statusReady();
}

void InstrumentFlow::OnUsbDeviceConnectionChange() {
    window_().RefreshCommPortChoice();
    // The port list is refreshed in any case, but a further USB event that arrives while a ping is
    // still under way does not start another one.
    if (!session_.comm() || usbPingRunning_) return;
    usbPingRunning_ = true;
    try {
        session_.comm()->doPing();
    } catch (const std::exception& e) {
        logPrint(std::string("Error in OnUsbDeviceConnectionChange: Problem with 'doPing': ") +
                 e.what());
    }
    usbPingRunning_ = false;
}

void InstrumentFlow::reportIfLineLost() {
    if (session_.comm() && session_.comm()->lineLost()) {
        logPrint("The line to the instrument is gone");
        lostConnection();
    }
}

// --- Download ----------------------------------------------------------------------------------

bool InstrumentFlow::shouldDownloadContinue() {
    logPrint("Checking Device Data against Stored Data...");
    // Without a connected document there is nothing to conflict with, and doDownload() creates one
    // afterwards.
    if (!docs_.currentConnected()) return true;
    const std::string key = *docs_.currentConnected();
    const ValuePtr old = docs_.document(key);
    // A saved document is checked too: after an erase and a new test the instrument's
    // records would otherwise be appended to another test's.
    if (!old || !session_.comm() || !deviceHasOtherData(*session_.comm(), *old)) return true;
    // The answer has three values: absent cancels the download, true saves the old document first,
    // false goes on without saving. Both true and false lead to the new untitled document below.
    auto answer = dialogs_.askyesnocancel(kConflictTitle, kConflictMessage);
    if (!answer) return false;
    const std::string untitled =
        instrumentDocumentKey(session_.comm()->getSerial(), kUntitledSuffix);
    if (*answer) {
        docs_.select(key);
        documents_.afterDocumentChange(false);
        if (neverSaved(key))
            documents_.OnSaveAsFile(true);
        else if (isDirty(*old))
            documents_.saveAndReport(key);
        // Records that were not saved are never thrown away: a cancelled or failed save
        // stops the download instead.
        if (isDirty(*old)) return false;
        // A clear dirty flag alone does not prove that a file was written. If key is still a never
        // saved one and still leads to the same document, no save took place, so the download
        // stops.
        if (neverSaved(key) && docs_.document(key) == old) return false;
    }
    // A saved document stays open as it is (its file holds its records); the instrument's
    // data set goes into a new untitled document.
    docs_.put(untitled, createEmptyData());
    docs_.setConnected(untitled);
    docs_.select(untitled);
    documents_.afterDocumentChange(true);
    updateMenuAndToolbar();
    return true;
}

void InstrumentFlow::OnDownload() {
    bool running = isTestRunning();
    if (running && comm()) comm()->doPing();
    download();
    updateMenuAndToolbar(running);
}

void InstrumentFlow::download() {
    try {
        doDownload();
    } catch (const std::exception& e) {
        logFailure("download", e);
        // The status is reset before the error is shown. reportIfLineLost() comes last because it
        // may close the link, and the test below then finds no communicator and starts no timer.
        session_.statusReady();
        dialogs_.showerror("download Failed", e.what());
        reportIfLineLost();
    }
    // Whenever the link stays up the keep-alive runs: it downloads new readings, shows the
    // stage and notices a pulled cable, whatever became of this download.
    if (session_.comm() && !session_.comm()->lineLost()) session_.comm()->startTimer();
}

void InstrumentFlow::doDownload() {
    if (!session_.comm()) throw ConnectionError("No instrument is connected.");
    if (!shouldDownloadContinue()) {
        logPrint("User cancelled download...");
        return;
    }
    if (!docs_.currentConnected())
        docs_.setConnected(instrumentDocumentKey(session_.comm()->getSerial(), kUntitledSuffix));
    // Read only now, because shouldDownloadContinue() may have moved the connection from the old
    // document to a new untitled one.
    const std::string key = *docs_.currentConnected();
    // The connected document may have been closed while the link stayed up; its key then gets a
    // fresh empty document to receive the records.
    if (!docs_.isOpen(key)) {
        docs_.put(key, createEmptyData());
        docs_.select(key);
        documents_.afterDocumentChange(true);
    }
    ValuePtr doc = docs_.document(key);
    SerialCommHYX& comm = *session_.comm();
    // Keep-alive pings must not fall between the exchanges of the download. If the job throws or
    // adds nothing, the restart is left to download().
    comm.stopTimer();
    DownloadResult result;
    // The job fills result and doc through references to this frame, so runLineJob() must not
    // return before the job has ended.
    session_.runLineJob("Downloading...", [&](Progress&) { result = downloadInto(comm, doc); });
    if (result.added == 0) {
        dialogs_.showinfo("Nothing to Download", "No new records are available for download.");
        return;
    }
    // The backup is written before any reopening, since the document in front is reloaded from
    // this very file.
    std::filesystem::path backup = docs_.backupFile().empty() ? backupPath() : docs_.backupFile();
    writeBackup(doc, backup);
    // The new records are unsaved whatever happens below.
    setDirty(*doc, true);
    if (session_.comm()) session_.comm()->startTimer();
    if (docs_.currentOpen() == key) {
        documents_.open(backup.string(), key);
        // The document is looked up again because open() may have put a newly loaded one under
        // key, and the dirty mark set on doc would not carry over to it.
        setDirty(*docs_.document(key), true);
    }
    session_.statusReady();
    // The note follows statusReady(), which would otherwise replace it. The dialog is kept for
    // values that could not be read; other notes go to the log and the status line.
    if (!result.note().empty()) {
        logPrint("Download of " + std::to_string(result.added) + " records: " + result.note());
        window_().setStatusNote(result.note());
        if (!result.unreadValues.empty())
            dialogs_.showwarning("Download Incomplete", result.note());
    }
}

// --- Keep-alive reports, stop, clock, information, screen -------------------------------------

void InstrumentFlow::updateRecords(const RecordsUpdate& msg) {
    SerialCommHYX* comm = session_.comm();
    if (!comm) return;
    // Stages count from 0 and a negative number means no test, so stage 0 is a running test.
    const bool running = msg.stage >= 0;
    try {
        std::string serial = comm->getSerial();
        if (serial.empty()) serial = "<Not Assigned>";
        const std::string device = "\n" + comm->getFirmwareVersion() + " - " + serial;
        if (msg.readings > 0) {
            updateMenuAndToolbar(running);
            download();
            // download() can end in lostConnection(), which closes the link, so the earlier
            // pointer must not be used any further.
            comm = session_.comm();
            if (!comm) return;
        }
        // Noted after the download, so that the last readings have been fetched before
        // testFinished is published.
        noteTestState(running);
        if (!running) {
            currentTestStage_.reset();
            window_().setConnectionText("Not Running" + device);
        } else {
            currentTestStage_ = msg.stage;
            auto info = comm->getTestInfo();
            auto count = comm->getNumTestStages();
            std::string type = rawStageToString(std::stol(comm->getStage(msg.stage).front()));
            // For stage 1 of 5 known stages the second line reads "Stage 2 of 5" with the type in
            // brackets; an unknown count shows as "?".
            std::string text = (info ? info->name : std::string()) + "\n" + "Stage " +
                               std::to_string(msg.stage + 1) + " of " +
                               (count ? std::to_string(*count) : std::string("?")) + " (" + type +
                               ")";
            window_().setConnectionText(text);
        }
    } catch (const std::exception& e) {
        // The next ping tries again; a line that is gone is reported by the keep-alive.
        logFailure("updateRecords", e);
    }
    updateMenuAndToolbar(running);
}

void InstrumentFlow::stop() {
    // The instrument is asked afresh, because the test may have ended since the menu was last
    // drawn.
    if (!session_.comm() || !isTestRunning()) {
        updateMenuAndToolbar();
        return;
    }
    if (!dialogs_.askyesnoDefaultNo(kStopTitle, kStopText, Icon::Question)) {
        updateMenuAndToolbar(true);
        return;
    }
    try {
        logPrint("Stop: " + session_.comm()->stop());
    } catch (const std::exception& e) {
        logFailure("stop", e);
        dialogs_.showerror("stop Failed", e.what());
        reportIfLineLost();
        // After a failed command it is unknown whether the test stopped, so the refresh asks the
        // instrument.
        updateMenuAndToolbar();
        return;
    }
    // Only the menus are told here. testWasRunning_ stays true until the next answer or report of
    // "not running", which then publishes testFinished.
    updateMenuAndToolbar(false);
}

void InstrumentFlow::setdatetime(bool quiet) {
    if (!session_.setdatetime(quiet)) reportIfLineLost();
}

void InstrumentFlow::getinfo() {
    SerialCommHYX* comm = session_.comm();
    if (!comm) return;
    DeviceInfo info;
    try {
        session_.updateStatus(50, "Reading device information...");
        info = comm->getInfo();
        session_.statusReady();
    } catch (const std::exception& e) {
        logFailure("getinfo", e);
        session_.statusReady();
        dialogs_.showerror("getinfo Failed", e.what());
        reportIfLineLost();
        return;
    }
    // Reached only after a complete read. The window gets a callback, so that it can have the
    // instrument's time updated while the information is shown.
    window_().showDeviceInformation(info, [this] { return session_.updateDeviceTime(); });
}

void InstrumentFlow::viewScreen() {
    SerialCommHYX* comm = session_.comm();
    if (!comm) return;
    try {
        comm->changeBaud(115200);
    } catch (const std::exception& e) {
        logFailure("viewScreen", e);
        dialogs_.showerror("viewScreen Failed", e.what());
        reportIfLineLost();
        return;
    }
    // A failure of the screen is held back until the line has been returned to 9600 baud; leaving
    // at once would keep the link at 115200 for the commands that follow.
    std::exception_ptr failure;
    try {
        window_().showDeviceScreen(*comm);
    } catch (const std::exception& e) {
        logFailure("viewScreen", e);
        failure = std::current_exception();
    }
    // The line may have been lost meanwhile.
    if (SerialCommHYX* still = session_.comm()) {
        try {
            still->changeBaud(9600);
        } catch (const std::exception& e) {
            // Failing to switch back is logged and not thrown, so it cannot hide the failure kept
            // above.
            logFailure("viewScreen", e);
        }
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace hyx::app

// The instrument workflow of the controller: connecting and disconnecting, the keep-alive's
// reports, downloading into the connected document, stopping a test, erasing, the clock, the
// information record and the live screen. It owns the connection session, asks the user
// through Dialogs, shows through the main window and files documents through the document
// flow; the rest of the program reaches it through HYXDownloader's operations of the same
// names. On the user-interface thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/dialogs.h"
#include "app/document_flow.h"
#include "app/document_manager.h"
#include "app/main_window.h"
#include "comm/connection_controller.h"
#include "support/bus_topics.h"

namespace hyx::app {

class InstrumentFlow {
public:
    // window() is the desktop window (or one that shows nothing); refresh(testRunning) the
    // controller's refresh of tool bar and menus with a test state already known; callAfter
    // queues work after the current event (read at each use: the program sets it later).
    InstrumentFlow(Dialogs& dialogs, DocumentManager& documents, DocumentFlow& documentFlow,
                   std::function<MainWindow&()> window, std::function<void(bool)> refresh,
                   const std::function<void(std::function<void()>)>& callAfter);
    ~InstrumentFlow();
    InstrumentFlow(const InstrumentFlow&) = delete;
    InstrumentFlow& operator=(const InstrumentFlow&) = delete;

    // The instrument connection: link, busy state, port list, jobs.
    ConnectionController& session() { return session_; }
    const ConnectionController& session() const { return session_; }
    SerialCommHYX* comm() { return session_.comm(); }
    bool hasLink() const { return session_.hasLink(); }

    // Asks the instrument (false without a link or when the question fails). The first answer
    // "not running" after a "running" one logs "Test Finished!" and publishes "testFinished".
    bool isTestRunning();
    // The test state last seen (by the keep-alive or a question to the instrument).
    bool knownTestRunning() const { return testWasRunning_; }
    // The stage the instrument runs, or absent when no test runs.
    const std::optional<int>& currentTestStage() const { return currentTestStage_; }
    // The refresh of tool bar and menus; without a test state the instrument is asked.
    void updateMenuAndToolbar(std::optional<bool> hasTestRunning = std::nullopt);

    // Connects to the port chosen in the main window, or disconnects; then refreshes menus,
    // tool bar and views and sets the status to ready. A device that is not an HYX is
    // reported by throwing ConnectionError, after the refresh.
    void ToggleConnection();
    bool connect();
    // Closes the link; the documents stay open.
    void disconnect();
    // Files the instrument's document under key (an empty test document when none is open
    // there) and makes it the connected and the current document.
    void setupEnvironment(const std::string& key);
    // The keep-alive gave up: tell the user, close the link, refresh.
    void lostConnection();
    // A USB device came or went: refresh the port list; while connected, ping once.
    void OnUsbDeviceConnectionChange();

    // Downloads the new records into the connected document; every failure is shown as
    // "download Failed" with its reason and the status returns to ready.
    void download();
    // Download Data: pings first when a test runs, then downloads and refreshes.
    void OnDownload();
    // False when the user cancelled the conflict question.
    bool shouldDownloadContinue();
    // The keep-alive's report: downloads new readings into the connected document and
    // shows the test state ("Not Running" or the stage) in the connection caption.
    void updateRecords(const RecordsUpdate& msg);

    // Stop Test: asks, stops, refreshes.
    void stop();
    // Erase Data: asks, erases, reports.
    void eraseData() { session_.eraseData(); }
    // Set Date/Time: sets the instrument clock; quiet shows nothing on success.
    void setdatetime(bool quiet = false);
    // Device Information: reads the information record and shows it.
    void getinfo();
    // Device Screen: the live screen at 115200 baud, back to 9600 baud when it closes.
    void viewScreen();

    // Stops listening to the keep-alive and the port watcher and closes the link (before the
    // controller goes).
    void shutdown();

private:
    void doDownload();
    // After a failed instrument command: a line that is gone is reported as lost at once
    // (the keep-alive is stopped after a failed download and would never notice).
    void reportIfLineLost();
    // Remembers the test state; the first "not running" after "running" ends the test.
    void noteTestState(bool running);

    Dialogs& dialogs_;
    DocumentManager& docs_;
    DocumentFlow& documents_;
    std::function<MainWindow&()> window_;
    std::function<void(bool)> refresh_;
    const std::function<void(std::function<void()>)>& callAfter_;
    ConnectionController session_;
    std::optional<int> currentTestStage_;
    bool testWasRunning_ = false;
    bool usbPingRunning_ = false;
    Subscription lostSubscription_, usbSubscription_, recordsSubscription_;
};

}  // namespace hyx::app

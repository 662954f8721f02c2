// The application controller: owns the open documents, the view state, the settings and the
// instrument's connection session, asks the user through Dialogs and keeps the main window
// in step. Runs on the user-interface thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/command_dispatcher.h"
#include "app/dialogs.h"
#include "app/document_flow.h"
#include "app/document_manager.h"
#include "app/feature_forms.h"
#include "app/main_window.h"
#include "app/online_services.h"
#include "comm/connection_controller.h"
#include "model/view_state.h"
#include "support/bus_topics.h"
#include "tools/standard_check.h"

namespace hyx::app {

inline constexpr const char* kNotOpenedTitle = "Not Opened";
inline constexpr const char* kNotOpenedText =
    "Only test files (.hyx) and isotherm files (.isotherm) are opened from the command line. "
    "Not opened:";

class CatalogService;

class HYXDownloader {
public:
    explicit HYXDownloader(Dialogs& dialogs);
    ~HYXDownloader();
    HYXDownloader(const HYXDownloader&) = delete;
    HYXDownloader& operator=(const HYXDownloader&) = delete;

    Dialogs& dialogs;
    // The Configure form and the stage viewer; absent headless, where they show nothing.
    FeatureForms* forms = nullptr;
    DocumentManager docs;
    // The commands of menus, tool bar and keys, and what they show.
    CommandDispatcher commands{*this};
    // The desktop window, or a window that shows nothing.
    MainWindow& window() { return window_ ? *window_ : nullWindow_; }
    // The window attaches itself when it is built and detaches (nullptr) when it goes.
    void attachWindow(MainWindow* window) { window_ = window; }
    nlohmann::json settings = nlohmann::json::object();
    // Writes the settings file; set by the program at start-up.
    std::function<void(const nlohmann::json&)> saveSettings;

    // Principal and dependent axes, all documents or one, hidden records, overlapping axes.
    ViewState view;
    // The lab catalog the opened files are filed into (and the files written are audited
    // through); none in tests that do not ask for one.
    std::shared_ptr<CatalogService> catalog;

    // Opening, saving, closing and switching documents, and the view refresh; the operations
    // below of the same names are this flow's.
    DocumentFlow documents{dialogs,
                           docs,
                           view,
                           catalog,
                           [this]() -> MainView& { return window(); },
                           [this](bool ask) {
                               if (ask)
                                   updateMenuAndToolbar();
                               else
                                   refreshCommands(knownTestRunning());
                           }};

    // Runs work after the current event has been handled (the desktop program queues it on
    // its event loop); by default it runs at once. Used where the work would otherwise
    // destroy the object that is reporting, such as the communicator that lost its line.
    std::function<void(std::function<void()>)> callAfter;

    // The instrument connection: link, busy state, port list, jobs.
    ConnectionController& session() { return session_; }
    const ConnectionController& session() const { return session_; }
    SerialCommHYX* comm() { return session_.comm(); }
    const std::string& connectedPort() const { return session_.connectedPort(); }
    std::vector<std::string> getPortOptions() { return session_.getPortOptions(); }
    // The port choice read afresh, keeping current (what it shows now) or else preselecting
    // the last port connected to ("defaultPort") or the HYX cable.
    PortChoice getPortChoice(const std::string& current) {
        auto it = settings.find("defaultPort");
        return session_.getPortChoice(current, it != settings.end() && it->is_string()
                                                   ? it->get<std::string>()
                                                   : std::string());
    }
    // "Status:  <message>" with the gauge at percent: the program is busy until statusReady.
    void updateStatus(double percent, const std::string& message) {
        session_.updateStatus(percent, message);
    }
    void statusReady() { session_.statusReady(); }
    void setStatus(const Status& status) { session_.setStatus(status); }
    Status status() { return session_.status(); }
    std::string statusText() { return session_.statusText(); }

    // --- State queries ---
    bool hasLink() const { return session_.hasLink(); }
    // Asks the instrument (false without a link or when the question fails). The first answer
    // "not running" after a "running" one logs "Test Finished!" and publishes "testFinished".
    bool isTestRunning();
    bool hasViewableData() const { return docs.hasViewableData(); }
    bool hasStages() const { return docs.hasStages(); }
    std::optional<std::string> getOpenName() const { return docs.getOpenName(); }
    std::optional<std::string> getOpenFullName() const { return docs.getOpenFullName(); }
    std::string windowTitle() const { return documents.windowTitle(); }
    // The test state last seen (by the keep-alive or a question to the instrument).
    bool knownTestRunning() const { return testWasRunning_; }
    // What the enable rules read, with the test state the caller knows.
    CommandState commandState(bool testRunning) const;
    // Default file name for the current document: name-23Dec2024-1433 + ext.
    std::string getDefaultFilename(const std::string& ext) const {
        return documents.getDefaultFilename(ext);
    }

    // --- Document manager ---
    // Reads a file and shows it as the current document. When it cannot be read or shown,
    // throws and leaves the documents and the view as they were.
    void open(const std::string& fname, const std::optional<std::string>& override = {}) {
        documents.open(fname, override);
    }
    bool save(const std::string& fname, const WriteOptions& options = {}) {
        return documents.save(fname, options);
    }
    void closeCurrent() { documents.closeCurrent(); }
    void closeOthers(const std::string& key) { documents.closeOthers(key); }
    void closeAll() { documents.closeAll(); }
    void switchFiles() { documents.switchFiles(); }
    // false: nothing to save or No; true: saved; nullopt: Cancel (or the save did not happen).
    std::optional<bool> checkForSave() { return documents.checkForSave(); }

    // --- Commands of the File and Isotherms menus ---
    void OnOpenFile() { documents.OnOpenFile(); }
    void OnCloseFile() { documents.OnCloseFile(); }
    void OnSaveFile() { documents.OnSaveFile(); }
    void OnSaveAsFile(bool rename = true) { documents.OnSaveAsFile(rename); }
    void OnPreviousFile() { documents.OnPreviousFile(); }
    void OnNextFile() { documents.OnNextFile(); }
    void OnCloseAll() { documents.OnCloseAll(); }
    void OnSaveAll() { documents.OnSaveAll(); }
    void selectDocument(const std::string& key) {
        // Marks made in the grid belong to the document it shows: kept before another is shown.
        if (gridShown) updatePlotFromTable();
        documents.selectDocument(key);
    }

    // --- View state ---
    void updatePlotAndTable(bool preserveXaxis = true, bool preserveYaxes = true) {
        documents.updatePlotAndTable(preserveXaxis, preserveYaxes);
    }
    void ViewDefaultLayout() { updatePlotAndTable(false, false); }
    void clearDisplay() { documents.clearDisplay(); }
    void principalaxis();
    void axisselection();
    void OnToggleMultipleIsotherms();
    void OnToggleOverlapAxes();
    // View > Model Curves: fitted model curves over the moisture points; remembered in the
    // settings ("modelCurves"), read back by restoreViewSettings() at start-up.
    void OnToggleModelCurves();
    void restoreViewSettings();
    // The Configure form for the current document.
    void calculateMoistureContent();

    // --- Chart and grid ---
    bool gridShown = false;  // the grid page is shown instead of the chart
    // Swaps chart and grid. Going to the chart takes the grid's hidden marks over (and shows
    // the default layout when they changed); with no dependent axis selected it refuses.
    void toggleTable();
    // Takes the grid's hidden marks into the view state; true when they changed.
    bool updatePlotFromTable();

    // --- Refresh and status ---
    // The one refresh entry after any change of connection, test state or documents: tool
    // bar, Isotherms menu and menus. Without a test state the instrument is asked.
    void updateMenuAndToolbar(std::optional<bool> hasTestRunning = std::nullopt);
    // The same refresh with the test state the caller knows; never asks the instrument.
    void refreshCommands(bool testRunning);

    // --- Instrument link ---
    // Connects to the port chosen in the main window, or disconnects; then refreshes menus,
    // tool bar and views and sets the status to "Ready". A device that is not an HYX is
    // reported by throwing ConnectionError, after the refresh.
    void ToggleConnection();
    bool connect();
    // Closes the link; the documents stay open.
    void disconnect();
    // Erase Data: asks, erases, reports.
    void eraseData() { session_.eraseData(); }
    // The keep-alive gave up: tell the user, close the link, refresh.
    void lostConnection();
    // A USB device came or went: refresh the port list; while connected, ping once.
    void OnUsbDeviceConnectionChange();
    // Downloads the new records into the connected document; every failure is shown as
    // "download Failed" with its reason and the status returns to "Ready".
    void download();
    // Download Data: pings first when a test runs, then downloads and refreshes.
    void OnDownload();
    // False when the user cancelled the conflict question.
    bool shouldDownloadContinue();

    // --- Instrument workflow (keep-alive reports, stop, clock, information, screen) ---
    // The keep-alive's report: downloads new readings into the connected document and
    // shows the test state ("Not Running" or the stage) in the connection caption.
    void updateRecords(const RecordsUpdate& msg);
    // Stop Test: asks, stops, refreshes.
    void stop();
    // Set Date/Time: sets the instrument clock; quiet shows nothing on success.
    void setdatetime(bool quiet = false);
    // Device Information: reads the information record and shows it.
    void getinfo();
    // Device Screen: the live screen at 115200 baud, back to 9600 baud when it closes.
    void viewScreen();
    // Downloaded Stages: the current document's stages in the read-only viewer.
    void OnViewStages();
    // The stage the instrument runs, or absent when no test runs.
    std::optional<int> currentTestStage;

    // --- Standard check (against the carried reference test) ---
    // Runs compareStandards once, when the next test seen running has ended.
    void armStandardComparison();
    bool standardComparisonArmed() const { return standardArmed_; }
    // The whole check on the current document: disarms itself, closes the other documents
    // (asking first about unsaved changes), opens the reference, compares, stores the offset
    // in the test, keeps a copy of the test in the data folder and writes the report.
    void compareStandards();
    // Reference = the current document, test = the first other one. The offset and RMS error,
    // or nothing after the failure was shown (control points that differ in number).
    std::optional<StandardComparison> compareIsotherms();
    // Asks for the PDF name and writes the report; the name written, or nothing when the
    // user cancelled or the file could not be written (shown).
    std::optional<std::string> generateCalibrationComparisonReport(double error);
    // "Standard Comparison...": the open dialog, then the check on the current document.
    void OnStandardComparison();
    // The data-folder copy the last check wrote (empty before one).
    const std::filesystem::path& lastStandardCopy() const { return lastStandardCopy_; }

    // --- Online services (Help menu): update checks and feedback ---
    OnlineServices online;

    // --- Start-up and shutdown ---
    // Opens every argument that names a test or isotherm file (".hyx" or ".isotherm" in any
    // case), in order; the others are listed in one warning box.
    void OnPostSplash(const std::vector<std::string>& args);
    // Asks about every changed document (the current one first); false when the user
    // cancelled and the program keeps running. Otherwise stores the window place, writes the
    // settings and destroys the windows.
    bool handleQuit();

    // The window place to open at, from the settings (minimum 640 x 480, -1 = centre).
    WindowPlace placeFromSettings() const;

    // Files the instrument's document under key (an empty test document when none is open
    // there) and makes it the connected and the current document.
    void setupEnvironment(const std::string& key);

private:
    void afterDocumentChange(bool defaultLayout) { documents.afterDocumentChange(defaultLayout); }
    bool openAndReport(const std::string& fname) { return documents.openAndReport(fname); }
    bool saveAndReport(const std::string& path) { return documents.saveAndReport(path); }
    void doDownload();
    // After a failed instrument command: a line that is gone is reported as lost at once
    // (the keep-alive is stopped after a failed download and would never notice).
    void reportIfLineLost();
    // Remembers the test state; the first "not running" after "running" ends the test.
    void noteTestState(bool running);
    // The check from its second step on (what "Standard Comparison..." runs).
    void runStandardCheck();
    // The key of the standard check's test: the first open document that is not current.
    std::optional<std::string> standardTestKey() const;

    MainWindow* window_ = nullptr;
    MainWindow nullWindow_;
    ConnectionController session_;
    bool testWasRunning_ = false;
    bool usbPingRunning_ = false;
    Subscription lostSubscription_, usbSubscription_, tooltipSubscription_, recordsSubscription_;
    Subscription standardSubscription_;
    bool standardArmed_ = false;
    std::filesystem::path lastStandardCopy_;
};

}  // namespace hyx::app

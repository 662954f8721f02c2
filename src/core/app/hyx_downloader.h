// The application controller: the facade the commands, the windows and the tests talk to. It
// owns the open documents, the view state and the settings, and the flows of one idea each
// that do the work: documents (DocumentFlow), the instrument (InstrumentFlow) and the
// standard check. Each flow gets the services it needs, never the controller; the operations
// here of the flows' names forward to them. Runs on the user-interface thread.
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
#include "app/instrument_flow.h"
#include "app/main_window.h"
#include "app/online_services.h"
#include "app/standard_check_flow.h"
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

private:
    // Declared before the flows, which show through it until they have shut down.
    MainWindow* window_ = nullptr;
    MainWindow nullWindow_;

public:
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

    // Runs work after the current event has been handled (the desktop program queues it on
    // its event loop); by default it runs at once. Used where the work would otherwise
    // destroy the object that is reporting, such as the communicator that lost its line.
    std::function<void(std::function<void()>)> callAfter = [](std::function<void()> work) {
        work();
    };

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
    // Connecting, the keep-alive, downloading, stop, erase, the clock, the information record
    // and the screen; the instrument operations below are this flow's.
    InstrumentFlow instrument{dialogs,
                              docs,
                              documents,
                              [this]() -> MainWindow& { return window(); },
                              [this](bool testRunning) { refreshCommands(testRunning); },
                              callAfter};
    // The standard check: armed by the standard-test wizard, run when its test ends; the
    // standard-check operations below are this flow's.
    StandardCheckFlow standardCheck{
        dialogs,  docs, documents, view, catalog, [this] { refreshCommands(knownTestRunning()); },
        callAfter};

    // The instrument connection: link, busy state, port list, jobs.
    ConnectionController& session() { return instrument.session(); }
    const ConnectionController& session() const { return instrument.session(); }
    SerialCommHYX* comm() { return instrument.comm(); }
    const std::string& connectedPort() const { return session().connectedPort(); }
    std::vector<std::string> getPortOptions() { return session().getPortOptions(); }
    // The port choice read afresh, keeping current (what it shows now) or else preselecting
    // the last port connected to ("defaultPort") or the HYX cable.
    PortChoice getPortChoice(const std::string& current) {
        auto it = settings.find("defaultPort");
        return session().getPortChoice(current, it != settings.end() && it->is_string()
                                                    ? it->get<std::string>()
                                                    : std::string());
    }
    // "Status:  <message>" with the gauge at percent: the program is busy until statusReady.
    void updateStatus(double percent, const std::string& message) {
        session().updateStatus(percent, message);
    }
    void statusReady() { session().statusReady(); }
    void setStatus(const Status& status) { session().setStatus(status); }
    Status status() { return session().status(); }
    std::string statusText() { return session().statusText(); }

    // --- State queries ---
    bool hasLink() const { return instrument.hasLink(); }
    // Asks the instrument (false without a link or when the question fails). The first answer
    // "not running" after a "running" one logs "Test Finished!" and publishes "testFinished".
    bool isTestRunning() { return instrument.isTestRunning(); }
    bool hasViewableData() const { return docs.hasViewableData(); }
    bool hasStages() const { return docs.hasStages(); }
    std::optional<std::string> getOpenName() const { return docs.getOpenName(); }
    std::optional<std::string> getOpenFullName() const { return docs.getOpenFullName(); }
    std::string windowTitle() const { return documents.windowTitle(); }
    // The test state last seen (by the keep-alive or a question to the instrument).
    bool knownTestRunning() const { return instrument.knownTestRunning(); }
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
    void updateMenuAndToolbar(std::optional<bool> hasTestRunning = std::nullopt) {
        instrument.updateMenuAndToolbar(hasTestRunning);
    }
    // The same refresh with the test state the caller knows; never asks the instrument.
    void refreshCommands(bool testRunning);

    // --- Instrument workflow (InstrumentFlow) ---
    void ToggleConnection() { instrument.ToggleConnection(); }
    bool connect() { return instrument.connect(); }
    void disconnect() { instrument.disconnect(); }
    void eraseData() { instrument.eraseData(); }
    void lostConnection() { instrument.lostConnection(); }
    void OnUsbDeviceConnectionChange() { instrument.OnUsbDeviceConnectionChange(); }
    void download() { instrument.download(); }
    void OnDownload() { instrument.OnDownload(); }
    bool shouldDownloadContinue() { return instrument.shouldDownloadContinue(); }
    void updateRecords(const RecordsUpdate& msg) { instrument.updateRecords(msg); }
    void stop() { instrument.stop(); }
    void setdatetime(bool quiet = false) { instrument.setdatetime(quiet); }
    void getinfo() { instrument.getinfo(); }
    void viewScreen() { instrument.viewScreen(); }
    const std::optional<int>& currentTestStage() const { return instrument.currentTestStage(); }
    // Files the instrument's document under key (an empty test document when none is open
    // there) and makes it the connected and the current document.
    void setupEnvironment(const std::string& key) { instrument.setupEnvironment(key); }
    // Downloaded Stages: the current document's stages in the read-only viewer.
    void OnViewStages();

    // --- Standard check against the carried reference test (StandardCheckFlow) ---
    void armStandardComparison() { standardCheck.armStandardComparison(); }
    bool standardComparisonArmed() const { return standardCheck.standardComparisonArmed(); }
    void compareStandards() { standardCheck.compareStandards(); }
    std::optional<StandardComparison> compareIsotherms() {
        return standardCheck.compareIsotherms();
    }
    std::optional<std::string> generateCalibrationComparisonReport(double error) {
        return standardCheck.generateCalibrationComparisonReport(error);
    }
    void OnStandardComparison() { standardCheck.OnStandardComparison(); }
    const std::filesystem::path& lastStandardCopy() const {
        return standardCheck.lastStandardCopy();
    }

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

private:
    void afterDocumentChange(bool defaultLayout) { documents.afterDocumentChange(defaultLayout); }
    bool openAndReport(const std::string& fname) { return documents.openAndReport(fname); }
    bool saveAndReport(const std::string& path) { return documents.saveAndReport(path); }

    Subscription tooltipSubscription_;
};

}  // namespace hyx::app

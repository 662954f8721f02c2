#include "app/hyx_downloader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/app_info.h"
#include "app/catalog_service.h"
#include "app/features.h"
#include "app/model_curves.h"
#include "comm/record_download.h"
#include "model/file_messages.h"
#include "model/processing.h"
#include "model/quantities.h"
#include "model/series_builder.h"
#include "model/test_document.h"
#include "model/time_base.h"
#include "support/log.h"
#include "support/write_events.h"

namespace hyx::app {

HYXDownloader::HYXDownloader(Dialogs& d) : dialogs(d), session_(d) {
    callAfter = [](std::function<void()> work) { work(); };
    session_.setEnvironmentSetup([this](const std::string& key) { setupEnvironment(key); });
    session_.setRecordsDownloaded([this](SerialCommHYX& comm, long held) {
        for (const auto& key : docs.sortedKeys()) {
            const ValuePtr doc = docs.document(key);
            if (doc && doc->kind() == Kind::Map && static_cast<long>(recordCount(*doc)) >= held &&
                recordCount(*doc) > 0 && !deviceHasOtherData(comm, *doc))
                return true;
        }
        return false;
    });
    session_.setStatusSink([this](const Status& status) { window().showStatus(status); });
    session_.setStoreDefaultPort([this](const std::string& name) {
        settings["defaultPort"] = name;
        if (!saveSettings) return;
        try {
            saveSettings(settings);
        } catch (const std::exception& e) {
            logPrint(std::string("Failed to write the settings file: ") + e.what());
        }
    });
    // The keep-alive reports a lost line from inside the communicator; closing it has to
    // wait until that report has returned.
    lostSubscription_ = Subscription(
        topics::lostConnection, [this](const NoData&) { callAfter([this] { lostConnection(); }); });
    usbSubscription_ = Subscription(topics::usbDeviceConnectionChange,
                                    [this](const NoData&) { OnUsbDeviceConnectionChange(); });
    // The chart's hover search asks for a label; the main window builds and shows it.
    tooltipSubscription_ =
        Subscription(chart::topics::buildTooltip,
                     [this](const chart::TooltipRequest& r) { buildTooltip(window(), r); });
    recordsSubscription_ = Subscription(topics::updateRecords,
                                        [this](const RecordsUpdate& msg) { updateRecords(msg); });
}

HYXDownloader::~HYXDownloader() {
    lostSubscription_.reset();
    usbSubscription_.reset();
    tooltipSubscription_.reset();
    recordsSubscription_.reset();
    standardSubscription_.reset();
    session_.disconnect();
}

bool HYXDownloader::isTestRunning() {
    if (!session_.comm()) return false;
    bool running = false;
    try {
        running = session_.comm()->isTestRunning();
    } catch (const std::exception& e) {
        logPrint(std::string("Could not ask whether a test is running: ") + e.what());
        return false;
    }
    noteTestState(running);
    return running;
}

void HYXDownloader::noteTestState(bool running) {
    bool finished = testWasRunning_ && !running;
    testWasRunning_ = running;
    if (finished) {
        logPrint("Test Finished!");
        messageBus().publish(topics::testFinished);
    }
}

void HYXDownloader::principalaxis() {
    const auto& choices = hyx::principalAxes();
    auto it = std::find(choices.begin(), choices.end(), view.principalAxis);
    int sel = it == choices.end() ? 0 : static_cast<int>(it - choices.begin());
    auto chosen = dialogs.singleChoice("Principal Axis", "Select a Principal Axis", choices, sel);
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(choices.size())) return;
    if (!view.setPrincipalAxis(choices[*chosen])) return;
    ViewDefaultLayout();
}

void HYXDownloader::axisselection() {
    auto chosen = dialogs.multiChoice("Dependent Axes", "Axes to display", hyx::axisList(),
                                      view.axisSelections);
    if (!chosen) return;
    if (!view.setAxisSelections(*chosen)) return;
    ViewDefaultLayout();
}

void HYXDownloader::OnToggleMultipleIsotherms() {
    view.viewMultipleIsotherms = !view.viewMultipleIsotherms;
    updatePlotAndTable(true, true);
    refreshCommands(knownTestRunning());
}

void HYXDownloader::OnToggleOverlapAxes() {
    view.overlapAxes = !view.overlapAxes;
    updatePlotAndTable(false, false);
    refreshCommands(knownTestRunning());
}

void HYXDownloader::OnToggleModelCurves() {
    view.modelCurves = !view.modelCurves;
    settings["modelCurves"] = view.modelCurves;
    if (saveSettings) {
        try {
            saveSettings(settings);
        } catch (const std::exception& e) {
            logPrint(std::string("Failed to write the settings file: ") + e.what());
        }
    }
    updatePlotAndTable(true, false);
    refreshCommands(knownTestRunning());
}

void HYXDownloader::restoreViewSettings() {
    auto it = settings.find("modelCurves");
    view.modelCurves = it != settings.end() && it->is_boolean() && it->get<bool>();
}

void HYXDownloader::calculateMoistureContent() {
    ValuePtr doc = docs.current();
    if (!forms) return;
    auto answer = forms->configure(configureChoiceFromDocument(doc.get()));
    if (answer && doc) {
        try {
            storeConfigureChoice(*doc, *answer);
        } catch (const std::exception& e) {
            dialogs.showerror("Error", e.what());
        }
    }
    ViewDefaultLayout();
}

// --- Refresh and status -----------------------------------------------------------------------

void HYXDownloader::updateMenuAndToolbar(std::optional<bool> hasTestRunning) {
    refreshCommands(hasTestRunning ? *hasTestRunning : isTestRunning());
}

void HYXDownloader::refreshCommands(bool testRunning) {
    commands.show(commandState(testRunning), buildMenuList(docs.sortedKeys(), docs.currentOpen()),
                  window());
}

CommandState HYXDownloader::commandState(bool testRunning) const {
    CommandState s;
    s.connected = hasLink();
    s.testRunning = testRunning;
    s.hasOpenFiles = !docs.openFiles().empty();
    s.hasViewableData = hasViewableData();
    s.hasStages = hasStages();
    auto key = getOpenFullName();
    s.currentIsIsotherm = key && isIsothermPath(*key);
    s.viewMultipleIsotherms = view.viewMultipleIsotherms;
    s.overlapAxes = view.overlapAxes;
    s.modelCurves = view.modelCurves;
    s.gridShown = gridShown;
    s.docs = &docs;
    return s;
}

// --- Chart and grid ---------------------------------------------------------------------------

bool HYXDownloader::updatePlotFromTable() {
    auto key = docs.currentOpen();
    if (!key) return false;
    return view.setHidden(*key, window().markedRecords());
}

void HYXDownloader::toggleTable() {
    if (gridShown) {
        if (view.axisSelections.empty()) {
            dialogs.showerror("No Data To Chart",
                              "It appears that you have no data to chart.  Please correct "
                              "this issue.");
            return;
        }
        if (updatePlotFromTable()) ViewDefaultLayout();
    }
    gridShown = !gridShown;
    window().showGrid(gridShown);
    updateMenuAndToolbar();
}

// --- Instrument link ---------------------------------------------------------------------------

void HYXDownloader::ToggleConnection() {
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
    updatePlotAndTable();
    statusReady();
    if (failure) std::rethrow_exception(failure);
}

bool HYXDownloader::connect() {
    std::string port = window().getSelectedPort();
    bool ok = false;
    try {
        ok = session_.connect(port);
    } catch (...) {
        docs.setConnected(std::nullopt);
        throw;
    }
    if (!session_.comm()) docs.setConnected(std::nullopt);
    return ok;
}

void HYXDownloader::setupEnvironment(const std::string& key) {
    if (!docs.isOpen(key)) docs.put(key, createEmptyData());
    docs.setConnected(key);
    docs.select(key);
    afterDocumentChange(true);
}

void HYXDownloader::disconnect() {
    session_.disconnect();
    docs.setConnected(std::nullopt);
    testWasRunning_ = false;
    currentTestStage.reset();
    window().setConnectionText("");
}

void HYXDownloader::lostConnection() {
    if (!session_.comm()) return;
    dialogs.showinfo("Connection Lost",
                     "The connection has been lost. Please check the\nphysical connection to the "
                     "device and try again.");
    disconnect();
    updateMenuAndToolbar(false);
    statusReady();
}

void HYXDownloader::OnUsbDeviceConnectionChange() {
    window().RefreshCommPortChoice();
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

bool HYXDownloader::shouldDownloadContinue() {
    logPrint("Checking Device Data against Stored Data...");
    if (!docs.currentConnected()) return true;
    const std::string key = *docs.currentConnected();
    const ValuePtr old = docs.document(key);
    // A saved document is checked too: after an erase and a new test the instrument's
    // records would otherwise be appended to another test's.
    if (!old || !session_.comm() || !deviceHasOtherData(*session_.comm(), *old)) return true;
    auto answer = dialogs.askyesnocancel(kConflictTitle, kConflictMessage);
    if (!answer) return false;
    const std::string untitled =
        instrumentDocumentKey(session_.comm()->getSerial(), kUntitledSuffix);
    if (*answer) {
        docs.select(key);
        afterDocumentChange(false);
        if (neverSaved(key))
            OnSaveAsFile(true);
        else if (isDirty(*old))
            saveAndReport(key);
        // Records that were not saved are never thrown away: a cancelled or failed save
        // stops the download instead.
        if (isDirty(*old)) return false;
        if (neverSaved(key) && docs.document(key) == old) return false;
    }
    // A saved document stays open as it is (its file holds its records); the instrument's
    // data set goes into a new untitled document.
    docs.put(untitled, createEmptyData());
    docs.setConnected(untitled);
    docs.select(untitled);
    afterDocumentChange(true);
    updateMenuAndToolbar();
    return true;
}

void HYXDownloader::OnDownload() {
    bool running = isTestRunning();
    if (running && comm()) comm()->doPing();
    download();
    updateMenuAndToolbar(running);
}

void HYXDownloader::download() {
    try {
        doDownload();
    } catch (const std::exception& e) {
        logFailure("download", e);
        statusReady();
        dialogs.showerror("download Failed", e.what());
        reportIfLineLost();
    }
    // Whenever the link stays up the keep-alive runs: it downloads new readings, shows the
    // stage and notices a pulled cable, whatever became of this download.
    if (session_.comm() && !session_.comm()->lineLost()) session_.comm()->startTimer();
}

void HYXDownloader::reportIfLineLost() {
    if (session_.comm() && session_.comm()->lineLost()) {
        logPrint("The line to the instrument is gone");
        lostConnection();
    }
}

void HYXDownloader::doDownload() {
    if (!session_.comm()) throw ConnectionError("No instrument is connected.");
    if (!shouldDownloadContinue()) {
        logPrint("User cancelled download...");
        return;
    }
    if (!docs.currentConnected())
        docs.setConnected(instrumentDocumentKey(session_.comm()->getSerial(), kUntitledSuffix));
    const std::string key = *docs.currentConnected();
    if (!docs.isOpen(key)) {
        docs.put(key, createEmptyData());
        docs.select(key);
        afterDocumentChange(true);
    }
    ValuePtr doc = docs.document(key);
    SerialCommHYX& comm = *session_.comm();
    comm.stopTimer();
    DownloadResult result;
    session_.runLineJob("Downloading...", [&](Progress&) { result = downloadInto(comm, doc); });
    if (result.added == 0) {
        dialogs.showinfo("Nothing to Download", "No new records are available for download.");
        return;
    }
    std::filesystem::path backup = docs.backupFile().empty() ? backupPath() : docs.backupFile();
    writeBackup(doc, backup);
    // The new records are unsaved whatever happens below.
    setDirty(*doc, true);
    if (session_.comm()) session_.comm()->startTimer();
    if (docs.currentOpen() == key) {
        open(backup.string(), key);
        setDirty(*docs.document(key), true);
    }
    statusReady();
    if (!result.note().empty()) {
        logPrint("Download of " + std::to_string(result.added) + " records: " + result.note());
        window().setStatusNote(result.note());
        if (!result.unreadValues.empty()) dialogs.showwarning("Download Incomplete", result.note());
    }
}

// --- Start-up and shutdown --------------------------------------------------------------------

void HYXDownloader::OnPostSplash(const std::vector<std::string>& args) {
    updateMenuAndToolbar();
    std::vector<std::string> skipped;
    for (const auto& a : args) {
        if (hasTestExtension(a) || isIsothermPath(a))
            openAndReport(a);
        else
            skipped.push_back(a);
    }
    if (!skipped.empty()) {
        std::string names;
        for (const auto& s : skipped) names += "\n" + s;
        logPrint("Not opened from the command line:" + names);
        dialogs.showwarning(kNotOpenedTitle, std::string(kNotOpenedText) + names);
    }
    updateMenuAndToolbar();
}

bool HYXDownloader::handleQuit() {
    // Every changed document is asked about, not only the current one, so that downloaded
    // records in a document in the background are never dropped without a question.
    for (const auto& key : docs.dirtyKeys()) {
        if (!docs.isOpen(key)) continue;
        if (!docs.currentOpen() || *docs.currentOpen() != key) {
            docs.select(key);
            afterDocumentChange(false);
        }
        if (!checkForSave()) return false;
    }
    if (window_) {
        WindowPlace p = window_->place();
        settings["posx"] = p.posx;
        settings["posy"] = p.posy;
        settings["sizex"] = p.sizex;
        settings["sizey"] = p.sizey;
    }
    if (saveSettings) {
        try {
            saveSettings(settings);
        } catch (const std::exception& e) {
            logPrint(std::string("Failed to write the settings file: ") + e.what());
        }
    }
    window().destroyAll();
    return true;
}

WindowPlace HYXDownloader::placeFromSettings() const {
    auto num = [&](const char* k, int fallback) {
        auto it = settings.find(k);
        if (it == settings.end() || !it->is_number()) return fallback;
        return it->get<int>();
    };
    WindowPlace p;
    p.posx = num("posx", -1);
    p.posy = num("posy", -1);
    if (p.posx < 0) p.posx = -1;
    if (p.posy < 0) p.posy = -1;
    p.sizex = std::max(640, num("sizex", 1024));
    p.sizey = std::max(480, num("sizey", 600));
    return p;
}

}  // namespace hyx::app

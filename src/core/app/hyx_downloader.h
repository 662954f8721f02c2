// The application controller: owns the open documents, the view state and the settings, asks
// the user through Dialogs and keeps the main window in step. Runs on the user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/document_manager.h"
#include "app/main_window.h"
#include "model/view_state.h"

namespace hyx::app {

// What the controller needs from the instrument link; absent while nothing is connected.
class InstrumentLink {
public:
    virtual ~InstrumentLink() = default;
    virtual bool isTestRunning() = 0;
};

class HYXDownloader {
public:
    explicit HYXDownloader(Dialogs& dialogs);

    Dialogs& dialogs;
    MainWindow* maingui = nullptr;
    DocumentManager docs;
    InstrumentLink* link = nullptr;
    nlohmann::json settings = nlohmann::json::object();
    // Writes the settings file; set by the program at start-up.
    std::function<void(const nlohmann::json&)> saveSettings;

    // Principal and dependent axes, all documents or one, hidden records, overlapping axes.
    ViewState view;

    // --- State queries ---
    bool hasLink() const { return link != nullptr; }
    bool isTestRunning() const;
    bool hasViewableData() const { return docs.hasViewableData(); }
    bool hasStages() const { return docs.hasStages(); }
    std::optional<std::string> getOpenName() const { return docs.getOpenName(); }
    std::optional<std::string> getOpenFullName() const { return docs.getOpenFullName(); }
    std::string windowTitle() const;

    // --- Document manager ---
    void open(const std::string& fname, const std::optional<std::string>& override = {});
    bool save(const std::string& fname);
    void closeCurrent();
    void closeOthers(const std::string& key);
    void closeAll();
    void switchFiles();
    // false: nothing to save or No; true: saved; nullopt: Cancel (or the save did not happen).
    std::optional<bool> checkForSave();

    // --- Commands of the File and Isotherms menus ---
    void OnOpenFile();
    void OnCloseFile();
    void OnSaveFile();
    void OnSaveAsFile(bool rename = true);
    void OnPreviousFile();
    void OnNextFile();
    void OnCloseAll();
    void OnSaveAll();
    void selectDocument(const std::string& key);

    // --- View state ---
    void updatePlotAndTable(bool preserveXaxis = true, bool preserveYaxes = true);
    void ViewDefaultLayout() { updatePlotAndTable(false, false); }
    void clearDisplay();
    void principalaxis();
    void axisselection();
    void OnToggleMultipleIsotherms();
    void OnToggleOverlapAxes();
    // The Configure form for the current document.
    void calculateMoistureContent();

    // --- Refresh and status ---
    void updateMenuAndToolbar(std::optional<bool> hasTestRunning = std::nullopt);
    void updateStatus(int percent, const std::string& message);

    // --- Start-up and shutdown ---
    // Opens every argument whose lower-cased text ends in ".hyx", in order.
    void OnPostSplash(const std::vector<std::string>& args);
    // Asks about every changed document (the current one first); false when the user
    // cancelled and the program keeps running. Otherwise stores the window place, writes the
    // settings and destroys the windows.
    bool handleQuit();

    // The window place to open at, from the settings (minimum 640 x 480, -1 = centre).
    WindowPlace placeFromSettings() const;

private:
    void afterDocumentChange(bool defaultLayout);
    bool openAndReport(const std::string& fname);
};

}  // namespace hyx::app

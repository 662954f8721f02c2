#include "app/hyx_downloader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/app_info.h"
#include "model/processing.h"
#include "model/quantities.h"
#include "model/series_builder.h"
#include "model/test_document.h"
#include "support/log.h"

namespace hyx::app {

namespace {

const char* const kSaveChangesTitle = "Save Changes";
const char* const kSaveChangesText = "Do you want to save changes before closing?";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

HYXDownloader::HYXDownloader(Dialogs& d) : dialogs(d) {}

bool HYXDownloader::isTestRunning() const {
    return link && link->isTestRunning();
}

std::string HYXDownloader::windowTitle() const {
    std::string t = titleWithVersion();
    if (auto name = getOpenName()) t += " - " + *name;
    return t;
}

// --- Document manager -----------------------------------------------------------------------

void HYXDownloader::afterDocumentChange(bool defaultLayout) {
    if (maingui) {
        maingui->UpdateDynamicMenus();
        maingui->updateMenus();
    }
    updatePlotAndTable(!defaultLayout, !defaultLayout);
    if (maingui) maingui->setTitle(windowTitle());
}

void HYXDownloader::open(const std::string& fname, const std::optional<std::string>& override) {
    bool preBeta = docs.open(fname, override);
    if (preBeta) {
        dialogs.showinfo("Pre-Beta HYX File",
                         "The file you just opened is from an Beta version.\n"
                         "Its proper behavior cannot be guaranteed.");
    }
    if (isIsothermKey(*docs.currentOpen)) view.principalAxis = "Water Activity";
    afterDocumentChange(true);
}

bool HYXDownloader::openAndReport(const std::string& fname) {
    try {
        open(fname);
        return true;
    } catch (const std::exception& e) {
        logPrint("Failed to open " + fname + ": " + e.what());
        dialogs.showerror("Error", "Could not open " + fname + ":\n" + e.what());
        return false;
    }
}

bool HYXDownloader::save(const std::string& fname) {
    bool refiled = docs.save(fname);
    if (refiled) afterDocumentChange(false);
    return refiled;
}

void HYXDownloader::closeCurrent() {
    docs.closeCurrent();
    if (docs.openFiles.empty()) clearDisplay();
    afterDocumentChange(false);
}

void HYXDownloader::closeOthers(const std::string& key) {
    docs.closeOthers(key);
    clearDisplay();
    if (maingui) {
        maingui->UpdateDynamicMenus();
        maingui->updateMenus();
    }
}

void HYXDownloader::closeAll() {
    docs.closeAll();
    clearDisplay();
    if (maingui) {
        maingui->UpdateDynamicMenus();
        maingui->updateMenus();
    }
}

void HYXDownloader::switchFiles() {
    updatePlotAndTable();
    if (maingui) maingui->setTitle(windowTitle());
}

std::optional<bool> HYXDownloader::checkForSave() {
    ValuePtr doc = docs.current();
    if (!doc || !isDirty(*doc)) return false;
    auto answer = dialogs.askyesnocancel(kSaveChangesTitle, kSaveChangesText);
    if (!answer) return std::nullopt;
    if (*answer) {
        OnSaveAsFile(false);
        // A cancelled or failed save must not let the caller throw the changes away.
        if (isDirty(*doc)) return std::nullopt;
    }
    return answer;
}

// --- File and Isotherms commands --------------------------------------------------------------

void HYXDownloader::OnOpenFile() {
    FileTypes types;
    types.pattern = "All Compatible Files (*.hyx;*.isotherm)|*.hyx;*.isotherm";
    std::string path = dialogs.askopenfilename("", types, "Choose hyx or isotherm file to restore");
    if (!path.empty()) openAndReport(path);
    updateMenuAndToolbar();
}

void HYXDownloader::OnCloseFile() {
    if (!checkForSave()) return;
    if (!docs.hasCurrent()) return;
    closeCurrent();
    ViewDefaultLayout();
}

void HYXDownloader::OnSaveFile() {
    if (!docs.hasCurrent()) return;
    const std::string& key = *docs.currentOpen;
    if (key.find("Untitled") != std::string::npos) {
        OnSaveAsFile(true);
        return;
    }
    try {
        save(key);
    } catch (const std::exception& e) {
        logPrint("Failed to save " + key + ": " + e.what());
        dialogs.showerror("Error", "Could not save " + key + ":\n" + e.what());
    }
}

void HYXDownloader::OnSaveAsFile(bool rename) {
    if (!docs.hasCurrent()) return;
    std::string def = *docs.currentOpen;
    if (rename && def.find("Untitled") != std::string::npos && maingui)
        def = maingui->getDefaultFilename(".hyx");
    std::filesystem::path defPath(def);
    FileTypes types;
    types.pattern = "*.hyx";
    std::string path = dialogs.asksavefilename(defPath.parent_path().string(), types,
                                               "Save file as", defPath.filename().string(), true);
    if (path.empty()) return;
    if (!endsWith(lower(path), ".hyx")) path += ".hyx";
    try {
        save(path);
    } catch (const std::exception& e) {
        logPrint("Failed to save " + path + ": " + e.what());
        dialogs.showerror("Error", "Could not save " + path + ":\n" + e.what());
    }
}

void HYXDownloader::OnPreviousFile() {
    if (docs.step(-1)) afterDocumentChange(true);
}

void HYXDownloader::OnNextFile() {
    if (docs.step(+1)) afterDocumentChange(true);
}

void HYXDownloader::OnCloseAll() {
    closeAll();
    switchFiles();
}

void HYXDownloader::OnSaveAll() {
    try {
        docs.saveAll();
    } catch (const std::exception& e) {
        logPrint(std::string("Failed to save all documents: ") + e.what());
        dialogs.showerror("Error", std::string("Could not save every document:\n") + e.what());
    }
}

void HYXDownloader::selectDocument(const std::string& key) {
    if (docs.select(key)) afterDocumentChange(true);
}

// --- View state -------------------------------------------------------------------------------

void HYXDownloader::updatePlotAndTable(bool preserveXaxis, bool preserveYaxes) {
    RefreshData data = buildTableAndSeries(docs.openFiles, docs.currentOpen.value_or(""), view);
    if (data.cleared()) {
        clearDisplay();
        return;
    }
    if (!maingui) return;
    maingui->drawPlot(data, preserveXaxis, preserveYaxes);
    maingui->updateTable(std::move(*data.table), data.labels);
}

void HYXDownloader::clearDisplay() {
    view.reset();
    if (maingui) maingui->clearDisplay();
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
    if (maingui) maingui->updateMenus();
}

void HYXDownloader::OnToggleOverlapAxes() {
    view.overlapAxes = !view.overlapAxes;
    updatePlotAndTable(false, false);
    if (maingui) maingui->updateMenus();
}

void HYXDownloader::calculateMoistureContent() {
    ValuePtr doc = docs.current();
    auto answer = dialogs.configure(configureChoiceFromDocument(doc.get()));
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
    if (!maingui) return;
    bool running = hasTestRunning ? *hasTestRunning : isTestRunning();
    maingui->updateToolbar(running);
    maingui->UpdateDynamicMenus();
    maingui->updateMenus(running);
}

void HYXDownloader::updateStatus(int percent, const std::string& message) {
    if (maingui) maingui->updateStatus(percent, message);
}

// --- Start-up and shutdown --------------------------------------------------------------------

void HYXDownloader::OnPostSplash(const std::vector<std::string>& args) {
    updateMenuAndToolbar();
    for (const auto& a : args) {
        if (endsWith(lower(a), ".hyx")) openAndReport(a);
    }
    updateMenuAndToolbar();
}

bool HYXDownloader::handleQuit() {
    // Every changed document is asked about, not only the current one, so that downloaded
    // records in a document in the background are never dropped without a question.
    for (const auto& key : docs.dirtyKeys()) {
        if (!docs.openFiles.count(key)) continue;
        if (!docs.currentOpen || *docs.currentOpen != key) {
            docs.select(key);
            afterDocumentChange(false);
        }
        if (!checkForSave()) return false;
    }
    if (maingui) {
        WindowPlace p = maingui->place();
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
    if (maingui) maingui->destroyAll();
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

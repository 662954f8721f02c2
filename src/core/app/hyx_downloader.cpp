#include "app/hyx_downloader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "app/app_info.h"
#include "app/catalog_service.h"
#include "app/features.h"
#include "app/model_curves.h"
#include "comm/stage_codec.h"
#include "model/file_messages.h"
#include "model/processing.h"
#include "model/quantities.h"
#include "model/series_builder.h"
#include "model/test_document.h"
#include "model/time_base.h"
#include "support/log.h"
#include "support/write_events.h"

namespace hyx::app {

namespace {

// "Wet Basis" or "Dry Basis" from whatever form the document holds.
std::string basisText(const Value* basis) {
    if (!basis || basis->isNone()) {
        logPrint("Warning: missing basis information!!!");
        return "Dry Basis";
    }
    if (basis->isNumber()) return basis->asDouble() == 0 ? "Wet Basis" : "Dry Basis";
    std::string text = basis->isText() ? basis->asText() : std::string();
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("wet") != std::string::npos ? "Wet Basis" : "Dry Basis";
}

}  // namespace

HYXDownloader::HYXDownloader(Dialogs& d) : dialogs(d) {
    session().setStoreDefaultPort([this](const std::string& name) {
        settings["defaultPort"] = name;
        if (!saveSettings) return;
        try {
            saveSettings(settings);
        } catch (const std::exception& e) {
            logPrint(std::string("Failed to write the settings file: ") + e.what());
        }
    });
    // The chart's hover search asks for a label; the main window builds and shows it.
    tooltipSubscription_ =
        Subscription(chart::topics::buildTooltip,
                     [this](const chart::TooltipRequest& r) { buildTooltip(window(), r); });
}

HYXDownloader::~HYXDownloader() {
    tooltipSubscription_.reset();
    standardCheck.disarm();
    instrument.shutdown();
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

void HYXDownloader::OnViewStages() {
    ValuePtr doc = docs.current();
    const Value* stages = doc ? doc->get(key::stages).get() : nullptr;
    if (!stages || !stages->isSequence() || stages->items().empty()) {
        dialogs.showinfo("No Stages", "No Stages are available");
        return;
    }
    StageViewData data;
    data.name = getDocText(*doc, key::name);
    data.basis = basisText(doc->get(key::basis).get());
    const Value* mc = doc->get(key::initMcPercent).get();
    if (mc && mc->isNumber()) {
        data.initialMC = formatQuotient(mc->asDouble());
    } else if (mc && mc->isText()) {
        data.initialMC = mc->asText();
    } else {
        data.initialMC = "1.0";
    }
    data.stages = doc->get(key::stages);
    if (forms) forms->showStageInformation(data);
}

// --- Refresh and status -----------------------------------------------------------------------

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

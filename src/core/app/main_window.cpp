#include "app/main_window.h"

#include "app/features.h"
#include "app/hyx_downloader.h"
#include "model/time_base.h"
#include "support/log.h"

namespace hyx::app {

const std::vector<Accelerator>& windowAccelerators() {
    static const std::vector<Accelerator> keys = {{"Ctrl+E", "controller.showConsole"},
                                                  {"Ctrl+L", "controller.viewLog"},
                                                  {"F3", "controller.OnF3Press"}};
    return keys;
}

MainWindow::MainWindow(HYXDownloader& controller) : dt(controller) {
    dt.maingui = this;
    registerAllCommands(commands, dt, *this);
}

bool MainWindow::runCommand(const std::string& id) {
    try {
        return commands.run(id);
    } catch (const std::exception& e) {
        logPrint("Error in command " + id + ": " + e.what());
        dt.dialogs.showerror("Error", std::string("The following error has occurred: ") + e.what());
        return true;
    }
}

void MainWindow::OnToolClick(const std::string& key) {
    if (buttonLock_) {
        logPrint("Sorry, locked!");
        return;
    }
    const ToolbarEntry* entry = toolbarEntry(key);
    if (!entry) {
        logPrint("No tool-bar command for " + key);
        return;
    }
    buttonLock_ = true;
    runCommand(entry->command);
    std::string k = entry->key;
    if (k != "configure" && k != "connect") {
        try {
            updateToolbar();
        } catch (const std::exception& e) {
            logPrint(std::string("Tool-bar refresh failed: ") + e.what());
        }
    }
    buttonLock_ = false;
    dt.updateStatus(0, "Ready");
}

MainWindow::~MainWindow() {
    if (dt.maingui == this) dt.maingui = nullptr;
}

void MainWindow::updateToolbar(std::optional<bool> hasTestRunning) {
    bool link = dt.hasLink();
    bool data = dt.hasViewableData();
    auto key = dt.getOpenFullName();
    bool isotherm = key && isIsothermPath(*key);
    bool running = hasTestRunning ? *hasTestRunning : dt.isTestRunning();

    connected = link;
    toolbar.connectImage = link ? "disconnect.png" : "connect.png";
    toolbar.connectLabel = link ? "Disconnect" : "Connect";
    toolbar.downloadEnabled = link;
    toolbar.tableImage = gridShown ? "chart.png" : "table.png";
    toolbar.tableLabel = gridShown ? "Chart" : "Table";
    toolbar.portEnabled = !link;
    toolbar.stopEnabled = link && running;
    toolbar.exportEnabled = data;
    toolbar.configureEnabled = data && !isotherm;
    toolbar.wizardLabel = running ? "Edit" : "Wizard";
    toolbar.wizardEnabled = link;
    applyToolbar();
}

void MainWindow::updateMenus(std::optional<bool> hasTestRunning) {
    flags.testRunning = hasTestRunning ? *hasTestRunning : dt.isTestRunning();
    flags.hasOpenFiles = !dt.docs.openFiles().empty();
    flags.hasViewableData = dt.hasViewableData();
    flags.hasStages = dt.hasStages();
    flags.connected = connected;
    flags.linkOpen = dt.hasLink();
    auto key = dt.getOpenFullName();
    flags.currentIsIsotherm = key && isIsothermPath(*key);
    flags.viewMultipleIsotherms = dt.view.viewMultipleIsotherms;
    flags.overlapAxes = dt.view.overlapAxes;
    menuModel.updateMenus(flags);
    applyMenus();
}

std::vector<DynamicEntry> MainWindow::BuildMenuList() const {
    return buildMenuList(dt.docs.sortedKeys(), dt.docs.currentOpen());
}

void MainWindow::UpdateDynamicMenus() {
    menuModel.reloadDynamicList(BuildMenuList());
    applyMenus();
}

void MainWindow::setConnectionText(const std::string& text) {
    connectionText = text;
    applyConnectionText();
}

void MainWindow::setStatusNote(const std::string& note) {
    statusNote = note;
    applyStatusNote();
}

void MainWindow::OnDownload() {
    bool running = dt.isTestRunning();
    if (running && dt.comm()) dt.comm()->doPing();
    dt.download();
    dt.updateMenuAndToolbar(running);
}

bool MainWindow::updatePlotFromTable() {
    auto key = dt.docs.currentOpen();
    if (!key) return false;
    return dt.view.setHidden(*key, markedRecords());
}

void MainWindow::toggleTable() {
    if (gridShown) {
        if (dt.view.axisSelections.empty()) {
            dt.dialogs.showerror("No Data To Chart",
                                 "It appears that you have no data to chart.  Please correct "
                                 "this issue.");
            return;
        }
        if (updatePlotFromTable()) dt.ViewDefaultLayout();
    }
    gridShown = !gridShown;
    showGrid(gridShown);
    dt.updateMenuAndToolbar();
}

std::string MainWindow::getDefaultFilename(const std::string& ext) const {
    return dt.getOpenName().value_or("") + "-" + quorToAsciiClean24Filename(getQuorSec()) + ext;
}

void MainWindow::BuildTooltip(const chart::TooltipRequest& r) {
    chart::PlotCanvas* c = plotter();
    if (!c || !r.trace || r.chart != c) return;
    chart::HoverMarker m = chart::hoverMarkerFor(
        r, chart::hoverLabelText(r.xAxisType, r.point, r.trace->outputID, c->timeFormatFunc));
    m.textColor = {153, 0, 153};
    c->UpdateTooltip(m);
}

}  // namespace hyx::app

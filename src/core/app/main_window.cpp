#include "app/main_window.h"

#include <cctype>

#include "app/command_registry.h"
#include "app/features.h"
#include "app/hyx_downloader.h"
#include "model/time_base.h"
#include "support/log.h"
#include "support/text.h"

namespace hyx::app {

const ToolButton& ToolbarState::button(const std::string& key) const {
    static const ToolButton none{};
    auto lower = [](std::string k) {
        for (auto& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return k;
    };
    for (const auto& b : buttons)
        if (b.key == lower(key)) return b;
    return none;
}

ToolbarState toolbarFor(const CommandState& state) {
    ToolbarState out;
    for (const Command* c : commandRegistry().toolbar()) {
        ToolButton b;
        b.key = c->tool->key;
        for (auto& ch : b.key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        b.command = c->id;
        const ToolLook look = c->toolLook(state);
        b.label = look.label;
        b.image = look.image;
        b.enabled = c->enabled(state);
        out.buttons.push_back(std::move(b));
    }
    out.portEnabled = !state.connected;
    return out;
}

MainWindow::MainWindow(HYXDownloader& controller) : dt(controller) {
    dt.maingui = this;
    toolbar = toolbarFor(state);
}

void MainWindow::runCommand(CommandId id) {
    const Command& command = commandRegistry().get(id);
    try {
        CommandContext context{dt, *this};
        command.handler(context);
    } catch (const std::exception& e) {
        logPrint(std::string("Error in command ") + command.name + ": " + e.what());
        dt.dialogs.showerror("Error", std::string("The following error has occurred: ") + e.what());
    }
}

void MainWindow::OnToolClick(const std::string& key) {
    if (buttonLock_) {
        logPrint("Sorry, locked!");
        return;
    }
    const Command* command = commandRegistry().toolCommand(key);
    if (!command) {
        logPrint("No tool-bar command for " + key);
        return;
    }
    buttonLock_ = true;
    runCommand(command->id);
    const std::string k = command->tool->key;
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

CommandState MainWindow::currentState(std::optional<bool> hasTestRunning) {
    CommandState s;
    s.connected = dt.hasLink();
    s.testRunning = hasTestRunning ? *hasTestRunning : dt.isTestRunning();
    s.hasOpenFiles = !dt.docs.openFiles().empty();
    s.hasViewableData = dt.hasViewableData();
    s.hasStages = dt.hasStages();
    auto key = dt.getOpenFullName();
    s.currentIsIsotherm = key && isIsothermPath(*key);
    s.viewMultipleIsotherms = dt.view.viewMultipleIsotherms;
    s.overlapAxes = dt.view.overlapAxes;
    s.modelCurves = dt.view.modelCurves;
    s.gridShown = gridShown;
    s.docs = &dt.docs;
    return s;
}

void MainWindow::updateToolbar(std::optional<bool> hasTestRunning) {
    state = currentState(hasTestRunning);
    toolbar = toolbarFor(state);
    applyToolbar();
}

void MainWindow::updateMenus(std::optional<bool> hasTestRunning) {
    state = currentState(hasTestRunning);
    menuModel.updateMenus(state);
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
    // The open name may be the test name the instrument gave: never a folder or "..".
    return safeFileNamePart(dt.getOpenName().value_or("")) + "-" +
           quorToAsciiClean24Filename(getQuorSec()) + ext;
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

// The desktop window as the commands see it: the view the controller refreshes (MainView)
// plus the services only a window can carry out (grid selection, the chart pane, tool
// windows, help). Every service has a harmless default, so a MainWindow itself is the null
// window of a controller without a desktop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/main_view.h"
#include "chart/plot_canvas.h"
#include "comm/serial_comm_hyx.h"

namespace hyx::chart {
class CairoPainter;
}
namespace hyx::app {

class WizardWindows;

// One button of the main tool bar as a refresh leaves it.
struct ToolButton {
    std::string key;  // the lower-case key ("stop")
    CommandId command;
    std::string label;
    std::string image;
    bool enabled = false;
};

// What the tool bar shows after a refresh: the buttons left to right, from the commands'
// tool slots and enable rules, and the port choice.
struct ToolbarState {
    std::vector<ToolButton> buttons;
    bool portEnabled = true;
    // The button of a key (case ignored); an empty button when there is none.
    const ToolButton& button(const std::string& key) const;
};
ToolbarState toolbarFor(const CommandState& state);

// The windows of the lab catalog.
enum class CatalogWindow { FindTests, CheckHistory, AuditTrail, Settings };

// Without a desktop window nothing is shown (NullView's view).
class MainWindow : public NullView {
public:
    // A remark shown after "Ready" in the status bar until the window is busy again (what a
    // download could not read, say).
    virtual void setStatusNote(const std::string& note) {}
    // The modal "HYX Information" dialog; updateTime sets the instrument clock and returns
    // it formatted (throws CommError).
    virtual void showDeviceInformation(const DeviceInfo& info,
                                       std::function<std::string()> updateTime) {}
    // The modal live "Device Screen" of the instrument on comm.
    virtual void showDeviceScreen(SerialCommHYX& comm) {}
    // Record numbers of the grid rows carrying the hidden mark, in row order.
    virtual std::vector<std::int64_t> markedRecords() const { return {}; }
    // Shows the grid (true) or the chart page.
    virtual void showGrid(bool grid) {}
    // Asks the window to close; the controller's quit flow decides.
    virtual void requestClose() {}
    // Grid commands: copy the selection, select every cell, select the visible rows.
    virtual void copySelection() {}
    virtual void selectAllCells() {}
    virtual void selectVisibleRows() {}
    // Fits the isotherm models to the rows selected in the grid and shows the result.
    virtual void viewModels() {}
    // The chart pane: its chart and the picture it shows (null in a window without one).
    virtual chart::PlotCanvas* plotter() { return nullptr; }
    virtual chart::CairoPainter* plotPicture() { return nullptr; }
    // Copy Chart: the shown picture onto the clipboard, kept there after the program ends.
    virtual void copyPlotToClipboard() {}
    virtual void showHelp() {}
    virtual void showAbout() {}
    // Opens the tool window of a tool id; false where there is none (headless).
    virtual bool openCalculator(const std::string& /*id*/) { return false; }
    // Opens the Generate Isotherm source window of a source id ("From Current File" on the
    // current document); false where there is none (headless).
    virtual bool openIsothermSource(const std::string& /*id*/) { return false; }
    // Opens the analysis window of a tool key over the current document (the kinetics of its
    // DVS steps, the isotherm model library over the grid's selection); false where there is
    // none (headless).
    virtual bool openAnalysis(const std::string& /*key*/) { return false; }
    // Opens a window of the lab catalog; false where there is none (headless).
    virtual bool openCatalogWindow(CatalogWindow /*which*/) { return false; }
    // The developer console (Ctrl+E).
    virtual void showConsole() {}
    // Opens a file with the system's viewer; false when no viewer could open it.
    virtual bool openWithDefaultApplication(const std::string& path) { return false; }
    // The test wizards and the stage view; nullptr where the window has none.
    virtual WizardWindows* wizardWindows() { return nullptr; }
};

}  // namespace hyx::app

// The main window as the controller sees it. The logic shared by every implementation (the
// command registry, the menu-bar model and flags, the tool-bar state and dispatch, the
// chart/grid swap) lives here and is tested headless; the pure virtual operations are the
// view that the desktop window implements with native controls and tests with a fake.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/menu_tree.h"
#include "chart/plot_canvas.h"
#include "comm/serial_comm_hyx.h"
#include "model/series_builder.h"

namespace hyx::app {

class HYXDownloader;
class WizardWindows;
}  // namespace hyx::app
namespace hyx::chart {
class CairoPainter;
}
namespace hyx::app {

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

struct WindowPlace {
    int posx = -1, posy = -1, sizex = 1024, sizey = 600;
};

// The windows of the lab catalog.
enum class CatalogWindow { FindTests, CheckHistory, AuditTrail, Settings };

class MainWindow {
public:
    explicit MainWindow(HYXDownloader& controller);
    virtual ~MainWindow();

    HYXDownloader& dt;
    MenuBarModel menuModel;
    // The state the last refresh showed.
    CommandState state;
    ToolbarState toolbar;
    bool gridShown = false;  // the grid page is shown instead of the chart

    // The instrument caption at the left of the tool bar (instrument and test state).
    std::string connectionText;
    void setConnectionText(const std::string& text);
    // The display name chosen in the port choice; empty when nothing is chosen.
    virtual std::string getSelectedPort() const { return {}; }
    // Lists the ports again, keeping the choice when it is still there.
    virtual void RefreshCommPortChoice() {}
    // Download Data: pings first when a test runs, then downloads.
    void OnDownload();

    // A remark shown after "Ready" in the status bar until the window is busy again (what a
    // download could not read, say).
    std::string statusNote;
    void setStatusNote(const std::string& note);
    // The modal "HYX Information" dialog; updateTime sets the instrument clock and returns
    // it formatted (throws CommError).
    virtual void showDeviceInformation(const DeviceInfo& info,
                                       std::function<std::string()> updateTime) {}
    // The modal live "Device Screen" of the instrument on comm.
    virtual void showDeviceScreen(SerialCommHYX& comm) {}

    // Runs a command; a failure is logged and shown as "Error" / "The following error has
    // occurred: ...".
    void runCommand(CommandId id);
    // A tool-bar click: ignored while another tool command runs ("Sorry, locked!"); after it
    // the tool bar is refreshed (except for "configure" and "connect") and the status is
    // "Ready".
    void OnToolClick(const std::string& key);
    bool buttonLocked() const { return buttonLock_; }

    // The state the enable rules read, from the controller; the test state is the caller's
    // when given, else asked.
    CommandState currentState(std::optional<bool> hasTestRunning = std::nullopt);
    // Refreshes from the controller's state, then mirrors into the native controls.
    void updateToolbar(std::optional<bool> hasTestRunning = std::nullopt);
    void updateMenus(std::optional<bool> hasTestRunning = std::nullopt);
    void UpdateDynamicMenus();
    std::vector<DynamicEntry> BuildMenuList() const;

    // Default file name for the current document: name-23Dec2024-1433 + ext.
    std::string getDefaultFilename(const std::string& ext) const;

    // Swaps chart and grid. Going to the chart takes the grid's hidden marks over (and shows
    // the default layout when they changed); with no dependent axis selected it refuses.
    void toggleTable();
    // Takes the grid's hidden marks into the view state; true (and a refresh) when they changed.
    bool updatePlotFromTable();

    virtual void setTitle(const std::string& title) = 0;
    // Draws the chart series of the documents the refresh built.
    virtual void drawPlot(const RefreshData& data, bool preserveXaxis, bool preserveYaxes) = 0;
    // Hands the current document's rows to the grid (and sets the status back to "Ready").
    virtual void updateTable(TableRows rows, const std::vector<std::string>& labels) = 0;
    // Empty chart and empty table.
    virtual void clearDisplay() = 0;
    // Record numbers of the grid rows carrying the hidden mark, in row order.
    virtual std::vector<std::int64_t> markedRecords() const = 0;
    // Shows the grid (true) or the chart page.
    virtual void showGrid(bool grid) = 0;
    // "Status:  <message>" and the gauge; anything but "Ready" makes the window busy.
    virtual void updateStatus(int percent, const std::string& message) = 0;
    virtual WindowPlace place() const = 0;
    // Asks the window to close; the controller's quit flow decides.
    virtual void requestClose() = 0;
    // Grid commands: copy the selection, select every cell, select the visible rows.
    virtual void copySelection() = 0;
    virtual void selectAllCells() = 0;
    virtual void selectVisibleRows() = 0;
    // Fits the isotherm models to the rows selected in the grid and shows the result.
    virtual void viewModels() = 0;
    // The chart pane: its chart and the picture it shows (null in a window without one).
    virtual chart::PlotCanvas* plotter() { return nullptr; }
    virtual chart::CairoPainter* plotPicture() { return nullptr; }
    // Copy Chart: the shown picture onto the clipboard, kept there after the program ends.
    virtual void copyPlotToClipboard() {}
    // The hover search found a point: builds its label (y value in the trace quantity's format
    // and unit, x value by the x-axis type) and shows it on the chart.
    void BuildTooltip(const chart::TooltipRequest& request);
    virtual void showHelp() = 0;
    virtual void showAbout() = 0;
    // Opens the calculator window of a Tools command id; false where there is none (headless).
    virtual bool openCalculator(const std::string& /*id*/) { return false; }
    // Opens the Generate Isotherm source window of a command id ("From Current File" on the
    // current document); false where there is none (headless).
    virtual bool openIsothermSource(const std::string& /*id*/) { return false; }
    // Opens the analysis window of a tool key over the current document (the kinetics of its
    // DVS steps, the isotherm model library over the grid's selection); false where there is
    // none (headless).
    virtual bool openAnalysis(const std::string& /*key*/) { return false; }
    // Opens a window of the lab catalog; false where there is none (headless).
    virtual bool openCatalogWindow(CatalogWindow /*which*/) { return false; }
    // The developer console (Ctrl+E).
    virtual void showConsole() = 0;
    virtual void openWithDefaultApplication(const std::string& path) = 0;
    // The test wizards and the stage view; nullptr where the window has none.
    virtual WizardWindows* wizardWindows() { return nullptr; }
    // Destroys the window (and every other top-level window); the event loop then ends.
    virtual void destroyAll() = 0;

protected:
    virtual void applyMenus() = 0;
    virtual void applyToolbar() = 0;
    virtual void applyConnectionText() {}
    virtual void applyStatusNote() {}

private:
    bool buttonLock_ = false;
};

}  // namespace hyx::app

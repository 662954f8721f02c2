// Feature modules: each registers the commands it answers to. A feature that is not in the
// program yet registers its commands with the shared "not available" handler, so that adding
// it later only replaces its module.
#pragma once

#include <optional>
#include <string>

#include "app/command_registry.h"
#include "chart/painter.h"

namespace hyx::app {

class HYXDownloader;
class MainWindow;

// Open, close, save and the Isotherms menu; quitting; the standard comparison's open step.
void registerDocumentCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win);
// Axes, layout, chart/grid swap, selection and copy, Configure, models, help, log, console.
void registerViewCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win);
// Connect, download, erase, stop, clock, device information and screen, downloaded stages.
void registerInstrumentCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win);
// Export > Chart and Copy Chart.
void registerChartCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win);
// The test wizard and the standard-test wizard.
void registerWizardCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win);
// File > Export > Table... and the tool bar's Export button.
void registerExportCommands(CommandRegistry& r, HYXDownloader& dt);
// Every window of the tool table (Tools menu): calculators through MainWindow::openCalculator,
// the Generate Isotherm sources through MainWindow::openIsothermSource.
void registerToolCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win);
// Action > Standard Comparison....
void registerIsothermCompareCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win);
// The online services, which say they are not available.
void registerComingCommands(CommandRegistry& r, HYXDownloader& dt);

// The chart commands' work, for the window's pointer handlers and for tests.
// File > Export > Chart (or, with a name, the export of a report): writes the shown picture;
// without a name it asks with the BMP, PNG and JPG filters, appends the chosen filter's
// extension when the name lacks it, and confirms with "Export Successful". A failure shows
// "Export Failed" with the reason. True when the file was written.
bool exportPlot(HYXDownloader& dt, MainWindow& win,
                const std::optional<std::string>& userProvidedName = std::nullopt);
// The name with the extension appended unless it already ends in it (case ignored).
std::string withFilterExtension(const std::string& name, const std::string& ext);
// Right-click on an axis: the "New Range" prompt for that axis.
void plotContextMenu(HYXDownloader& dt, MainWindow& win);
// Double-click: the principal axis dialog on the x axis, the dependent axes on a y axis.
void plotDoubleClick(HYXDownloader& dt, MainWindow& win, chart::PointD at);

void registerAllCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win);

// Shows "Not Available" / "This feature is not available yet.".
void showNotAvailable(HYXDownloader& dt);

}  // namespace hyx::app

// Helpers shared by the feature modules (feature_*.cpp), which declare the commands (see
// command.h).
#pragma once

#include <optional>
#include <string>

#include "app/command_registry.h"
#include "chart/painter.h"
#include "chart/plot_canvas.h"

namespace hyx::app {

class HYXDownloader;
class MainWindow;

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
// The hover search found a point: builds its label (y value in the trace quantity's format
// and unit, x value by the x-axis type) and shows it on the window's chart.
void buildTooltip(MainWindow& win, const chart::TooltipRequest& request);

// Shows "No Window": a command that opens a window was run without a desktop.
void showNoWindow(HYXDownloader& dt);

}  // namespace hyx::app

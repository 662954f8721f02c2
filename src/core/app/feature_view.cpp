#include "app/features.h"
#include "app/hyx_downloader.h"
#include "support/log.h"

namespace hyx::app {

void registerViewCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win) {
    r.add("controller.principalaxis", [&dt] { dt.principalaxis(); });
    r.add("controller.axisselection", [&dt] { dt.axisselection(); });
    r.add("controller.ViewDefaultLayout", [&dt] { dt.ViewDefaultLayout(); });
    r.add("controller.OnToggleMultipleIsotherms", [&dt] { dt.OnToggleMultipleIsotherms(); });
    r.add("controller.OnToggleOverlapAxes", [&dt] { dt.OnToggleOverlapAxes(); });
    r.add("maingui.toggleTable", [&win] { win.toggleTable(); });
    r.add("maingui.OnSetupConfigure", [&dt] { dt.calculateMoistureContent(); });
    r.add("maingui.OnCopy", [&win] { win.copySelection(); });
    r.add("maingui.OnSelectAll", [&win] { win.selectAllCells(); });
    r.add("maingui.OnSelectVisible", [&win] { win.selectVisibleRows(); });
    r.add("controller.viewModels", [&win] { win.viewModels(); });
    r.add("maingui.OnHelp", [&win] { win.showHelp(); });
    r.add("maingui.OnAbout", [&win] { win.showAbout(); });
    r.add("controller.viewLog", [&win] {
        flushLog();  // what was printed so far is in the file the viewer shows
        auto path = currentLogFile();
        if (!path.empty()) win.openWithDefaultApplication(path.string());
    });
    r.add("controller.OnF3Press", [] { logPrint("F3 Pressed"); });
    r.add("controller.showConsole", [&win] { win.showConsole(); });
}

}  // namespace hyx::app

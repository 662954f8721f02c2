#include "app/features.h"
#include "app/hyx_downloader.h"

namespace hyx::app {

void registerDocumentCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win) {
    r.add("maingui.OnOpenFile", [&dt] { dt.OnOpenFile(); });
    r.add("maingui.OnCloseFile", [&dt] { dt.OnCloseFile(); });
    r.add("maingui.OnSaveFile", [&dt] { dt.OnSaveFile(); });
    r.add("maingui.OnSaveAsFile", [&dt] { dt.OnSaveAsFile(); });
    r.add("maingui.OnPreviousFile", [&dt] { dt.OnPreviousFile(); });
    r.add("maingui.OnNextFile", [&dt] { dt.OnNextFile(); });
    r.add("maingui.OnCloseAll", [&dt] { dt.OnCloseAll(); });
    r.add("maingui.OnSaveAll", [&dt] { dt.OnSaveAll(); });
    r.add("maingui.OnQuit", [&win] { win.requestClose(); });
}

void registerAllCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win) {
    registerDocumentCommands(r, dt, win);
    registerViewCommands(r, dt, win);
    registerInstrumentCommands(r, dt, win);
    registerChartCommands(r, dt, win);
    registerWizardCommands(r, dt, win);
    registerExportCommands(r, dt);
    registerToolCommands(r, dt, win);
    registerIsothermCompareCommands(r, dt, win);
    registerComingCommands(r, dt);
}

}  // namespace hyx::app

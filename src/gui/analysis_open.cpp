// The main window's side of the analysis windows: the current document (a copy, so that a
// download in progress does not change what the window fitted) and the grid's selection.
#include "analysis_windows.h"
#include "app/hyx_downloader.h"
#include "app/kinetics_view.h"
#include "app/model_library_view.h"
#include "app/tool_table.h"
#include "calc_frame.h"
#include "grid_pane.h"
#include "main_frame.h"
#include "model/document_kind.h"
#include "support/log.h"

namespace hyx::gui {

namespace {

void showKinetics(HYXDownloaderGUI* frame, app::HYXDownloader& dt) {
    const ValuePtr doc = dt.docs.current();
    if (!doc) {
        dt.dialogs.showerror(app::kKineticsTitle, app::kKineticsNoDocument);
        return;
    }
    try {
        openKinetics(frame, dt.dialogs, doc->clone(), dt.docs.getOpenName().value_or(""));
    } catch (const std::exception& e) {
        logPrint(std::string("Kinetics not shown: ") + e.what());
        dt.dialogs.showerror(app::kKineticsTitle, e.what());
    }
}

void showModelLibrary(HYXDownloaderGUI* frame, app::HYXDownloader& dt, LargeGridPane& grid) {
    if (!dt.docs.current()) {
        dt.dialogs.showerror(app::kModelLibraryTitle, app::modelLibraryNoDocumentText());
        return;
    }
    const TableData& table = grid.data;
    const app::RowRange rows = app::modelLibraryRange(table, grid.selection());
    const bool iso = dt.getOpenFullName() && isIsothermPath(*dt.getOpenFullName());
    try {
        openModelLibrary(frame, dt.dialogs, table, rows.first, rows.last, iso,
                         dt.docs.getOpenName().value_or(""));
    } catch (const std::exception& e) {
        logPrint(std::string("Model library not shown: ") + e.what());
        dt.dialogs.showerror(app::kModelLibraryTitle, e.what());
    }
}

}  // namespace

bool HYXDownloaderGUI::openAnalysis(const std::string& key) {
    const app::ToolEntry* t = app::toolByKey(key);
    if (!t || t->kind != app::ToolWindowKind::DocumentAnalysis) return false;
    switch (t->id) {
        case app::ToolId::Kinetics:
            showKinetics(this, dt);
            return true;
        case app::ToolId::ModelLibrary:
            showModelLibrary(this, dt, *largeGridPane);
            return true;
        default:
            return false;
    }
}

}  // namespace hyx::gui

/*
 * Prepares everything in memory before touching the disk. The report of the current document is
 * built first, so a document that gives none never reaches the file dialog, and the path is
 * settled before the write starts. Each failure ends in a box and an early return, while a
 * cancelled dialog returns silently. The status text set for the write is cleared on both ways out
 * of it.
 */
#include "app/test_report_export.h"

#include <filesystem>

#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/table_export.h"
#include "export/test_report.h"
#include "model/processing.h"
#include "support/log.h"
#include "support/write_events.h"

namespace hyx::app {

void exportTestReport(HYXDownloader& dt) {
    ValuePtr doc = dt.docs.current();
    const std::string key = dt.docs.currentOpen().value_or("");
    if (!doc || !dt.hasViewableData()) {
        dt.dialogs.showinfo(kNothingToExportTitle, kNoDataLoaded);
        return;
    }
    TestReport report;
    try {
        report = buildTestReport(key, doc, getQuorSec());
    } catch (const TestReportError& e) {
        dt.dialogs.showinfo(kTestReportTitle, e.what());
        return;
    } catch (const ProcessingError& e) {
        dt.dialogs.showerror("Export Failed",
                             std::string("The test cannot be reported.\n") + e.what());
        return;
    }

    FileTypes types;
    types.pairs = {{"PDF files", ".pdf"}};
    const auto choice =
        dt.dialogs.asksavefilenameAndFilter(std::filesystem::path(key).parent_path().string(),
                                            types, "Save file as", dt.getDefaultFilename(""), true);
    if (choice.path.empty()) return;
    const std::string path = withFilterExtension(choice.path, ".pdf");
    // Asks only when the extension changed the path, e.g. "run1" to "run1.pdf": the file to be
    // written is then not the one picked in the dialog, and it may already exist.
    if (path != choice.path && std::filesystem::exists(path) &&
        !dt.dialogs.askyesno("Confirm Save As",
                             path + " already exists.\nDo you want to replace it?", Icon::Warning))
        return;

    dt.updateStatus(0, kWritingTestReportStatus);
    try {
        // Lives until the end of the try block, so it spans the whole write and is gone before the
        // handler runs.
        WriteCommandScope audited("test report");
        writeTestReport(path, report);
    } catch (const std::exception& e) {
        dt.statusReady();
        logPrint("Test report to " + path + " failed: " + e.what());
        dt.dialogs.showerror("Export Failed",
                             "The test report could not be written to " + path + ".\n" + e.what());
        return;
    }
    dt.statusReady();
    dt.dialogs.showinfo("Export Successful", "Export to " + path + " completed successfully!");
}

}  // namespace hyx::app

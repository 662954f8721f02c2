/*
 * Takes a finished CSV text from the save dialog to disk, and returns an empty path both on cancel
 * and on a failed write.
 */
#include "app/csv_export.h"

#include <exception>
#include <filesystem>

#include "support/file_writer.h"

namespace hyx::app {

std::string exportCsvFile(Dialogs& dialogs, const std::string& defaultFile,
                          const std::string& csv) {
    std::string path = dialogs.asksavefilename("", FileTypes{"*.csv", {{"CSV files", "*.csv"}}},
                                               "Export results as", defaultFile);
    if (path.empty()) return {};
    // "results" becomes "results.csv", but "run.1" stays as typed, because ".1" counts as an
    // extension.
    if (!std::filesystem::path(path).has_extension()) path += ".csv";
    try {
        writeFileAtomically(path, csv);
    } catch (const std::exception& e) {
        dialogs.showerror(kExportFailedTitle,
                          "The results could not be written to " + path + ":\n" + e.what());
        return {};
    }
    return path;
}

}  // namespace hyx::app

// File > Export > Table... and the tool bar's Export button: the current document's grid
// written to an .xls or .xlsx workbook or a .csv file, as a job with progress.
#pragma once

#include <string>
#include <vector>

#include "export/table_workbook.h"

namespace hyx::app {

class HYXDownloader;

inline constexpr const char* kNothingToExportTitle = "Nothing to export";
inline constexpr const char* kNoDataLoaded = "No data is loaded to export!";
inline constexpr const char* kNoDataAvailable = "No data were available for export";
inline constexpr const char* kWriteErrorTitle = "Write Error";
inline constexpr const char* kWriteErrorText =
    "Unable to open %s for writing\nIs it in use by another program";
inline constexpr const char* kExportSuccessTitle = "Export Successful";
inline constexpr const char* kExportingStatus = "Exporting to Excel";

// The save dialog's filters, in order: .xls, .xlsx, .csv.
const std::vector<std::pair<std::string, std::string>>& exportFilters();
// The format of a filter index and the path to write: the path as chosen when it ends in the
// filter's extension (any letter case), else with the extension appended.
ExportFormat exportFormatOf(int filterIndex);
std::string exportPath(const std::string& chosen, ExportFormat format);

// The command: checks, asks for the file, then writes it as a job on the controller's job
// runner; the finish step shows "Write Error" or "Export Successful".
void exportTable(HYXDownloader& dt);

}  // namespace hyx::app

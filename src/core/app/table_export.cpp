#include "app/table_export.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "app/hyx_downloader.h"
#include "model/document_kind.h"
#include "model/series_builder.h"
#include "support/file_writer.h"
#include "support/log.h"

namespace hyx::app {

namespace {

std::string withName(std::string text, const std::string& name) {
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
    return text;
}

std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& exportFilters() {
    static const std::vector<std::pair<std::string, std::string>> filters{
        {"Excel 97-2003 Workbook", ".xls"},
        {"Excel Workbook", ".xlsx"},
        {"CSV (Comma delimited)", ".csv"}};
    return filters;
}

ExportFormat exportFormatOf(int filterIndex) {
    switch (filterIndex) {
        case 1:
            return ExportFormat::Xlsx;
        case 2:
            return ExportFormat::Csv;
        default:
            return ExportFormat::Xls;
    }
}

std::string exportPath(const std::string& chosen, ExportFormat format) {
    const std::string& ext = exportFilters()[static_cast<std::size_t>(format)].second;
    if (lowered(chosen).ends_with(ext)) return chosen;
    return chosen + ext;
}

void exportTable(HYXDownloader& dt) {
    ValuePtr doc = dt.docs.current();
    const std::string key = dt.docs.currentOpen().value_or("");
    if (!doc || !dt.hasViewableData()) {
        dt.dialogs.showinfo(kNothingToExportTitle, kNoDataLoaded);
        return;
    }
    auto built = buildDocument(key, *doc, dt.view);
    if (!built || built->table.rowCount() == 0) {
        dt.dialogs.showinfo(kNothingToExportTitle, kNoDataAvailable);
        return;
    }
    const bool isotherm = isIsothermPath(key);
    const std::optional<std::string> basis = documentBasis(key, *doc);

    std::string name = dt.getDefaultFilename("");
    FileTypes types;
    types.pairs = exportFilters();
    const auto choice = dt.dialogs.asksavefilenameAndFilter(
        std::filesystem::path(key).parent_path().string(), types, "Save file as", name, true);
    if (choice.path.empty()) return;
    const ExportFormat format = exportFormatOf(choice.filterIndex);
    const std::string path = exportPath(choice.path, format);
    if (path != choice.path && std::filesystem::exists(path) &&
        !dt.dialogs.askyesno("Confirm Save As",
                             path + " already exists.\nDo you want to replace it?", Icon::Warning))
        return;

    dt.updateStatus(0, kExportingStatus);
    auto table = std::make_shared<TableRows>(std::move(built->table));
    auto sheets = std::make_shared<std::vector<std::string>>();
    auto job = std::make_unique<FunctionJob>(
        [table, isotherm, basis, path, format, sheets](Progress& progress) {
            *sheets = writeTableExport(
                *table, isotherm, basis, path, format, [&progress](const Status& s) {
                    // The finish step returns the bar to ready.
                    if (s.busy) progress.report({s.percent, s.text, std::nullopt, std::nullopt});
                });
        },
        [&dt, path, sheets](const JobOutcome& outcome) {
            dt.statusReady();
            if (outcome.failure) {
                try {
                    std::rethrow_exception(outcome.failure);
                } catch (const std::exception& e) {
                    logPrint("Export to " + path + " failed: " + e.what());
                }
                dt.dialogs.showerror(kWriteErrorTitle, withName(kWriteErrorText, path));
                return;
            }
            dt.dialogs.showinfo(kExportSuccessTitle, exportSuccessText(path, *sheets));
        });
    dt.session().jobs().start(std::move(job));
}

}  // namespace hyx::app

// hyxtool export FILE -o OUT: the grid of a test or isotherm file written as the desktop
// program's Export > Table... writes it; OUT's extension (.xls, .xlsx or .csv) picks the format.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>

#include "args.h"
#include "command.h"
#include "export/table_workbook.h"
#include "grid_file.h"
#include "model/document_kind.h"
#include "model/series_builder.h"

namespace {

hyx::ExportFormat formatOf(const std::string& out) {
    std::string lower = out;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.ends_with(".xls")) return hyx::ExportFormat::Xls;
    if (lower.ends_with(".xlsx")) return hyx::ExportFormat::Xlsx;
    if (lower.ends_with(".csv")) return hyx::ExportFormat::Csv;
    throw hyxtool::UsageError{"OUT must end in .xls, .xlsx or .csv: '" + out + "'"};
}

int runExport(const std::vector<std::string>& args) {
    std::vector<std::string> words = args;
    const std::string out = hyxtool::takeOption(words, "-o");
    const std::string file = hyxtool::takeSingle(words, "FILE");
    if (out.empty()) throw hyxtool::UsageError{"missing -o OUT"};
    const hyx::ExportFormat format = formatOf(out);

    // The grid as the desktop program shows a file just opened (an isotherm against water
    // activity).
    const bool isotherm = hyx::isIsothermPath(file);
    hyxtool::GridFile grid = hyxtool::openGrid(file);
    if (grid.table.GetNumberRows() == 0) {
        std::cerr << "hyxtool export: No data were available for export\n";
        return 1;
    }
    const std::optional<std::string> basis = hyx::documentBasis(file, *grid.document);
    // Only the table is needed from here on.
    grid.document.reset();
    const auto sheets =
        hyx::writeTableExport(grid.table.takeRows(), isotherm, basis, out, format, {});
    std::cout << hyx::exportSuccessText(out, sheets) << "\n";
    return 0;
}

hyxtool::Register reg{
    {"export", "write the data grid of a test or isotherm file to a workbook",
     "usage: hyxtool export FILE -o OUT\n"
     "  Writes the grid as the desktop program's Export > Table... does. OUT\n"
     "  ends in .xls (Excel 97-2003 workbook; a table of more than 65,535 rows\n"
     "  continues on further sheets), .xlsx (Excel workbook) or .csv (UTF-8,\n"
     "  the grid's texts). An existing OUT is replaced only by a complete file.\n",
     runExport}};

}  // namespace

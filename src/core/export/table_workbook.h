// The grid of a document as a workbook sheet or as CSV text: the table model's columns after
// the hidden mark, with the headers, number formats, widths and styles of the column table,
// the moisture header's basis line, non-finite numbers as "***" and the date column as true
// date cells.
#pragma once

#include <optional>
#include <string>

#include "export/table_text.h"
#include "export/workbook.h"
#include "model/table_data.h"

namespace hyx {

inline constexpr const char* kExportSheetName = "HYX Export";

// Header cells: Arial bold, solid grey 25 % fill, wrapped, centred both ways, thin borders
// on all four sides.
CellStyle headerStyle();
// The base of every data cell: Arial, wrapped, centred both ways, thin left and right borders.
CellStyle textStyle();

// The moisture header's third line: "(wb)" for a wet-basis document, "(db)" for a dry-basis
// one and for an isotherm whose basis is not given, none for a test without a basis.
std::optional<std::string> moistureBasisLine(bool isotherm,
                                             const std::optional<std::string>& basis);

// The sheet "HYX Export" of a document table (the rows a builder made). dateFormat is the
// date column's number format (getLocaleFormat()).
ExcelSheet tableSheet(const TableRows& table, const std::optional<std::string>& moistureLine,
                      const std::string& dateFormat);
// The same sheet from a table that is used up: each column is freed once copied (a long
// test's sheet takes about twice its table).
ExcelSheet tableSheet(TableRows&& table, const std::optional<std::string>& moistureLine,
                      const std::string& dateFormat);

// The same columns as CSV (UTF-8, lines ending in CR LF): a header row with the line breaks
// of the headers as blanks, then every row's texts as the grid shows them.
std::string tableCsv(const TableRows& table, const std::optional<std::string>& moistureLine);

enum class ExportFormat { Xls, Xlsx, Csv };

// Writes the grid of a document to path in the format; the status callback gets the progress
// ("Adding Sheet ...", "Writing file...", "Cleaning up...", "Ready"). Returns the sheets
// written (one name for .csv). Throws when the file could not be written; nothing at path
// changes then.
std::vector<std::string> writeTableExport(const TableRows& table, bool isotherm,
                                          const std::optional<std::string>& basis,
                                          const std::string& path, ExportFormat format,
                                          const StatusCallback& status);
// The same for a table that is used up as the sheet is made (the table is left empty).
std::vector<std::string> writeTableExport(TableRows&& table, bool isotherm,
                                          const std::optional<std::string>& basis,
                                          const std::string& path, ExportFormat format,
                                          const StatusCallback& status);

inline constexpr const char* kExportSuccessText = "Export to %s completed successfully!";
// The success message: the file, and the sheets a long .xls table continued on.
std::string exportSuccessText(const std::string& path, const std::vector<std::string>& sheets);

}  // namespace hyx

// The grid of a document as a workbook sheet or as CSV text: the table model's columns after
// the hidden mark, with the headers, number formats, widths and styles of the column table,
// the moisture header's basis line, non-finite numbers as "***" and the date column as true
// date cells.
#pragma once

#include <optional>
#include <string>

#include "export/workbook.h"
#include "model/table_data.h"

namespace hyx {

inline constexpr const char* kExportSheetName = "HYX Export";

// Header cells: Arial bold, solid grey 25 % fill, wrapped, centred both ways, thin borders
// on all four sides.
CellStyle headerStyle();
// The base of every data cell: Arial, wrapped, centred both ways, thin left and right borders.
CellStyle textStyle();

// The moisture header's third line: "(wb)" for a wet-basis test, "(db)" for a dry-basis test
// and for every isotherm, none for a test without a basis.
std::optional<std::string> moistureBasisLine(bool isotherm,
                                             const std::optional<std::string>& basis);

// The sheet "HYX Export" of a document table (the rows a builder made). dateFormat is the
// date column's number format (getLocaleFormat()).
ExcelSheet tableSheet(const TableRows& table, const std::optional<std::string>& moistureLine,
                      const std::string& dateFormat);

// The same columns as CSV (UTF-8, lines ending in CR LF): a header row with the line breaks
// of the headers as blanks, then every row's texts as the grid shows them.
std::string tableCsv(const TableRows& table, const std::optional<std::string>& moistureLine);

// One CSV field, quoted when it holds a comma, a quote or a line break.
void appendCsvField(std::string& out, const std::string& text);

}  // namespace hyx

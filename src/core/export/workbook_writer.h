// The two workbook back ends behind BuildExcelFile: sheets are added one at a time (the slow
// part, reported per sheet), then the whole file comes out as bytes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "export/workbook.h"

namespace hyx {

class WorkbookWriter {
public:
    virtual ~WorkbookWriter() = default;
    // Fills one sheet: frozen below its header rows, column widths, header cells in the
    // header style, then the data rows of the part.
    virtual void genSheet(const SheetPart& part, const CellStyle& headerStyle) = 0;
    // Hands the complete file to consume (which writes it out). Throws WorkbookError, or
    // what consume throws.
    virtual void finish(const std::function<void(std::string_view bytes)>& consume) = 0;
};

// Excel 97-2003 (BIFF8 records in an OLE2 compound file).
std::unique_ptr<WorkbookWriter> makeXlsWriter();
// Office Open XML.
std::unique_ptr<WorkbookWriter> makeXlsxWriter();

// The lines of the tallest header text of a sheet (at least 1).
int headerLines(const ExcelSheet& sheet);
// The text written in place of one that a cell cannot hold.
inline constexpr const char* kUnwritableText = "???";
// Text for a non-finite number, as the grid shows it.
inline constexpr const char* kNotANumberText = "***";

}  // namespace hyx

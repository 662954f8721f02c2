// A small workbook: sheets of typed columns (text, number with a number format, date) with
// cell styles, column widths and a frozen header, and the one entry that writes it as an
// Excel 97-2003 workbook (.xls) or an Office Open XML workbook (.xlsx). No GUI code; the
// writers run on any thread and report progress through a callback.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/quantities.h"
#include "model/table_data.h"
#include "model/time_base.h"
#include "support/error.h"
#include "support/status.h"

namespace hyx {

// A colour of the workbook's default palette.
struct PaletteColour {
    std::uint8_t index = 0;  // BIFF8 palette index (8 to 63)
    Rgb rgb;
    bool operator==(const PaletteColour&) const = default;
};
// "grey 25 %" of the default palette.
inline constexpr PaletteColour kGrey25{22, {192, 192, 192}};

enum class HAlign : std::uint8_t { General, Left, Centre, Right };
enum class VAlign : std::uint8_t { Top, Centre, Bottom };

// How a cell looks. Borders are thin lines; the fill is solid.
struct CellStyle {
    std::string fontName = "Arial";
    bool bold = false;
    bool wrap = false;
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
    bool borderLeft = false, borderRight = false, borderTop = false, borderBottom = false;
    std::optional<PaletteColour> fill;
    std::string numberFormat;  // workbook number format; empty: "General"

    bool operator==(const CellStyle&) const = default;
};

// One cell of a column: empty, a number, a text (index into the column's texts) or a date
// (a quorsecond).
struct ExcelValue {
    enum Kind : std::uint8_t { Empty, Number, Text, Date };
    Kind kind = Empty;
    std::uint32_t text = 0;
    double number = 0;
};

// One column of a sheet: its header texts (one per header row), the kind of its cells, their
// style and the column's width. Texts are stored once per column however often they occur.
class ExcelColumn {
public:
    ExcelColumn(std::vector<std::string> header, CellType cellType, CellStyle cellStyle,
                std::optional<double> cellWidth = std::nullopt);

    std::vector<std::string> header;
    CellType cellType;
    CellStyle cellStyle;
    std::optional<double> cellWidth;  // characters; absent: the sheet's default width

    void reserve(std::size_t rows) { cells_.reserve(rows); }
    void addEmpty() { cells_.push_back({}); }
    void addNumber(double v) { cells_.push_back({ExcelValue::Number, 0, v}); }
    void addDate(QuorSec t) { cells_.push_back({ExcelValue::Date, 0, static_cast<double>(t)}); }
    // A text; in a number column a text that reads as a number (plain decimal first, then
    // the user's locale) becomes that number, any other text stays text ("***").
    void addText(std::string_view text);

    std::size_t size() const { return cells_.size(); }
    const ExcelValue& cell(std::size_t row) const { return cells_[row]; }
    const std::string& text(std::uint32_t index) const { return texts_[index]; }
    const std::vector<std::string>& texts() const { return texts_; }
    // The width in the .xls unit (1/256 of a character): the whole part of width x 300.
    std::optional<std::uint16_t> widthUnits() const;

private:
    std::vector<ExcelValue> cells_;
    std::vector<std::string> texts_;
    std::unordered_map<std::string, std::uint32_t> textIndex_;
};

struct ExcelSheet {
    std::string name;
    std::vector<ExcelColumn> columns;
    int numHeaderRows = 1;
    bool writeHeader = true;

    // Data rows (the longest column).
    std::size_t rowCount() const;
};

// Reads a whole text as a number: plain decimal first, then by the rules of the user's
// locale (LC_NUMERIC). nullopt when neither takes the whole text.
std::optional<double> readNumber(std::string_view text);

// The day number of the workbook's 1900 date system for a quorsecond (2000-01-01 is 36526).
double workbookSerial(QuorSec t);

enum class WorkbookFormat { Xls, Xlsx };

// A failure of a workbook writer, with its reason (for the run log).
class WorkbookError : public HyxError {
public:
    using HyxError::HyxError;
};

// Status callback: the progress of a write (busy), then the one ready state at its end.
using StatusCallback = std::function<void(const Status&)>;

inline constexpr const char* STAT_ADDING_SHEET = "Adding Sheet \"%s\"...";
inline constexpr const char* STAT_WRITING_FILE = "Writing file...";
inline constexpr const char* STAT_CLEANING_UP = "Cleaning up...";

// Rows a sheet holds: 65,536 in an .xls workbook, 1,048,576 in an .xlsx workbook.
std::size_t sheetRowLimit(WorkbookFormat format);

// The sheet names actually written: a sheet longer than the format holds continues on
// "NAME (2)", "NAME (3)", ... each starting with the header rows.
struct SheetPart {
    const ExcelSheet* sheet = nullptr;
    std::string name;
    std::size_t firstRow = 0;  // data row
    std::size_t rows = 0;
};
// maxRows 0: the format's limit.
std::vector<SheetPart> planSheets(const std::vector<ExcelSheet>& sheets, WorkbookFormat format,
                                  std::size_t maxRows = 0);

// Writes the workbook to fname (atomically: an existing file is replaced only by complete
// content). Progress: for each sheet i of n, start + i / n x (95 - start) and "Adding Sheet
// "NAME"..."; then 95 "Writing file...", 100 "Cleaning up..." and the ready state, also when
// the write fails. Returns the sheet names written; throws WorkbookError (or FileWriteError) when
// the file could not be written.
std::vector<std::string> BuildExcelFile(const std::string& fname,
                                        const std::vector<ExcelSheet>& sheets,
                                        const CellStyle& headerStyle, WorkbookFormat format,
                                        const StatusCallback& status,
                                        double progressRangeStart = 0);

}  // namespace hyx

// The grid's table model: rows of numbers, codes and texts held column by column and turned
// into the displayed text only when a cell is asked for, so a 100,000-row table costs no
// string per cell. Also the hidden-record marks of column 0, row colours, trace colours and
// the text a grid selection copies to the clipboard. No GUI code: the wx grid adapts it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/quantities.h"

namespace hyx {

// How a column's stored values become text.
enum class CellRender : std::uint8_t {
    Number,        // formatted with the column's display format ("***" for NaN/infinity)
    Date,          // quorsecond shown as "20 Dec 2012 12:26 PM"
    DataTypeText,  // data-type code; "Error" outside the table
    MethodText,    // "DDI", "DVS" or the number
    SorptionText,  // "Desorption", "Adsorption" or the number
    SensorText,    // "Dew Point", "Capacitance" or the number
    FlagsText,     // the set flag bits' texts joined by ", "
    Text,          // texts as they are
    Mark,          // 1: the hidden mark, 0: the shown mark
};

// One column of a table. Number, Date, code and Mark columns keep `values`; Text columns
// keep `texts`. `nulls` is empty or holds 1 for each null cell (shown as empty text).
struct TableColumn {
    Column id = Column::Other;
    CellRender render = CellRender::Number;
    std::string format;  // display format of a Number column; empty: shown as it is
    std::vector<double> values;
    std::vector<std::string> texts;
    std::vector<std::uint8_t> nulls;

    std::size_t size() const { return render == CellRender::Text ? texts.size() : values.size(); }
    bool isNull(std::size_t row) const { return !nulls.empty() && nulls[row] != 0; }
    // Appends a cell; std::nullopt appends a null.
    void push(std::optional<double> v);
    void pushText(std::optional<std::string> t);
    // Number, Date or code columns with the formats and renders the grid uses for a document
    // column of this identity.
    static TableColumn forColumn(Column id);
};

// The rows a builder produces, column by column; every column has the same length.
struct TableRows {
    std::vector<TableColumn> columns;
    std::size_t rowCount() const { return columns.empty() ? 0 : columns.front().size(); }
};

// The text shown for one cell of a column.
std::string cellText(const TableColumn& column, std::size_t row);

// Appends cell texts (the same texts as cellText) to a buffer without a string per cell. One
// writer serves one thread: it remembers the last date text it made.
class CellTextWriter {
public:
    void append(std::string& out, const TableColumn& column, std::size_t row);

private:
    std::int64_t dateMinute_ = INT64_MIN;  // the minute of dateText_
    std::string dateText_;
};
// Python-style text of a float that has no display format ("5.0", "0.2521", "inf").
std::string plainNumberText(double v);

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Grid row background: even rows (the first included) light grey, odd rows white.
Rgb rowColour(std::size_t row);

// A grid selection as the grid reports it (rows and columns from 0).
struct GridBlock {
    int top = 0, left = 0, bottom = 0, right = 0;
};
struct GridSelection {
    int cursorRow = 0, cursorCol = 0;
    std::vector<std::pair<int, int>> cells;  // individually selected (row, column)
    std::vector<GridBlock> blocks;
    std::vector<int> columns;  // whole selected columns
};

// Grid resize notices (what the grid must be told when the model changed size).
struct GridNotice {
    enum Kind { RowsDeleted, RowsAppended, ColsDeleted, ColsAppended } kind;
    int position;  // deleted: the first removed position; appended: unused (0)
    int count;
    bool operator==(const GridNotice&) const = default;
};
std::vector<GridNotice> resizeNotices(int oldRows, int oldCols, int newRows, int newCols);

// Rows chosen for a model fit: the Date/Time texts of the first and last row and the rows.
struct SelectedTimes {
    std::string firstTime, lastTime;
    int firstRow = 0, lastRow = 0;
};

class TableData {
public:
    static constexpr std::string_view heavyX = "\u00d7";    // record hidden from the chart
    static constexpr std::string_view emptyBox = "\u00a0";  // record shown

    // Box shown when a copy has nothing to copy, and when a fit has no rows to use.
    static constexpr std::string_view kCopyTitle = "Copy";
    static constexpr std::string_view kNothingToCopy = "Nothing is selected to copy";
    static constexpr std::string_view kTimeSelectionTitle = "Time Selection Error";
    static constexpr std::string_view kTimeSelectionText =
        "Please select a block of times from the data table first.";

    TableData() = default;
    // Absent labels are generated: row1, row2, ... and col1, col2, ...
    explicit TableData(TableRows rows, std::optional<std::vector<std::string>> rowLabels = {},
                       std::optional<std::vector<std::string>> colLabels = {});

    // Replaces the rows; replaces the column labels when colLabels is not empty.
    void updateTable(TableRows rows, std::vector<std::string> colLabels = {});

    int GetNumberRows() const { return static_cast<int>(rows_.rowCount()); }
    // The number of columns of the rows (0 without rows), whatever the number of labels.
    int GetNumberCols() const;
    // nullopt outside the data; "Missing" when there are fewer labels than columns.
    std::optional<std::string> GetColLabelValue(int col) const;
    std::optional<std::string> GetRowLabelValue(int row) const;
    bool IsEmptyCell(int row, int col) const { return !inside(row, col); }
    // The displayed text of a cell; empty text outside the data.
    std::string GetValue(int row, int col) const;
    // Stores a text: the mark column takes only the two marks, number columns a number,
    // text columns any text. Positions outside the data and unfitting texts are ignored.
    void SetValue(int row, int col, std::string_view value);
    std::vector<std::string> GetColumn(int col) const;
    Rgb rowColour(int row) const { return hyx::rowColour(static_cast<std::size_t>(row)); }

    const std::vector<std::string>& colLabels() const { return colLabels_; }
    const TableRows& rows() const { return rows_; }
    // Gives the rows up; the table is left without rows.
    TableRows takeRows() { return std::exchange(rows_, {}); }
    // The column with the given identity, or nullptr.
    const TableColumn* findColumn(Column id) const;
    // The number behind a cell (nullopt for null, text cells and positions outside).
    std::optional<double> cellNumber(int row, int col) const;

    // Hidden marks. toggleMark flips the mark of a row (false when the row has no mark
    // column); setHidden marks every row of a record number. markedRecords lists, in row
    // order, the record numbers of the rows carrying the hidden mark.
    bool toggleMark(int row);
    void setHidden(std::int64_t rid, bool hidden);
    std::vector<std::int64_t> markedRecords() const;

    // The text a copy puts on the clipboard; nullopt when nothing is selected and the cursor
    // is on the first cell (then the "Copy" box is shown instead).
    std::optional<std::string> clipboardText(const GridSelection& selection) const;
    // The rows a model fit uses; nullopt when there is no usable selection (the
    // "Time Selection Error" box).
    std::optional<SelectedTimes> getSelectedTimes(const GridSelection& selection) const;

private:
    bool inside(int row, int col) const {
        return row >= 0 && col >= 0 && row < GetNumberRows() && col < GetNumberCols();
    }
    TableColumn* markColumn();
    const TableColumn* markColumn() const;

    TableRows rows_;
    std::vector<std::string> colLabels_;
    std::vector<std::string> rowLabels_;
};

// Unicode compatibility decomposition (NFKD) with every non-ASCII character dropped, as
// clipboard text is written ("×" disappears, the no-break space becomes a space).
std::string asciiClipboardText(std::string_view text);

}  // namespace hyx

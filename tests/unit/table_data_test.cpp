#include "model/table_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace hyx;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const std::string kX = "\u00d7";
const std::string kNbsp = "\u00a0";

TableColumn numbers(Column id, std::vector<std::optional<double>> values) {
    TableColumn c = TableColumn::forColumn(id);
    for (auto v : values) c.push(v);
    return c;
}

TableColumn texts(std::vector<std::string> values) {
    TableColumn c;
    c.render = CellRender::Text;
    for (auto& v : values) c.pushText(v);
    return c;
}

// Three rows of a test table: mark, record, date, water activity, weight, temperature, flags.
TableRows smallTable() {
    TableRows t;
    t.columns.push_back(numbers(Column::Mark, {0, 1, 0}));
    t.columns.push_back(numbers(Column::Record, {10, 11, 12}));
    t.columns.push_back(numbers(Column::DateTime, {409321604, 409321904, 409322204}));
    t.columns.push_back(numbers(Column::WaterActivity, {kNaN, 0.25209999999999999, 0.3}));
    t.columns.push_back(numbers(Column::Weight, {945.0, std::nullopt, kInf}));
    t.columns.push_back(numbers(Column::Temperature, {24.681, 25.0, 25.004}));
    t.columns.push_back(numbers(Column::Flags, {0, 8224, 1}));
    return t;
}

std::vector<std::string> smallLabels() {
    return {"",
            "Record",
            "Date/Time",
            "Water Activity",
            "Weight (mg)",
            "Temp (\u00b0C)",
            "Special Conditions"};
}

}  // namespace

TEST(TableCells, TextOfEveryKindOfCell) {
    struct Case {
        Column id;
        std::optional<double> value;
        std::string text;
    } cases[] = {
        {Column::WaterActivity, 0.25209999999999999, "0.2521"},
        {Column::WaterActivity, kNaN, "***"},
        {Column::WaterActivity, kInf, "***"},
        {Column::WaterActivity, -kInf, "***"},
        {Column::Weight, std::nullopt, ""},
        {Column::Weight, 1607.5, "1607.5"},
        {Column::Record, -1, "-1"},
        {Column::Stage, 2, "2"},
        {Column::CumulativeTime, 0.0666, "0.07"},
        {Column::Other, 5, "5.0"},
        {Column::Other, 0.1, "0.1"},
        {Column::Other, kNaN, "***"},
        {Column::Other, kInf, "***"},
        {Column::Other, -kInf, "-inf"},
        {Column::DateTime, 409321604, "20 Dec 2012 12:26 PM"},
        {Column::DateTime, 0, "01 Jan 2000 12:00 AM"},
        {Column::DateTime, std::nullopt, ""},
        {Column::DataType, 4, "Equilibration Point"},
        {Column::DataType, 0, "Error"},
        {Column::DataType, 13, "Error"},
        {Column::Method, 0, "DDI"},
        {Column::Method, 1, "DVS"},
        {Column::Method, 2, "2"},
        {Column::Sorption, 1, "Adsorption"},
        {Column::Sorption, 3, "3"},
        {Column::Sensor, 0, "Dew Point"},
        {Column::Sensor, 2, "2"},
        {Column::Sensor, std::nullopt, ""},
        {Column::Flags, 8224, "Low Water Activity, Weight Trigger"},
        {Column::Flags, 0, ""},
        {Column::Mark, 1, kX},
        {Column::Mark, 0, kNbsp},
    };
    for (const auto& c : cases) {
        TableColumn col = numbers(c.id, {c.value});
        EXPECT_EQ(cellText(col, 0), c.text)
            << static_cast<int>(c.id) << " " << c.value.value_or(-99);
    }
    EXPECT_EQ(cellText(texts({"DVS"}), 0), "DVS");
}

TEST(TableData, SizesAndLabels) {
    TableData t;
    t.updateTable(smallTable(), smallLabels());
    EXPECT_EQ(t.GetNumberRows(), 3);
    EXPECT_EQ(t.GetNumberCols(), 7);
    EXPECT_EQ(t.GetColLabelValue(3), "Water Activity");
    EXPECT_EQ(t.GetColLabelValue(7), std::nullopt);
    EXPECT_EQ(t.GetColLabelValue(-1), std::nullopt);
    EXPECT_EQ(t.GetRowLabelValue(2), "");  // the main table has no row labels
    EXPECT_EQ(t.GetRowLabelValue(3), std::nullopt);

    // More labels than columns: the rows decide; fewer: "Missing".
    auto many = smallLabels();
    many.insert(many.end(), {"x", "y", "z"});
    t.updateTable(smallTable(), many);
    EXPECT_EQ(t.GetNumberCols(), 7);
    t.updateTable(smallTable(), {"", "Record"});
    EXPECT_EQ(t.GetColLabelValue(1), "Record");
    EXPECT_EQ(t.GetColLabelValue(2), "Missing");
    // Empty labels keep the old ones; no rows means no columns.
    t.updateTable(TableRows{}, {});
    EXPECT_EQ(t.GetNumberRows(), 0);
    EXPECT_EQ(t.GetNumberCols(), 0);
    EXPECT_EQ(t.colLabels().size(), 2u);

    TableData generated(smallTable());
    EXPECT_EQ(generated.GetColLabelValue(0), "col1");
    EXPECT_EQ(generated.GetRowLabelValue(2), "row3");
}

TEST(TableData, CellsPositionsAndEdits) {
    TableData t(smallTable(), std::vector<std::string>{}, smallLabels());
    EXPECT_EQ(t.GetValue(0, 3), "***");  // first record's water activity
    EXPECT_EQ(t.GetValue(1, 4), "");     // null weight
    EXPECT_EQ(t.GetValue(2, 4), "***");  // infinite weight
    EXPECT_EQ(t.GetValue(1, 2), "20 Dec 2012 12:31 PM");
    EXPECT_EQ(t.GetValue(5, 0), "");
    EXPECT_FALSE(t.IsEmptyCell(2, 6));
    EXPECT_TRUE(t.IsEmptyCell(3, 0));
    EXPECT_TRUE(t.IsEmptyCell(0, 7));
    EXPECT_EQ(t.GetColumn(1), (std::vector<std::string>{"10", "11", "12"}));
    EXPECT_TRUE(t.GetColumn(9).empty());
    EXPECT_EQ(t.cellNumber(1, 3), 0.25209999999999999);
    EXPECT_EQ(t.cellNumber(1, 4), std::nullopt);

    t.SetValue(1, 4, "950.25");  // a null cell takes a number
    EXPECT_EQ(t.GetValue(1, 4), "950.2");
    t.SetValue(1, 4, "heavy");  // not a number: ignored
    EXPECT_EQ(t.GetValue(1, 4), "950.2");
    t.SetValue(0, 0, kX);
    EXPECT_EQ(t.GetValue(0, 0), kX);
    t.SetValue(0, 0, "x");  // the mark column holds only the two marks
    EXPECT_EQ(t.GetValue(0, 0), kX);
    t.SetValue(9, 9, "1");  // outside: ignored
    EXPECT_EQ(t.GetNumberRows(), 3);
}

TEST(TableData, RowColoursAlternateFromGrey) {
    TableData t(smallTable());
    EXPECT_EQ(t.rowColour(0), (Rgb{224, 224, 224}));
    EXPECT_EQ(t.rowColour(1), (Rgb{255, 255, 255}));
    EXPECT_EQ(t.rowColour(2), (Rgb{224, 224, 224}));
}

TEST(TableData, HiddenMarksFollowRecordNumbers) {
    TableData t(smallTable());
    EXPECT_EQ(t.markedRecords(), (std::vector<std::int64_t>{11}));
    EXPECT_TRUE(t.toggleMark(2));
    EXPECT_EQ(t.markedRecords(), (std::vector<std::int64_t>{11, 12}));
    EXPECT_TRUE(t.toggleMark(2));  // twice: back where it was
    EXPECT_EQ(t.GetValue(2, 0), kNbsp);
    EXPECT_FALSE(t.toggleMark(3));
    t.setHidden(11, false);
    t.setHidden(10, true);
    EXPECT_EQ(t.markedRecords(), (std::vector<std::int64_t>{10}));

    TableData plain(TableRows{{numbers(Column::Other, {1, 2})}});
    EXPECT_FALSE(plain.toggleMark(0));
    EXPECT_TRUE(plain.markedRecords().empty());
}

TEST(TableData, ResizeNotices) {
    using N = GridNotice;
    EXPECT_EQ(resizeNotices(100, 17, 40, 17), (std::vector<N>{{N::RowsDeleted, 40, 60}}));
    EXPECT_TRUE(resizeNotices(40, 17, 40, 17).empty());
    EXPECT_EQ(resizeNotices(0, 0, 5, 18),
              (std::vector<N>{{N::RowsAppended, 0, 5}, {N::ColsAppended, 0, 18}}));
    EXPECT_EQ(resizeNotices(5, 18, 5, 17), (std::vector<N>{{N::ColsDeleted, 17, 1}}));
}

TEST(Clipboard, AsciiTextAfterCompatibilityDecomposition) {
    struct Case {
        std::string in, out;
    } cases[] = {{kX, ""},
                 {kNbsp, " "},
                 {"24.68", "24.68"},
                 {"Temp (\u00b0C)", "Temp (C)"},
                 {"caf\u00e9", "cafe"},
                 {"\ufb01t", "fit"},
                 {"x\u00b2", "x2"},
                 {"\xff"
                  "5",
                  "5"}};  // not UTF-8: only the ASCII bytes stay
    for (const auto& c : cases) EXPECT_EQ(asciiClipboardText(c.in), c.out) << c.in;
}

TEST(Clipboard, SelectionText) {
    TableData t(smallTable(), std::vector<std::string>{}, smallLabels());
    GridSelection none;
    EXPECT_EQ(t.clipboardText(none), std::nullopt);  // cursor on the first cell

    GridSelection cursor;
    cursor.cursorRow = 1;
    cursor.cursorCol = 0;
    EXPECT_EQ(t.clipboardText(cursor), kX);  // the cursor cell is copied unchanged

    GridSelection block;
    block.blocks = {{0, 0, 1, 1}, {2, 2, 2, 2}};  // only the first block counts
    // The marks copy as blank fields: the shown mark as a plain space, the hidden one as nothing.
    EXPECT_EQ(t.clipboardText(block), " \t10\n\t11");

    GridSelection temps;
    temps.blocks = {{0, 5, 2, 5}};
    EXPECT_EQ(t.clipboardText(temps), "24.68\n25.00\n25.00");

    GridSelection column;
    column.columns = {3};
    EXPECT_EQ(t.clipboardText(column), "***\n0.2521\n0.3000");
    column.columns = {1, 6};
    EXPECT_EQ(t.clipboardText(column),
              "10\t\n11\tLow Water Activity, Weight Trigger\n12\tLow Desiccant");

    GridSelection cells;
    cells.cells = {{2, 1}, {0, 0}, {1, 3}};
    cells.blocks = {{0, 0, 2, 6}};  // single cells win over blocks
    EXPECT_EQ(t.clipboardText(cells), "12\n \n0.2521");
}

TEST(Clipboard, SelectedTimesForTheModelFit) {
    TableData t(smallTable(), std::vector<std::string>{}, smallLabels());
    struct Case {
        GridSelection sel;
        std::optional<std::pair<int, int>> rows;
    };
    GridSelection columns, recordCursor, otherCursor, block, outside;
    columns.columns = {4};
    recordCursor.cursorRow = 1;
    recordCursor.cursorCol = 1;
    otherCursor.cursorRow = 1;
    otherCursor.cursorCol = 3;
    block.blocks = {{1, 3, 2, 4}};
    outside.blocks = {{2, 0, 5, 0}};
    const Case cases[] = {{columns, std::pair{0, 2}},
                          {recordCursor, std::pair{1, 1}},
                          {otherCursor, std::nullopt},
                          {block, std::pair{1, 2}},
                          {outside, std::nullopt}};
    for (const auto& c : cases) {
        auto times = t.getSelectedTimes(c.sel);
        ASSERT_EQ(times.has_value(), c.rows.has_value());
        if (!times) continue;
        EXPECT_EQ(times->firstRow, c.rows->first);
        EXPECT_EQ(times->lastRow, c.rows->second);
        EXPECT_EQ(times->firstTime, t.GetValue(c.rows->first, 2));
        EXPECT_EQ(times->lastTime, t.GetValue(c.rows->second, 2));
    }
    TableData empty;
    EXPECT_EQ(empty.getSelectedTimes(columns), std::nullopt);
}

// The workbook export read back by independent readers: python3-xlrd for .xls (cell types,
// values, number formats, styles, widths, frozen pane), Python's zipfile for the .xlsx parts,
// Python's csv module for .csv and LibreOffice converting both workbooks to CSV.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "export/locale_format.h"
#include "export/table_workbook.h"
#include "export/workbook.h"
#include "model/object_stream.h"
#include "model/series_builder.h"
#include "model/test_document.h"
#include "python_runner.h"
#include "support/file_writer.h"
#include "temp_dir.h"

namespace {

using namespace hyx;
namespace fs = std::filesystem;
using hyx::testsupport::TempDir;
using json = nlohmann::json;

const fs::path kSample = fs::path(HYX_SOURCE_DIR) / "resources" / "samples" / "sample.hyx";
const fs::path kIsotherm = fs::path(TEST_DATA_DIR) / "isotherm" / "numpy_written.isotherm";

// Every sheet of an .xls as xlrd reads it: names, sizes, frozen pane, widths, header row
// height, and for the rows asked for each cell's type, value and number format, plus the
// style of cell (0, 0) and (1, 0).
const char* kXlrdDump = R"PY(
import sys, json, xlrd
path, rows = sys.argv[1], [int(r) for r in sys.argv[2].split(',') if r]
b = xlrd.open_workbook(path, formatting_info=True)
def style(xf_index):
    xf = b.xf_list[xf_index]
    f = b.font_list[xf.font_index]
    return {"font": f.name, "bold": bool(f.bold), "wrap": xf.alignment.text_wrapped,
            "hor": xf.alignment.hor_align, "ver": xf.alignment.vert_align,
            "borders": [xf.border.left_line_style, xf.border.right_line_style,
                        xf.border.top_line_style, xf.border.bottom_line_style],
            "pattern": xf.background.fill_pattern,
            "colour": list(b.colour_map.get(xf.background.pattern_colour_index) or [])}
out = []
for sh in b.sheets():
    s = {"name": sh.name, "nrows": sh.nrows, "ncols": sh.ncols,
         "frozen": bool(sh.panes_are_frozen), "split": sh.horz_split_pos,
         "top": sh.horz_split_first_visible,
         "widths": [sh.colinfo_map[c].width if c in sh.colinfo_map else None
                    for c in range(sh.ncols)],
         "headerHeight": sh.rowinfo_map[0].height if 0 in sh.rowinfo_map else None,
         "rows": {}}
    for r in rows:
        if r >= sh.nrows: continue
        cells = []
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            fmt = b.format_map[b.xf_list[cell.xf_index].format_key].format_str
            value = cell.value
            if cell.ctype == xlrd.XL_CELL_DATE:
                value = list(xlrd.xldate_as_tuple(cell.value, b.datemode)) + [cell.value]
            cells.append([cell.ctype, value, fmt])
        s["rows"][str(r)] = cells
    if sh.nrows > 1:
        s["style00"] = style(sh.cell_xf_index(0, 0))
        s["style10"] = style(sh.cell_xf_index(1, 0))
    out.append(s)
print(json.dumps(out))
)PY";

enum XlrdType { kEmpty = 0, kText = 1, kNumber = 2, kDate = 3, kBlank = 6 };

json readXls(const std::string& path, const std::vector<std::size_t>& rows) {
    std::string list;
    for (auto r : rows) list += std::to_string(r) + ",";
    auto res = hyx::testsupport::runPython(kXlrdDump, {path, list});
    EXPECT_EQ(res.exitCode, 0) << res.output;
    return json::parse(res.output);
}

TableRows tableOf(const fs::path& file, bool isotherm) {
    ViewState view;
    if (isotherm) view.principalAxis = "Water Activity";
    auto built = buildDocument(file.string(), *readObjectStreamFile(file), view);
    EXPECT_TRUE(built.has_value());
    return std::move(built->table);
}

std::vector<std::string> statusTexts;
void collect(double, const std::string& text) {
    statusTexts.push_back(text);
}

// Writes the table of a document and checks every cell of the rows asked for against the grid.
void checkTable(const TableRows& table, const json& sheet, std::size_t firstDataRow,
                const std::string& dateFormat) {
    std::vector<const TableColumn*> cols;
    for (const auto& c : table.columns)
        if (columnInfoFor(c.id)) cols.push_back(&c);
    ASSERT_EQ(sheet["ncols"].get<std::size_t>(), cols.size());
    for (const auto& [key, cells] : sheet["rows"].items()) {
        const std::size_t r = std::stoul(key);
        if (r == 0) continue;
        const std::size_t row = firstDataRow + r - 1;
        for (std::size_t c = 0; c < cols.size(); ++c) {
            const TableColumn& col = *cols[c];
            const ColumnInfo& info = *columnInfoFor(col.id);
            const json& cell = cells[c];
            SCOPED_TRACE("row " + std::to_string(row) + " column " + info.name);
            const int type = cell[0].get<int>();
            if (col.isNull(row)) {
                EXPECT_TRUE(type == kBlank || type == kEmpty);
                continue;
            }
            if (info.type == CellType::Text) {
                const std::string text = cellText(col, row);
                EXPECT_EQ(type, text.empty() ? kBlank : kText);
                EXPECT_EQ(cell[1].get<std::string>(), text);
                continue;
            }
            const double v = col.values[row];
            if (!std::isfinite(v)) {
                EXPECT_EQ(type, kText);
                EXPECT_EQ(cell[1].get<std::string>(), "***");
            } else if (info.type == CellType::Date) {
                ASSERT_EQ(type, kDate);
                const CalendarTime t = quorToDatetime(static_cast<QuorSec>(v));
                const std::vector<int> expected{t.year, t.month, t.day, t.hour, t.minute, t.second};
                std::vector<int> got;
                for (int i = 0; i < 6; ++i) got.push_back(cell[1][i].get<int>());
                EXPECT_EQ(got, expected);
                EXPECT_EQ(cell[2].get<std::string>(), dateFormat);
            } else {
                EXPECT_EQ(type, kNumber);
                EXPECT_EQ(cell[1].get<double>(), v);
                EXPECT_EQ(cell[2].get<std::string>(),
                          info.workbookFormat == "" ? "General" : info.workbookFormat);
            }
        }
    }
}

TEST(ExportWorkbook, TestTableAsXlsReadsBackCellByCell) {
    TempDir dir;
    const TableRows table = tableOf(kSample, false);
    const std::size_t n = table.rowCount();
    ASSERT_GT(n, 10u);
    const std::string dateFormat = "dd/MM/yyyy HH:mm:ss";
    ExcelSheet sheet = tableSheet(table, moistureBasisLine(false, "Wet Basis"), dateFormat);
    statusTexts.clear();
    auto names =
        BuildExcelFile(dir.file("t.xls"), {sheet}, headerStyle(), WorkbookFormat::Xls, collect);
    EXPECT_EQ(names, std::vector<std::string>{"HYX Export"});
    EXPECT_EQ(statusTexts,
              (std::vector<std::string>{"Adding Sheet \"HYX Export\"...", "Writing file...",
                                        "Cleaning up...", "Ready"}));
    std::vector<std::size_t> rows;
    for (std::size_t r = 0; r <= n; ++r) rows.push_back(r);
    const json book = readXls(dir.file("t.xls"), rows);
    ASSERT_EQ(book.size(), 1u);
    const json& s = book[0];
    EXPECT_EQ(s["name"], "HYX Export");
    EXPECT_EQ(s["nrows"].get<std::size_t>(), n + 1);
    EXPECT_TRUE(s["frozen"].get<bool>());
    EXPECT_EQ(s["split"], 1);
    EXPECT_EQ(s["top"], 1);
    EXPECT_EQ(s["widths"][0], 2529);
    EXPECT_EQ(s["widths"][1], 6258);
    EXPECT_EQ(s["widths"][14], 3729);
    EXPECT_EQ(s["headerHeight"], 3 * 255);

    const json& header = s["rows"]["0"];
    ASSERT_EQ(header.size(), 16u);
    EXPECT_EQ(header[0][1], "Record");
    EXPECT_EQ(header[7][1], "% Moisture\nContent\n(wb)");
    EXPECT_EQ(header[15][1], "% dm/dt");
    EXPECT_EQ(s["style00"], json::parse(R"({"font": "Arial", "bold": true, "wrap": 1, "hor": 2,
        "ver": 1, "borders": [1, 1, 1, 1], "pattern": 1, "colour": [192, 192, 192]})"));
    EXPECT_EQ(s["style10"], json::parse(R"({"font": "Arial", "bold": false, "wrap": 1, "hor": 2,
        "ver": 1, "borders": [1, 1, 0, 0], "pattern": 0, "colour": []})"));

    // The initial-weight row carries the test's start time.
    const TableColumn& date = table.columns[2];
    ASSERT_EQ(date.id, Column::DateTime);
    const TableColumn& rec = table.columns[1];
    EXPECT_EQ(table.columns[6].values[0], 1000.0);  // the initial weight
    EXPECT_LT(date.values[0], date.values[1]);
    (void)rec;
    checkTable(table, s, 0, dateFormat);
}

TEST(ExportWorkbook, IsothermTableHasSeventeenColumnsOnADryBasis) {
    TempDir dir;
    const TableRows table = tableOf(kIsotherm, true);
    ExcelSheet sheet = tableSheet(table, moistureBasisLine(true, std::nullopt), kDefaultDateFormat);
    BuildExcelFile(dir.file("i.xls"), {sheet}, headerStyle(), WorkbookFormat::Xls, {});
    std::vector<std::size_t> rows;
    for (std::size_t r = 0; r <= table.rowCount(); ++r) rows.push_back(r);
    const json s = readXls(dir.file("i.xls"), rows)[0];
    const json& header = s["rows"]["0"];
    ASSERT_EQ(header.size(), 17u);
    std::vector<std::string> names;
    for (const auto& h : header) names.push_back(h[1].get<std::string>());
    EXPECT_EQ(std::count(names.begin(), names.end(), "% Weight\nChange"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "% dm/dt"), 0);
    EXPECT_EQ(names[6], "% Moisture\nContent\n(db)");
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"DLP", "GAB", "BET"}));
    checkTable(table, s, 0, kDefaultDateFormat);
}

TEST(ExportWorkbook, MoistureLineFollowsTheBasis) {
    EXPECT_EQ(moistureBasisLine(false, "Wet Basis"), "(wb)");
    EXPECT_EQ(moistureBasisLine(false, "Dry Basis"), "(db)");
    EXPECT_EQ(moistureBasisLine(false, std::nullopt), std::nullopt);
    // An isotherm's line follows the basis its file records; none recorded: dry basis.
    EXPECT_EQ(moistureBasisLine(true, "Wet Basis"), "(wb)");
    EXPECT_EQ(moistureBasisLine(true, "Dry Basis"), "(db)");
    EXPECT_EQ(moistureBasisLine(true, std::nullopt), "(db)");
}

// Cells the grid shows as "***", texts in number columns, texts beyond a cell's limit, and a
// shared-string table that needs CONTINUE records (Latin-1 and wider strings both split).
TEST(ExportWorkbook, EdgeCellsAndLongStringTable) {
    TempDir dir;
    ExcelSheet sheet;
    sheet.name = "Edge";
    CellStyle st = textStyle();
    st.numberFormat = "0.00";
    ExcelColumn numbers({"Numbers"}, CellType::Float, st, 10.86);
    numbers.addNumber(INFINITY);
    numbers.addText("***");
    numbers.addText("12.5");
    numbers.addText("");
    numbers.addNumber(-0.125);
    numbers.addNumber(123456789.123);
    ExcelColumn texts({"Texts"}, CellType::Text, textStyle());
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        std::string t = i % 2 ? "Mesure n\u00b0 " : "\u6e2c\u5b9a \u00b5g ";
        t += std::to_string(i) + std::string(static_cast<std::size_t>(i % 17), 'x');
        expected.push_back(t);
        texts.addText(t);
    }
    texts.addText(std::string(40000, 'a'));
    sheet.columns.push_back(std::move(numbers));
    sheet.columns.push_back(std::move(texts));
    BuildExcelFile(dir.file("e.xls"), {sheet}, headerStyle(), WorkbookFormat::Xls, {});
    std::vector<std::size_t> rows;
    for (std::size_t r = 0; r <= 3001; ++r) rows.push_back(r);
    const json s = readXls(dir.file("e.xls"), rows)[0];
    auto cell = [&](int r, int c) { return s["rows"][std::to_string(r)][c]; };
    EXPECT_EQ(cell(1, 0)[0], kText);
    EXPECT_EQ(cell(1, 0)[1], "***");
    EXPECT_EQ(cell(2, 0)[1], "***");
    EXPECT_EQ(cell(3, 0)[0], kNumber);
    EXPECT_EQ(cell(3, 0)[1], 12.5);
    EXPECT_EQ(cell(4, 0)[0], kBlank);
    EXPECT_EQ(cell(5, 0)[1], -0.125);
    EXPECT_EQ(cell(6, 0)[1], 123456789.123);
    EXPECT_EQ(cell(6, 0)[2], "0.00");
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(cell(static_cast<int>(i) + 1, 1)[1], expected[i]) << i;
    EXPECT_EQ(cell(3001, 1)[1], "???");
    EXPECT_EQ(s["widths"][1], nullptr);
}

TEST(ExportWorkbook, RegionalPatternsBecomeWorkbookFormats) {
    struct Case {
        const char* date;
        const char* time;
        const char* format;
    };
    for (const Case& c : {Case{"dd/MM/yyyy", "HH:mm:ss", "dd/MM/yyyy HH:mm:ss"},
                          Case{"dd/MM/yyyy", "h:mm:ss tt", "dd/MM/yyyy h:mm:ss AM/PM"},
                          Case{"yyyy'年'M'月'd'日'", "H:mm", "yyyy\"年\"M\"月\"d\"日\" H:mm"}})
        EXPECT_EQ(localeFormatFromPatterns(c.date, c.time), c.format) << c.date;

    struct Strf {
        const char* in;
        std::optional<std::string> out;
    };
    for (const Strf& c :
         {Strf{"%d/%m/%Y", "dd/MM/yyyy"}, Strf{"%m/%d/%y", "MM/dd/yy"},
          Strf{"%d.%m.%Y", "dd.MM.yyyy"}, Strf{"%r", "hh:mm:ss tt"}, Strf{"%T", "HH:mm:ss"},
          Strf{"%I:%M:%S %p", "hh:mm:ss tt"}, Strf{"%Y年%m月%d日", "yyyy'年'MM'月'dd'日'"},
          Strf{"%e %b %Y", "d MMM yyyy"}, Strf{"%Ey", "yy"}, Strf{"%c", std::nullopt},
          Strf{"%", std::nullopt}})
        EXPECT_EQ(regionalPattern(c.in), c.out) << c.in;

    // No regional choice: the fixed format.
    const char* saved = std::getenv("LC_ALL");
    std::string keep = saved ? saved : "";
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(getLocaleFormat(), "d MMM yyyy H:mm:ss AM/PM");
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

// 100,000 records: four .xls sheets of at most 65,536 rows, each with the header row, and
// every record on exactly one of them.
TEST(ExportWorkbook, LongTableContinuesOnFurtherSheets) {
    TempDir dir;
    ValuePtr doc = createEmptyData();
    doc->set(key::dtype, Value::text("DVS"));
    doc->set(key::initMcPercent, Value::real(4.0));
    setBasis(*doc, Basis::Dry);
    std::vector<std::string> lines;
    for (int i = 0; i < 100000; ++i)
        lines.push_back(std::to_string(i) + "," + std::to_string(700000000 + 300 * i) + "," +
                        std::to_string(300 * i) +
                        ",0.2500,1600.0,0.00,5.00,25.0000,4,1,1,0,0,0,0,0.0010,0,10,0.001000");
    appendRecords(*doc, lines);
    auto built = buildDocument("big.hyx", *doc, ViewState{});
    ASSERT_TRUE(built);
    ASSERT_EQ(built->table.rowCount(), 100000u);
    ExcelSheet sheet =
        tableSheet(built->table, moistureBasisLine(false, "Dry Basis"), kDefaultDateFormat);
    statusTexts.clear();
    auto names =
        BuildExcelFile(dir.file("big.xls"), {sheet}, headerStyle(), WorkbookFormat::Xls, collect);
    EXPECT_EQ(names, (std::vector<std::string>{"HYX Export", "HYX Export (2)"}));
    EXPECT_EQ(statusTexts[1], "Adding Sheet \"HYX Export (2)\"...");
    const json book = readXls(dir.file("big.xls"), {0, 1, 65535, 34465, 34466});
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book[0]["nrows"], 65536);
    EXPECT_EQ(book[1]["nrows"], 100000 - 65535 + 1);
    for (const auto& s : book) {
        EXPECT_TRUE(s["frozen"].get<bool>());
        EXPECT_EQ(s["rows"]["0"][0][1], "Record");
        EXPECT_EQ(s["rows"]["0"][7][1], "% Moisture\nContent\n(db)");
    }
    EXPECT_EQ(book[0]["rows"]["1"][0][1], 0.0);
    EXPECT_EQ(book[0]["rows"]["65535"][0][1], 65534.0);
    EXPECT_EQ(book[1]["rows"]["1"][0][1], 65535.0);
    EXPECT_EQ(book[1]["rows"]["34465"][0][1], 99999.0);
    checkTable(built->table, book[1], 65535, kDefaultDateFormat);

    // A table used up as its sheet is made gives the same workbook and is left empty.
    TableRows used = built->table;
    writeTableExport(built->table, false, "Dry Basis", dir.file("kept.xls"), ExportFormat::Xls, {});
    writeTableExport(std::move(used), false, "Dry Basis", dir.file("used.xls"), ExportFormat::Xls,
                     {});
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytes(dir.file("used.xls")), bytes(dir.file("kept.xls")));
    EXPECT_TRUE(used.columns.empty());  // NOLINT(bugprone-use-after-move)

    // An .xlsx sheet holds these rows on one sheet.
    names = BuildExcelFile(dir.file("big.xlsx"), {sheet}, headerStyle(), WorkbookFormat::Xlsx, {});
    EXPECT_EQ(names, std::vector<std::string>{"HYX Export"});
}

// Past 1,048,575 data rows an .xlsx sheet continues on a further one too, and no row is lost.
TEST(ExportWorkbook, XlsxContinuesPastItsRowLimit) {
    TempDir dir;
    ExcelSheet sheet;
    sheet.name = kExportSheetName;
    ExcelColumn column({"Record"}, CellType::Float, textStyle(), 8.43);
    const std::size_t rows = 1048575 + 2;
    column.reserve(rows);
    for (std::size_t i = 0; i < rows; ++i) column.addNumber(static_cast<double>(i));
    sheet.columns.push_back(std::move(column));
    const auto names =
        BuildExcelFile(dir.file("long.xlsx"), {sheet}, headerStyle(), WorkbookFormat::Xlsx, {});
    EXPECT_EQ(names, (std::vector<std::string>{"HYX Export", "HYX Export (2)"}));
    EXPECT_EQ(exportSuccessText("/t/a.xlsx", names),
              "Export to /t/a.xlsx completed successfully!\nA sheet of this format holds at most "
              "1,048,576 rows: the table continues on \"HYX Export (2)\".");
    auto res = hyx::testsupport::runPython(R"PY(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
print(re.findall(r'<sheet name="([^"]*)"', z.read('xl/workbook.xml').decode()))
for n in (1, 2):
    s = z.read('xl/worksheets/sheet%d.xml' % n).decode()
    v = re.findall(r'<c r="A([0-9]+)"(?![^>]*t=)[^>]*><v>([0-9.]+)</v>', s)
    print(len(re.findall(r'<row ', s)), v[0], v[-1])
)PY",
                                           {dir.file("long.xlsx")});
    ASSERT_EQ(res.exitCode, 0) << res.output;
    EXPECT_EQ(res.output,
              "['HYX Export', 'HYX Export (2)']\n"
              "1048576 ('2', '0') ('1048576', '1048574')\n"
              "3 ('2', '1048575') ('3', '1048576')\n");
}

// The .xlsx parts: one sheet frozen below row 1, the widths, the number formats and the grey
// header fill, and cell values (dates as day numbers).
TEST(ExportWorkbook, XlsxHoldsTheSameSheet) {
    TempDir dir;
    const TableRows table = tableOf(kSample, false);
    ExcelSheet sheet = tableSheet(table, moistureBasisLine(false, "Wet Basis"), kDefaultDateFormat);
    BuildExcelFile(dir.file("t.xlsx"), {sheet}, headerStyle(), WorkbookFormat::Xlsx, {});
    auto res = hyx::testsupport::runPython(R"PY(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
book = z.read('xl/workbook.xml').decode()
sheet = z.read('xl/worksheets/sheet1.xml').decode()
styles = z.read('xl/styles.xml').decode()
print(re.findall(r'<sheet name="([^"]*)"', book))
print(re.search(r'<pane [^>]*/>', sheet).group(0))
print(re.findall(r'<col min="1" max="1" width="([0-9.]+)"', sheet))
print('0.00&quot;%&quot;' in styles, 'd MMM yyyy H:mm:ss AM/PM' in styles, 'FFC0C0C0' in styles)
print(re.search(r'<c r="B2"[^>]*><v>([0-9.]+)</v>', sheet).group(1))
)PY",
                                           {dir.file("t.xlsx")});
    ASSERT_EQ(res.exitCode, 0) << res.output;
    std::istringstream lines(res.output);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "['HYX Export']");
    std::getline(lines, line);
    EXPECT_NE(line.find("ySplit=\"1\""), std::string::npos) << line;
    EXPECT_NE(line.find("state=\"frozen\""), std::string::npos) << line;
    std::getline(lines, line);
    // 2529 / 256 characters as in the .xls; the stored width adds the cell padding (5 pixels
    // of a 7-pixel character).
    ASSERT_GT(line.size(), 4u);
    EXPECT_NEAR((std::stod(line.substr(2)) * 7 - 5) / 7, 2529 / 256.0, 0.05) << line;
    std::getline(lines, line);
    EXPECT_EQ(line, "True True True");
    std::getline(lines, line);
    EXPECT_NEAR(std::stod(line), workbookSerial(static_cast<QuorSec>(table.columns[2].values[0])),
                1e-9);
}

TEST(ExportWorkbook, CsvHoldsTheGridTexts) {
    TempDir dir;
    const TableRows table = tableOf(kSample, false);
    writeFileAtomically(dir.file("t.csv"), tableCsv(table, moistureBasisLine(false, "Wet Basis")));
    auto res = hyx::testsupport::runPython(R"PY(
import sys, csv, json
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    print(json.dumps(list(csv.reader(f))))
)PY",
                                           {dir.file("t.csv")});
    ASSERT_EQ(res.exitCode, 0) << res.output;
    const json rows = json::parse(res.output);
    ASSERT_EQ(rows.size(), table.rowCount() + 1);
    EXPECT_EQ(rows[0][7], "% Moisture Content (wb)");
    EXPECT_EQ(rows[0][8], "Temp (\u00b0C)");
    for (std::size_t r = 0; r < table.rowCount(); ++r)
        for (std::size_t c = 1; c < table.columns.size(); ++c)
            ASSERT_EQ(rows[r + 1][c - 1], cellText(table.columns[c], r)) << r << " " << c;
}

// Texts that XML must escape, a control character, blanks at the ends and a text longer than a
// cell holds: every part is well-formed XML and the shared strings read back as written.
TEST(ExportWorkbook, XlsxTextsAreEscaped) {
    TempDir dir;
    ExcelSheet sheet;
    sheet.name = "A & <B>";
    ExcelColumn column({"Text"}, CellType::Text, textStyle());
    const std::vector<std::string> texts{"a & b < c > \"d\"", "bell\x07", " blank ", "x,y\nz",
                                         std::string(40000, 'w')};
    for (const auto& t : texts) column.addText(t);
    sheet.columns.push_back(std::move(column));
    BuildExcelFile(dir.file("t.xlsx"), {sheet}, headerStyle(), WorkbookFormat::Xlsx, {});
    auto res = hyx::testsupport::runPython(R"PY(
import sys, zipfile, json
import xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
for n in z.namelist(): ET.fromstring(z.read(n))
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
sst = [si.find('m:t', ns).text for si in ET.fromstring(z.read('xl/sharedStrings.xml'))]
book = ET.fromstring(z.read('xl/workbook.xml'))
print(json.dumps({'names': [s.get('name') for s in book.iter('{%s}sheet' % ns['m'])], 'sst': sst}))
)PY",
                                           {dir.file("t.xlsx")});
    ASSERT_EQ(res.exitCode, 0) << res.output;
    const json out = json::parse(res.output);
    EXPECT_EQ(out["names"], json::array({"A & <B>"}));
    EXPECT_EQ(out["sst"], json::array({"Text", "a & b < c > \"d\"", "bell_x0007_", " blank ",
                                       "x,y\nz", "???"}));
}

// LibreOffice reads both workbooks alike and shows the cells as the grid does, with the
// workbook formats applied.
TEST(ExportWorkbook, LibreOfficeReadsBothWorkbooks) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP()
            << "soffice is not installed (libreoffice-calc-nogui): LibreOffice check skipped";
    TempDir dir;
    const TableRows table = tableOf(kSample, false);
    ExcelSheet sheet =
        tableSheet(table, moistureBasisLine(false, "Wet Basis"), "dd/MM/yyyy HH:mm:ss");
    BuildExcelFile(dir.file("t.xls"), {sheet}, headerStyle(), WorkbookFormat::Xls, {});
    fs::create_directory(dir.path() / "x");
    BuildExcelFile(dir.file("x/t.xlsx"), {sheet}, headerStyle(), WorkbookFormat::Xlsx, {});
    const std::string profile = "-env:UserInstallation=file://" + dir.file("profile");
    for (const char* in : {"t.xls", "x/t.xlsx"}) {
        const fs::path src = dir.path() / in;
        const std::string cmd =
            "cd '" + src.parent_path().string() + "' && soffice '" + profile +
            "' --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir . '" +
            src.filename().string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    auto res = hyx::testsupport::runPython(R"PY(
import sys, csv, json
rows = [list(csv.reader(open(p, newline='', encoding='utf-8'))) for p in sys.argv[1:]]
print(json.dumps({"same": rows[0] == rows[1], "rows": rows[0]}))
)PY",
                                           {dir.file("t.csv"), dir.file("x/t.csv")});
    ASSERT_EQ(res.exitCode, 0) << res.output;
    const json out = json::parse(res.output);
    EXPECT_TRUE(out["same"].get<bool>());
    const json& rows = out["rows"];
    ASSERT_EQ(rows.size(), table.rowCount() + 1);
    EXPECT_EQ(rows[0][7], "% Moisture\nContent\n(wb)");
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        SCOPED_TRACE(r);
        const json& row = rows[r + 1];
        EXPECT_EQ(row[0], cellText(table.columns[1], r));  // Record, "0"
        EXPECT_EQ(row[3], cellText(table.columns[4], r));  // water activity, "0.0000"
        EXPECT_EQ(row[5], cellText(table.columns[6], r));  // weight, "0.0"
        EXPECT_EQ(row[6], cellText(table.columns[7], r) + "%");
        EXPECT_EQ(row[9], cellText(table.columns[10], r));  // data type text
        const CalendarTime t = quorToDatetime(static_cast<QuorSec>(table.columns[2].values[r]));
        char date[32];
        std::snprintf(date, sizeof date, "%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, t.year,
                      t.hour, t.minute, t.second);
        EXPECT_EQ(row[1], date);
    }
}

}  // namespace

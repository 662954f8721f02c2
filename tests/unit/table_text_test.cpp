// The grid's texts as the fast writers make them: the fixed-decimal formatter against
// std::to_chars on millions of values, and whole tables as CSV and JSON against the texts
// made cell by cell (formatNumber, cellText, nlohmann::json), with one thread and several.
#include "export/table_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "model/fixed_decimal.h"
#include "model/object_stream.h"
#include "model/series_builder.h"
#include "model/test_document.h"

using namespace hyx;

namespace {

std::string viaToChars(double v, int decimals) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

std::string viaWriteFixed(double v, int decimals) {
    char buf[kFixedTextMax];
    return std::string(buf, writeFixed(buf, v, decimals));
}

// Values of every kind the grid meets, and the hard cases of rounding: exact ties (which go
// to the even digit), their neighbours, values whose product with the scale rounds across a
// half, huge, tiny and negative values.
TEST(FixedDecimal, MatchesToCharsOnMillionsOfValues) {
    std::mt19937_64 rng(20270102);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::size_t checked = 0, mismatches = 0;
    auto check = [&](double v, int d) {
        ++checked;
        const std::string want = viaToChars(v, d), got = viaWriteFixed(v, d);
        if (want != got && ++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << v << " with " << d << " decimals: to_chars " << want
                          << ", ours " << got;
    };
    for (int d = 0; d <= 8; ++d) {
        const double scale = std::pow(10.0, d);
        for (int i = 0; i < 250000; ++i) {
            // Readings as the instrument prints them, and results computed from them.
            const double reading = std::round(unit(rng) * 2e6) / 1e4 - 100;
            check(reading, d);
            check(reading / 3.7, d);
            check(std::log(unit(rng) + 1e-12) * 8.3143 * 298.0 / 18.0, d);
            // Halfway values and their neighbours.
            const double tie = (std::floor(unit(rng) * 1e5) + 0.5) / scale;
            check(tie, d);
            check(std::nextafter(tie, 0.0), d);
            check(std::nextafter(tie, 1e300), d);
            check(-tie, d);
            // Any magnitude, and any bit pattern that is a finite number.
            check(unit(rng) * std::pow(10.0, exponent(rng)), d);
            std::uint64_t bits = rng();
            double any;
            std::memcpy(&any, &bits, sizeof any);
            if (std::isfinite(any)) check(any, d);
        }
    }
    for (double v : {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 1e-300, 4503599627370495.5,
                     9007199254740993.0, 1e22, 1.7976931348623157e308, -1e-7, 0.045, 1.005})
        for (int d = 0; d <= 20; ++d) check(v, d);
    EXPECT_EQ(mismatches, 0u) << "of " << checked << " values";
    EXPECT_EQ(viaWriteFixed(std::numeric_limits<double>::quiet_NaN(), 2), "nan");
    EXPECT_EQ(viaWriteFixed(-std::numeric_limits<double>::infinity(), 2), "-inf");
}

TEST(FixedDecimal, ReadsPrintfFormats) {
    const std::map<std::string, int> cases{{"%d", -1},    {"%.0f", 0},   {"%.4f", 4},
                                           {"%.20f", 20}, {"%.21f", -2}, {"%.-1f", -2},
                                           {"%f", -2},    {"%.4g", -2},  {"", -2}};
    for (const auto& [format, decimals] : cases)
        EXPECT_EQ(formatDecimals(format), decimals) << format;
}

// The cell text as the grid made it before the writers existed: one string per cell, numbers
// through formatNumber.
std::string referenceCell(const TableColumn& c, std::size_t r) {
    if (c.render == CellRender::Number && !c.isNull(r) && !c.format.empty()) {
        const double v = c.values[r];
        if (std::isnan(v) || std::isinf(v)) return "***";
        if (auto t = formatNumber(c.format, v)) return *t;
    }
    return cellText(c, r);
}

std::string referenceCsv(const std::vector<const TableColumn*>& cols, std::size_t rows) {
    std::string out;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (i) out += ',';
            const std::string t = referenceCell(*cols[i], r);
            if (t.find_first_of(",\"\r\n") == std::string::npos) {
                out += t;
                continue;
            }
            out += '"';
            for (char ch : t) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            out += '"';
        }
        out += "\r\n";
    }
    return out;
}

std::string referenceJson(const std::vector<const TableColumn*>& cols, std::size_t rows) {
    std::string out;
    for (std::size_t r = 0; r < rows; ++r) {
        nlohmann::json row = nlohmann::json::array();
        for (const auto* c : cols) row.push_back(referenceCell(*c, r));
        out += r ? ",\n  " : "\n  ";
        out += row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return out;
}

// The text of writeRowBlocks with the given number of threads.
std::string blocks(const std::vector<const TableColumn*>& cols, std::size_t rows, bool json,
                   unsigned threads) {
    std::string out;
    writeRowBlocks(
        rows,
        [&](std::size_t first, std::size_t last, std::string& text, CellTextWriter& cells) {
            if (json)
                appendJsonRows(text, cols, first, last, cells);
            else
                appendCsvRows(text, cols, first, last, cells);
        },
        [&](const std::string& text) {
            out += text;
            return true;
        },
        threads);
    return out;
}

void expectSameTexts(const TableRows& table, const std::string& what) {
    std::vector<const TableColumn*> cols;
    for (const auto& c : table.columns) cols.push_back(&c);
    const std::size_t rows = table.rowCount();
    const std::string csv = referenceCsv(cols, rows), json = referenceJson(cols, rows);
    for (unsigned threads : {1u, 3u}) {
        EXPECT_TRUE(blocks(cols, rows, false, threads) == csv) << what << ", csv, " << threads;
        EXPECT_TRUE(blocks(cols, rows, true, threads) == json) << what << ", json, " << threads;
    }
}

// Texts that need quoting or escaping, bytes that are not UTF-8, non-finite numbers, nulls,
// codes outside their tables and several flags, over more rows than several blocks hold.
TEST(TableText, OddCellsAreWrittenAsCellByCell) {
    const std::vector<std::string> odd{"plain",      "a,b",
                                       "say \"hi\"", "two\nlines",
                                       "cr\rlf",     "tab\there",
                                       "\x01\x1f",   "back\\slash",
                                       "\xc3\x97",   "bad \xff byte",
                                       "\xe2\x82",   "\xed\xa0\x80",
                                       "\x7f",       ""};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> numbers{0.25215, -0.00001, nan, inf, -inf, 1e20, 945.05, -0.0};
    TableRows t;
    for (Column id : {Column::Mark, Column::Record, Column::DateTime, Column::WaterActivity,
                      Column::Weight, Column::DataType, Column::Method, Column::Sorption,
                      Column::Sensor, Column::Flags, Column::DmDt})
        t.columns.push_back(TableColumn::forColumn(id));
    TableColumn text;
    text.render = CellRender::Text;
    TableColumn plain;  // a number column without a display format
    const std::size_t rows = 3 * kRowBlock + 17;
    for (std::size_t r = 0; r < rows; ++r) {
        const double v = numbers[r % numbers.size()] * (1 + static_cast<double>(r) * 1e-3);
        t.columns[0].push(r % 3 == 0 ? 1 : 0);
        t.columns[1].push(static_cast<double>(r) - 1);
        t.columns[2].push(409321604.0 + 37.0 * static_cast<double>(r));
        t.columns[3].push(r % 11 == 0 ? std::nullopt : std::optional<double>(v));
        t.columns[4].push(v * 1000);
        for (std::size_t c = 5; c <= 8; ++c) t.columns[c].push(static_cast<double>(r % 15) - 1);
        t.columns[9].push(static_cast<double>(r * 8224 % 0x80000));
        t.columns[10].push(std::fabs(v));
        text.pushText(r % 13 == 0 ? std::nullopt : std::optional<std::string>(odd[r % odd.size()]));
        plain.push(v);
    }
    t.columns.push_back(std::move(text));
    t.columns.push_back(std::move(plain));
    expectSameTexts(t, "odd cells");
}

// The grids of the files shipped with the program and of a generated long test.
TEST(TableText, DocumentGridsAreWrittenAsCellByCell) {
    const std::string root = TEST_DATA_DIR "/../../resources/";
    for (const std::string& file :
         {root + "HYX MCC Standard Check.hyx", root + "samples/sample.hyx",
          root + "samples/sample-ddi.hyx",
          std::string(TEST_DATA_DIR "/isotherm/numpy_written.isotherm")}) {
        ViewState view;
        if (isIsothermPath(file)) view.principalAxis = "Water Activity";
        std::map<std::string, ValuePtr> open{{file, readObjectStreamFile(file)}};
        RefreshData refresh = buildTableAndSeries(open, file, view);
        ASSERT_TRUE(refresh.table) << file;
        expectSameTexts(*refresh.table, file);
    }

    ValuePtr doc = createEmptyData();
    doc->set(key::dtype, Value::text("DVS"));
    doc->set(key::initWt, Value::real(1000.0));
    doc->set(key::initMcPercent, Value::real(4.0));
    setBasis(*doc, Basis::Wet);
    std::vector<std::string> lines;
    for (int i = 0; i < 60000; ++i) {
        char buf[200];
        std::snprintf(
            buf, sizeof buf, "%d,%d,%d,%.4f,%.1f,,,%.4f,%d,1,1,%d,0,%d,0,-0.0034,0,10,%.6f", i,
            732099840 + 300 * i, 240 + 300 * i, 0.1 + 0.1 * (i / 500 % 8),
            1000.0 + 5.0 * std::sin(i * 0.01), 25.0 + 0.01 * (i % 7), i % 500 == 499 ? 4 : 5,
            i / 500 % 8, i % 500 == 499 ? 0x2020 : 0, 0.001 * (i % 100) - 0.05);
        lines.emplace_back(buf);
    }
    appendRecords(*doc, lines);
    auto built = buildDocument("long.hyx", *doc, ViewState{});
    ASSERT_TRUE(built);
    expectSameTexts(built->table, "generated long test");
}

}  // namespace

#include "model/series_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/object_stream.h"
#include "model/records.h"

using namespace hyx;

namespace {

struct Rec {
    int rid;
    double aw, weight;
    int type, method = 1, sorption = 1, stage = 0, sensor = 0, flags = 0;
    double rate = 0.0;
};

// A record line; readings five minutes apart from 20 Dec 2012 12:26 PM.
std::string line(const Rec& r) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%.4f,%.1f,,,25.0000,%d,%d,%d,%d,%d,%d,0,0,0,10,%f",
                  r.rid, 409321604 + 300 * r.rid, 258 + 300 * r.rid, r.aw, r.weight, r.type,
                  r.method, r.sorption, r.stage, r.sensor, r.flags, r.rate);
    return buf;
}

ValuePtr testDoc(const std::vector<Rec>& recs, const char* basis = "Wet Basis",
                 std::optional<double> initMc = 4.0, std::optional<double> dryWeight = {},
                 std::optional<double> initWt = {}) {
    auto doc = Value::map();
    auto data = Value::list();
    for (const auto& r : recs) data->items().push_back(Value::text(line(r)));
    doc->set("data", recs.empty() ? Value::none() : data);
    doc->set("dtype", Value::text("DVS"));
    doc->set("basis", basis ? Value::wide(basis) : Value::none());
    doc->set("init_mc_percent", initMc ? Value::real(*initMc) : Value::none());
    doc->set("dry_weight", dryWeight ? Value::real(*dryWeight) : Value::none());
    if (initWt) doc->set("init_wt", Value::real(*initWt));
    return doc;
}

// A DVS test: three stages of readings, equilibration points at 12 and 14, an endpoint.
std::vector<Rec> dvsRecords() {
    return {{10, 0.20, 1000.0, 5},          {11, 0.25, 1001.0, 5},
            {12, 0.30, 1002.0, 4},          {13, 0.40, -5.0, 5, 1, 1, 1},
            {14, 0.45, 1004.0, 4, 1, 1, 1}, {15, 0.50, 1005.0, 6, 1, 1, 2}};
}

const std::vector<double>& series(const PlotAndTable& p, std::string_view key) {
    const auto* s = p.series.find(key);
    if (!s) throw std::runtime_error("no series " + std::string(key));
    return *s;
}

TableData tableOf(PlotAndTable p, const std::vector<std::string>& labels = {}) {
    TableData t;
    t.updateTable(std::move(p.table), labels);
    return t;
}

ValuePtr floats(std::vector<double> v) {
    return Value::numArray(NumericData::fromDoubles(v, "f4"));
}

// An isotherm row from recorded data: the record fields as floats, moisture as a scalar.
ValuePtr isoRow(double rid, double aw, double weight, double type, double method, double moisture) {
    Value::List cells(20);
    for (auto& c : cells) c = Value::real(0);
    cells[0] = Value::real(rid);
    cells[1] = Value::real(409321604 + 3600 * rid);
    cells[3] = Value::real(aw);
    cells[4] = Value::real(weight);
    cells[5] = Value::text("");
    cells[7] = Value::real(25.0);
    cells[8] = Value::real(type);
    cells[9] = Value::real(method);
    cells[10] = Value::real(1);
    cells[11] = Value::real(1);
    cells[19] = Value::numScalar(NumericData::scalar(moisture));
    return Value::list(std::move(cells));
}

ValuePtr isothermDoc(Value::List rows, ValuePtr dlp, ValuePtr gab, ValuePtr bet) {
    auto doc = Value::map();
    doc->set("data", Value::list(std::move(rows)));
    doc->set("dlp", dlp);
    doc->set("gab", gab);
    doc->set("bet", bet);
    return doc;
}

// A DVS isotherm of four rows, two of them equilibration or end points.
ValuePtr dvsIsotherm() {
    return isothermDoc({isoRow(3, 0.20, 1000, 5, 1, 2.0), isoRow(4, 0.30, 1010, 4, 1, 3.0),
                        isoRow(5, 0.45, -1, 5, 1, 4.0), isoRow(6, 0.60, 1030, 6, 1, 5.5)},
                       floats({3.123456, 6.5}), floats({3.2, 6.6}), floats({2.9}));
}

// A typed-in DDI isotherm of five rows without times and weights.
ValuePtr manualIsotherm() {
    Value::List rows;
    const double aws[] = {0.1, 0.3, 0.5, 0.7, 0.9};
    for (double aw : aws) {
        Value::List cells(20);
        for (auto& c : cells) c = Value::none();
        cells[3] = Value::real(aw);
        cells[7] = Value::real(25.0);
        cells[8] = Value::integer(3);
        cells[9] = Value::real(0.0);
        cells[10] = Value::real(1.0);
        cells[19] = Value::real(aw * 20);
        rows.push_back(Value::list(std::move(cells)));
    }
    return isothermDoc(std::move(rows), floats({1, 2, 3, 4, 5}), floats({1.5, 2.5, 3.5, 4.5, 5.5}),
                       floats({0.7, 0.8}));
}

ViewState axis(std::string_view principal) {
    ViewState v;
    v.setPrincipalAxis(principal);
    return v;
}

}  // namespace

TEST(TestBuilder, RowsCarryEveryRecordWithItsTexts) {
    auto recs = dvsRecords();
    recs.push_back({16, 0.5, 1006.0, 13, 2, 3, 3, 2, 8224, -0.0125});
    auto built = genPlotAndTableData(*testDoc(recs), ViewState{});
    ASSERT_TRUE(built);
    TableData t = tableOf(*built, genTableLabels("a.hyx", testDoc(recs).get()));
    ASSERT_EQ(t.GetNumberCols(), 17);
    ASSERT_EQ(t.GetNumberRows(), 7);
    EXPECT_EQ(t.GetColLabelValue(8), "% Moisture Content (wb)");
    EXPECT_EQ(t.GetColLabelValue(16), "%dm/dt");

    std::vector<std::string> last;
    for (int c = 0; c < 17; ++c) last.push_back(t.GetValue(6, c));
    EXPECT_EQ(last, (std::vector<std::string>{"\u00a0", "16", "20 Dec 2012 01:46 PM", "0.50",
                                              "0.5000", "-95.4102", "1006.0", "0.60", "4.57",
                                              "25.00", "Error", "2", "3", "4", "2",
                                              "Low Water Activity, Weight Trigger", "0.013"}));
    // The first record has no water activity or potential; the time starts at 0.
    EXPECT_EQ(t.GetValue(0, 3), "0.00");
    EXPECT_EQ(t.GetValue(0, 4), "***");
    EXPECT_EQ(t.GetValue(0, 5), "***");
    EXPECT_EQ(t.GetValue(0, 10), "DVS");
    EXPECT_EQ(t.GetValue(2, 10), "Equilibration Point");
    EXPECT_EQ(t.GetValue(0, 12), "Adsorption");
    EXPECT_EQ(t.GetValue(0, 14), "Dew Point");
}

TEST(TestBuilder, IsothermAxisKeepsOnlyEquilibrationPointsInTheChart) {
    struct Case {
        const char* principal;
        std::vector<double> timestamps;  // of the drawn rows
    } cases[] = {
        {"Water Activity", {409321604 + 3600, 409321604 + 4200}},
        {"Water Potential (MPa)", {409321604 + 3600, 409321604 + 4200}},
        {"Cumulative Time (hr)",
         {409321604 + 3000, 409321604 + 3300, 409321604 + 3600, 409321604 + 3900, 409321604 + 4200,
          409321604 + 4500}},
    };
    for (const auto& c : cases) {
        auto built = genPlotAndTableData(*testDoc(dvsRecords()), axis(c.principal));
        ASSERT_TRUE(built);
        EXPECT_EQ(series(*built, "timestamps"), c.timestamps) << c.principal;
        for (const auto& [key, values] : built->series.series)
            EXPECT_EQ(values.size(), c.timestamps.size()) << key;
        EXPECT_EQ(built->table.rowCount(), 6u);  // the table lists every record
    }
    // DDI rows are kept unless they are pre-test readings.
    auto ddi = genPlotAndTableData(
        *testDoc({{0, 0.2, 900, 12, 0}, {1, 0.3, 901, 3, 0}, {2, 0.4, 902, 11, 0}}),
        axis("Water Activity"));
    EXPECT_EQ(series(*ddi, "timestamps").size(), 2u);
}

TEST(TestBuilder, HiddenRecordsLeaveEverySeriesButKeepTheirMarkedRow) {
    auto built = genPlotAndTableData(*testDoc(dvsRecords()), axis("Cumulative Time (hr)"), {12});
    ASSERT_TRUE(built);
    for (const auto& [key, values] : built->series.series) EXPECT_EQ(values.size(), 5u) << key;
    const auto& aw = series(*built, "Water Activity");
    EXPECT_EQ(std::count(aw.begin(), aw.end(), 0.30), 0);
    TableData t = tableOf(*built);
    EXPECT_EQ(t.GetValue(2, 0), "\u00d7");
    EXPECT_EQ(t.GetValue(2, 1), "12");
    EXPECT_EQ(t.markedRecords(), (std::vector<std::int64_t>{12}));
}

TEST(TestBuilder, NegativeWeightIsAGapInTheWeightSeriesOnly) {
    auto built = genPlotAndTableData(*testDoc(dvsRecords()), ViewState{});
    ASSERT_TRUE(built);
    for (const char* key : {"Weight", "% Weight Change", "% dm/dt"})
        EXPECT_TRUE(std::isnan(series(*built, key)[3])) << key;
    for (const char* key : {"Water Activity", "% Moisture Content", "ctimes"})
        EXPECT_FALSE(std::isnan(series(*built, key)[3])) << key;
    EXPECT_EQ(tableOf(*built).GetValue(3, 6), "-5.0");  // the table still shows it
}

TEST(TestBuilder, MoistureFollowsTheBasis) {
    struct Case {
        const char* basis;
        std::optional<double> initMc, dryWeight;
        bool hasSeries;
        const char* label;
        const char* cell;  // row 5, weight 1005
    } cases[] = {
        {"Wet Basis", 4.0, {}, true, "% Moisture Content (wb)", "4.48"},
        {"Dry Basis", 4.0, {}, true, "% Moisture Content (db)", "4.52"},
        {nullptr, {}, 900.0, false, "% Moisture Content (db)", "11.67"},
        {nullptr, {}, {}, false, "% Moisture Content (db)", ""},
        {"Wet Basis", {}, {}, false, "% Moisture Content (wb)", ""},
    };
    for (const auto& c : cases) {
        auto doc = testDoc(dvsRecords(), c.basis, c.initMc, c.dryWeight);
        auto built = genPlotAndTableData(*doc, ViewState{});
        ASSERT_TRUE(built);
        EXPECT_EQ(built->series.has("% Moisture Content"), c.hasSeries) << c.label;
        EXPECT_EQ(genTableLabels("t.hyx", doc.get())[8], c.label);
        EXPECT_EQ(tableOf(*built).GetValue(5, 8), c.cell) << (c.basis ? c.basis : "none");
    }
}

TEST(TestBuilder, InitialWeightRowComesFirst) {
    auto built =
        genPlotAndTableData(*testDoc(dvsRecords(), "Wet Basis", 4.0, {}, 950.0), ViewState{});
    ASSERT_TRUE(built);
    TableData t = tableOf(*built);
    ASSERT_EQ(t.GetNumberRows(), 7);
    EXPECT_EQ(t.GetValue(0, 1), "9");
    EXPECT_EQ(t.GetValue(0, 2), "20 Dec 2012 12:22 PM");  // the test's start
    EXPECT_EQ(t.GetValue(0, 4), "");  // no reading: empty, not 0.0000 and not "***"
    EXPECT_EQ(t.GetValue(0, 5), "");
    EXPECT_EQ(t.GetValue(1, 4), "***");  // the first record's exception stays
    EXPECT_EQ(t.GetValue(0, 6), "950.0");
    EXPECT_EQ(t.GetValue(0, 8), "4.00");  // the initial moisture content
    EXPECT_EQ(t.GetValue(1, 7), "5.26");  // against the initial weight
}

TEST(TestBuilder, InitialWeightRowIsNoPointOfAnIsothermAxis) {
    // A DDI test: every reading but the pre-test ones is an isotherm point.
    const std::vector<Rec> ddi = {
        {1, 0.20, 1000.0, 3, 0}, {2, 0.30, 1010.0, 3, 0}, {3, 0.40, 1020.0, 3, 0}};
    struct Case {
        const char* principal;
        std::size_t points;  // drawn rows
        bool startsWithInitialRow;
    };
    const Case cases[] = {{"Water Activity", 3, false},
                          {"Water Potential (MPa)", 3, false},
                          {"Cumulative Time (hr)", 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.principal);
        auto built =
            genPlotAndTableData(*testDoc(ddi, "Wet Basis", 4.0, {}, 990.0), axis(c.principal));
        ASSERT_TRUE(built);
        const auto& aw = series(*built, "Water Activity");
        ASSERT_EQ(aw.size(), c.points);
        for (double v : aw) EXPECT_TRUE(std::isnan(v) || v > 0.1);  // never a point at aw 0
        EXPECT_EQ(series(*built, "Weight").front() == 990.0, c.startsWithInitialRow);
        EXPECT_EQ(tableOf(*built).GetNumberRows(), 4);  // the table keeps the row
    }
}

TEST(TestBuilder, DocumentsWithoutRecordsOrWithBadRecords) {
    EXPECT_FALSE(genPlotAndTableData(*testDoc({}), ViewState{}));
    auto empty = testDoc({});
    empty->set("data", Value::list());
    EXPECT_FALSE(genPlotAndTableData(*empty, ViewState{}));

    auto bad = testDoc(dvsRecords());
    bad->get("data")->items().push_back(Value::text("16,409321604,258,0.2521"));
    EXPECT_THROW(genPlotAndTableData(*bad, ViewState{}), ProcessingError);
    auto notList = testDoc(dvsRecords());
    notList->set("data", Value::text("0,1,2"));
    EXPECT_THROW(genPlotAndTableData(*notList, ViewState{}), ProcessingError);
}

// The table built without chart series, also from records read apart from their file, holds
// the cells of the table built with them.
TEST(TestBuilder, TableWithoutSeriesIsTheSameTable) {
    auto sameCells = [](const TableRows& a, const TableRows& b) {
        ASSERT_EQ(a.columns.size(), b.columns.size());
        ASSERT_EQ(a.rowCount(), b.rowCount());
        for (std::size_t c = 0; c < a.columns.size(); ++c)
            for (std::size_t r = 0; r < a.rowCount(); ++r)
                ASSERT_EQ(cellText(a.columns[c], r), cellText(b.columns[c], r)) << r << "," << c;
    };
    struct Case {
        const char* what;
        ValuePtr doc;
        HiddenRecords hidden;
    };
    const Case cases[] = {
        {"wet basis", testDoc(dvsRecords()), {}},
        {"dry basis, hidden records", testDoc(dvsRecords(), "Dry Basis", 4.0), {11, 14}},
        {"initial-weight row", testDoc(dvsRecords(), "Wet Basis", 4.0, {}, 950.0), {9}},
        {"no moisture settings", testDoc(dvsRecords(), nullptr, {}, {}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto full = genPlotAndTableData(*c.doc, ViewState{}, c.hidden);
        const auto table = genTableData(analyzeFileData(*c.doc), c.hidden);
        ASSERT_TRUE(full && table);
        sameCells(full->table, *table);
        if (!c.hidden.empty()) continue;
        const auto byKey = buildDocumentTable("t.hyx", *c.doc, ViewState{});
        ASSERT_TRUE(byKey);
        sameCells(full->table, *byKey);
    }
    EXPECT_FALSE(genTableData(analyzeFileData(*testDoc({}))));
    EXPECT_FALSE(buildDocumentTable("t.hyx", *testDoc({}), ViewState{}));

    const std::string root = TEST_DATA_DIR "/../../resources/";
    for (const std::string& file : {root + "samples/sample.hyx", root + "samples/sample-ddi.hyx",
                                    root + "HYX MCC Standard Check.hyx"}) {
        SCOPED_TRACE(file);
        TestFileRecords test = readTestFileRecordsApart(file);
        ASSERT_TRUE(test.recordsApart());
        const auto table = genTableData(
            analyzeFileData(*test.document, [&] { return processData(test.records); }));
        const auto full = genPlotAndTableData(*readObjectStreamFile(file), ViewState{});
        ASSERT_TRUE(full && table);
        sameCells(full->table, *table);
    }
}

TEST(IsothermBuilder, ColumnsAreFormattedByTheirOwnQuantity) {
    auto doc = dvsIsotherm();
    auto built = genPlotAndTableDataForIsotherm(*doc, axis("Water Activity"));
    ASSERT_TRUE(built);
    auto labels = genTableLabels("x.isotherm", doc.get());
    TableData t = tableOf(*built, labels);
    ASSERT_EQ(t.GetNumberCols(), 18);
    ASSERT_EQ(labels.size(), 18u);
    EXPECT_EQ(labels[7], "% Moisture Content (db)");  // no basis recorded: dry basis
    EXPECT_EQ(labels[12], "Stage");
    struct BasisCase {
        ValuePtr basis;
        const char* label;
    };
    const BasisCase bases[] = {{Value::wide("Wet Basis"), "% Moisture Content (wb)"},
                               {Value::wide("Dry Basis"), "% Moisture Content (db)"},
                               {Value::none(), "% Moisture Content (db)"},
                               {Value::text("neither"), "% Moisture Content (db)"}};
    for (const auto& b : bases) {
        auto recorded = dvsIsotherm();
        recorded->set("basis", b.basis);
        EXPECT_EQ(genTableLabels("x.isotherm", recorded.get())[7], b.label);
    }
    EXPECT_EQ(labels[15], "DLP");

    std::vector<std::string> row;
    for (int c = 0; c < 18; ++c) row.push_back(t.GetValue(1, c));
    EXPECT_EQ(row, (std::vector<std::string>{"\u00a0", "4", "20 Dec 2012 04:26 PM", "1.00",
                                             "0.3000", "-165.7243", "1010.0", "3.00", "25.00",
                                             "Equilibration Point", "DVS", "Adsorption", "2",
                                             "Dew Point", "", "3.1235", "3.2000", "2.9000"}));
    // Rows without model values show empty cells.
    EXPECT_EQ(t.GetValue(0, 15), "");
    EXPECT_EQ(t.GetValue(3, 16), "6.6000");
    EXPECT_EQ(t.GetValue(3, 17), "");
}

TEST(IsothermBuilder, ModelValuesFollowThePrincipalAxis) {
    const double gap = NAN;
    struct Case {
        const char* principal;
        std::vector<double> aw, dlp;
    } cases[] = {
        // Isotherm axis: only a DVS isotherm's end points are drawn, with the models in order.
        {"Water Activity", {gap, 0.30, gap, 0.60}, {gap, 6.5, gap, gap}},
        // Time axis: every row is drawn; end points take the models in order.
        {"Cumulative Time (hr)", {0.20, 0.30, 0.45, 0.60}, {gap, 6.5, gap, gap}},
    };
    for (const auto& c : cases) {
        auto built = genPlotAndTableDataForIsotherm(*dvsIsotherm(), axis(c.principal));
        ASSERT_TRUE(built);
        const auto& aw = series(*built, "Water Activity");
        const auto& dlp = series(*built, "DLP");
        ASSERT_EQ(aw.size(), 4u);
        ASSERT_EQ(dlp.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(std::isnan(aw[i]), std::isnan(c.aw[i])) << c.principal << i;
            if (!std::isnan(c.aw[i])) {
                EXPECT_DOUBLE_EQ(aw[i], c.aw[i]);
            }
            EXPECT_EQ(std::isnan(dlp[i]), i != 1 && i != 3) << c.principal << i;
        }
        EXPECT_FLOAT_EQ(dlp[1], 3.123456f);
        EXPECT_FLOAT_EQ(dlp[3], 6.5f);
        const auto& bet = series(*built, "BET");
        EXPECT_FLOAT_EQ(bet[1], 2.9f);
        EXPECT_TRUE(std::isnan(bet[0]) && std::isnan(bet[2]) && std::isnan(bet[3]));
        EXPECT_TRUE(std::isnan(series(*built, "Weight")[2]));  // negative weight
        EXPECT_FALSE(built->series.has("% Weight Change"));
        EXPECT_FALSE(built->series.has("% dm/dt"));
        EXPECT_DOUBLE_EQ(series(*built, "ctimes")[3], 3.0);
    }
}

TEST(IsothermBuilder, DdiRowsTakeModelValuesAtTheirPosition) {
    auto doc = isothermDoc({isoRow(0, 0.2, 900, 3, 0, 2), isoRow(1, 0.6, 910, 3, 0, 6)},
                           Value::list({Value::real(1.25), Value::real(2.5)}), Value::none(),
                           Value::none());
    auto built = genPlotAndTableDataForIsotherm(*doc, axis("Water Activity"));
    ASSERT_TRUE(built);
    EXPECT_EQ(series(*built, "DLP"), (std::vector<double>{1.25, 2.5}));
    EXPECT_FALSE(built->series.has("GAB"));
    EXPECT_FALSE(built->series.has("BET"));
    TableData t = tableOf(*built);
    EXPECT_EQ(t.GetValue(1, 15), "2.5000");
    EXPECT_EQ(t.GetValue(1, 16), "");
}

TEST(IsothermBuilder, HandEnteredRowsAreNumberedByPosition) {
    auto built = genPlotAndTableDataForIsotherm(*manualIsotherm(), axis("Water Activity"), {2});
    ASSERT_TRUE(built);
    TableData t = tableOf(*built);
    ASSERT_EQ(t.GetNumberRows(), 5);
    EXPECT_EQ(t.GetColumn(1), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(t.GetValue(2, 0), "\u00d7");
    EXPECT_EQ(t.markedRecords(), (std::vector<std::int64_t>{2}));
    for (int col : {2, 3, 6, 12, 13, 14}) EXPECT_EQ(t.GetValue(0, col), "") << col;
    EXPECT_EQ(t.GetValue(0, 9), "DDI");
    EXPECT_EQ(t.GetValue(0, 10), "DDI");
    EXPECT_EQ(t.GetValue(3, 15), "4.0000");
    EXPECT_EQ(t.GetValue(1, 17), "0.8000");  // second row below aw 0.5
    EXPECT_EQ(t.GetValue(2, 17), "");

    EXPECT_EQ(series(*built, "Water Activity"), (std::vector<double>{0.1, 0.3, 0.7, 0.9}));
    EXPECT_EQ(series(*built, "DLP"), (std::vector<double>{1, 2, 4, 5}));
    EXPECT_TRUE(series(*built, "ctimes").empty());
    EXPECT_TRUE(series(*built, "Weight").empty());
    EXPECT_FALSE(built->series.has("timestamps"));
}

TEST(IsothermBuilder, MalformedRowsRaiseAClearFailure) {
    auto shortRow = isothermDoc({Value::list({Value::real(1), Value::real(2)})}, Value::none(),
                                Value::none(), Value::none());
    auto textCell = dvsIsotherm();
    textCell->get("data")->items()[1]->items()[3] = Value::text("dry");
    auto badModels = dvsIsotherm();
    badModels->set("dlp", Value::text("1,2"));
    for (const auto& doc : {shortRow, textCell, badModels})
        EXPECT_THROW(genPlotAndTableDataForIsotherm(*doc, ViewState{}), ProcessingError);
    EXPECT_FALSE(genPlotAndTableDataForIsotherm(
        *isothermDoc({}, Value::none(), Value::none(), Value::none()), ViewState{}));
}

TEST(Refresh, ChoosesDocumentsAndClearsWhenTheCurrentOneHasNoRecords) {
    std::map<std::string, ValuePtr> open{{"b.hyx", testDoc(dvsRecords())},
                                         {"a.isotherm", dvsIsotherm()},
                                         {"c-Untitled.hyx", testDoc({})}};
    ViewState single;
    auto one = buildTableAndSeries(open, "b.hyx", single);
    ASSERT_FALSE(one.cleared());
    ASSERT_EQ(one.plots.size(), 1u);
    EXPECT_EQ(one.plots[0].key, "b.hyx");
    EXPECT_EQ(one.labels.size(), 17u);
    EXPECT_EQ(one.table->rowCount(), 6u);

    ViewState multiple;
    multiple.viewMultipleIsotherms = true;
    auto all = buildTableAndSeries(open, "a.isotherm", multiple);
    ASSERT_FALSE(all.cleared());
    ASSERT_EQ(all.plots.size(), 2u);  // the document without records is not drawn
    EXPECT_EQ(all.plots[0].key, "a.isotherm");
    EXPECT_EQ(all.plots[1].key, "b.hyx");
    EXPECT_EQ(all.labels.size(), 18u);
    EXPECT_EQ(all.table->columns.size(), 18u);

    auto cleared = buildTableAndSeries(open, "c-Untitled.hyx", multiple);
    EXPECT_TRUE(cleared.cleared());
    EXPECT_TRUE(cleared.plots.empty());
    EXPECT_TRUE(buildTableAndSeries({}, "", single).cleared());

    open["b.hyx"]->get("data")->items().push_back(Value::text("bad"));
    EXPECT_THROW(buildTableAndSeries(open, "a.isotherm", multiple), ProcessingError);
}

TEST(Refresh, HiddenMarksBelongToTheirOwnDocument) {
    // Two tests with the same record numbers: record 12 is unticked in a.hyx only.
    std::map<std::string, ValuePtr> open{{"a.hyx", testDoc(dvsRecords())},
                                         {"b.hyx", testDoc(dvsRecords())}};
    ViewState view;
    view.viewMultipleIsotherms = true;
    view.setHidden("a.hyx", {12});
    struct Case {
        const char* current;
        std::size_t aPoints, bPoints;
        std::vector<std::int64_t> tableMarks;
    };
    const Case cases[] = {{"a.hyx", 5, 6, {12}}, {"b.hyx", 5, 6, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        auto built = buildTableAndSeries(open, c.current, view);
        ASSERT_EQ(built.plots.size(), 2u);
        EXPECT_EQ(built.plots[0].series.find("Water Activity")->size(), c.aPoints);
        EXPECT_EQ(built.plots[1].series.find("Water Activity")->size(), c.bPoints);
        TableData t;
        t.updateTable(std::move(*built.table), built.labels);
        EXPECT_EQ(t.markedRecords(), c.tableMarks);
    }
}

TEST(Refresh, DocumentKindComesFromTheNameInAnyCase) {
    struct Case {
        const char* name;
        bool isotherm;
    };
    const Case cases[] = {{"b.hyx", false},     {"RUN1.HYX", false},  {"RUN1", false},
                          {"run1.Hyx", false},  {"isotherm", false},  {"x.isotherm.hyx", false},
                          {"a.isotherm", true}, {"A.ISOTHERM", true}, {"/d/a.Isotherm", true}};
    ViewState view;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isIsothermPath(c.name), c.isotherm);
        std::map<std::string, ValuePtr> open{
            {c.name, c.isotherm ? dvsIsotherm() : testDoc(dvsRecords())}};
        auto built = buildTableAndSeries(open, c.name, view);
        ASSERT_FALSE(built.cleared());
        // The headings always match the table they head.
        EXPECT_EQ(built.labels.size(), c.isotherm ? 18u : 17u);
        EXPECT_EQ(built.table->columns.size(), built.labels.size());
        EXPECT_EQ(built.labels,
                  genTableLabels(c.isotherm ? "a.isotherm" : "b.hyx", open.begin()->second.get()));
    }
}

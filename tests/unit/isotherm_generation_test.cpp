// Isotherm generation, the selection rules, the standard check's arithmetic and the
// comparison's axis fallbacks, on small fixtures built here.
#include "tools/isotherm_generation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "isotherm_fixtures.h"
#include "model/object_stream.h"
#include "model/object_stream_compare.h"
#include "model/processing.h"
#include "model/test_document.h"
#include "support/resources.h"
#include "temp_dir.h"
#include "tools/isotherm_compare.h"
#include "tools/standard_check.h"

namespace hyx {
namespace {

using testsupport::rec;
using testsupport::testDoc;

// A DVS test with `eq` equilibration points (aw 0.1, 0.2, ...) each after one DVS reading.
ValuePtr dvsTest(int eq, double mcShift = 0) {
    std::vector<std::string> lines;
    long t = 0;
    for (int i = 0; i < eq; ++i) {
        const double aw = 0.1 * (i + 1);
        const double w = 1000.0 * (1.0 + 0.02 + 0.1 * aw * aw) + 10.0 * mcShift;
        lines.push_back(rec(static_cast<int>(lines.size()), t += 300, aw - 0.01, w - 1, 5, 1, 1));
        lines.push_back(rec(static_cast<int>(lines.size()), t += 300, aw, w, 4, 1, 1));
    }
    return testDoc(lines, 4.0);
}

TEST(IsothermGeneration, ImportAndCalcWc) {
    ValuePtr doc = testDoc({rec(0, 0, 0.2, 1000, 12, 0, 1), rec(1, 60, 0.3, 1010, 3, 0, 1),
                            rec(2, 120, 0.4, 1020, 5, 1, 1), rec(3, 180, 0.4, 1021, 4, 1, 1)},
                           4.0);
    const auto ddi = Import(*doc, true);
    EXPECT_EQ(ddi.positions, (std::vector<std::size_t>{1}));  // pre-test left out
    EXPECT_EQ(ddi.weights.size(), 4u);
    const auto dvs = Import(*doc, false);
    EXPECT_EQ(dvs.positions, (std::vector<std::size_t>{2, 3}));

    // Initial moisture 4 % wet: dry = 960; on dry basis 4 % converts to 100*4/104 wet first.
    const auto wet = CalcWc({1000, 1200}, std::nullopt, "Wet Basis", 4.0);
    EXPECT_NEAR(wet[0], 4.0, 1e-12);
    EXPECT_NEAR(wet[1], 100.0 * 240 / 1200, 1e-12);
    const auto dry = CalcWc({1000}, std::nullopt, "Dry Basis", 4.0);
    const double init = 100.0 * 4 / 104, dw = 1000 - init * 10;
    EXPECT_NEAR(dry[0], 100.0 * (1000 - dw) / dw, 1e-12);
    EXPECT_EQ(CalcWc({1000}, 900.0, "Dry Basis", std::nullopt)[0], 100.0 * 100 / 900);
    EXPECT_TRUE(CalcWc({1000}, std::nullopt, "Wet Basis", std::nullopt).empty());
    EXPECT_TRUE(CalcWc({1000}, std::nullopt, "Wet Basis", 0.0).empty());  // zero means not given
}

TEST(IsothermGeneration, SourceRefusals) {
    struct Case {
        ValuePtr doc;
        bool useDDI;
        std::optional<double> typed;
        bool fromFile;
        std::string message;
    };
    const std::vector<Case> cases = {
        {testDoc({rec(0, 0, 0.3, 1000, 3, 0, 1)}, std::nullopt), true, std::nullopt, false,
         "Data is missing dry weight or initial moisture content! Please enter the dry weight or "
         "the initial moisture content."},
        {testDoc({"0,0,0,0.3000,,0,,25,3,0,1,0,0,0,0,0,0,10,0"}, 4.0), true, std::nullopt, false,
         "Invalid file: Missing weight data!"},
        {testDoc({"0,0,0,,1000,0,,25,3,0,1,0,0,0,0,0,0,10,0"}, 4.0), true, std::nullopt, false,
         "Invalid file: Uneven amount of data!"},
        {testDoc({rec(0, 0, 0.3, 1000, 5, 1, 1)}, 4.0), true, std::nullopt, false,
         "Invalid file: Missing Moisture Content data!"},
        {testDoc({rec(0, 0, 0.3, 1000, 5, 1, 1)}, 4.0), true, std::nullopt, true,
         "Invalid file: Missing data!"},
    };
    for (const auto& c : cases) {
        MoistureInput input;
        input.value = c.typed;
        try {
            isothermRowsFromTest(*c.doc, c.useDDI, input, c.fromFile);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const IsothermGenerationError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // The typed value counts only when the test has neither setting.
    MoistureInput typed{"Wet Basis", true, 900.0};
    ValuePtr withImc = testDoc({rec(0, 0, 0.3, 1000, 3, 0, 1)}, 4.0);
    const auto rows = isothermRowsFromTest(*withImc, true, typed, false);
    EXPECT_NEAR(rows->items()[0]->items()[isorow::moisture]->asDouble(), 4.0, 1e-12);
    ValuePtr without = testDoc({rec(0, 0, 0.3, 1000, 3, 0, 1)}, std::nullopt);
    const auto rows2 = isothermRowsFromTest(*without, true, typed, false);
    EXPECT_NEAR(rows2->items()[0]->items()[isorow::moisture]->asDouble(), 10.0, 1e-12);
}

// A test file's source (its records read straight from the file) holds the rows, method and
// basis made from the document read whole, and refuses what that refuses, with its words.
TEST(IsothermGeneration, FileSourceIsTheDocumentsSource) {
    testsupport::TempDir dir;
    struct Case {
        const char* what;
        ValuePtr doc;
    };
    const std::vector<Case> cases = {
        {"DVS", dvsTest(4)},
        {"DDI with a pre-test",
         testDoc({rec(0, 0, 0.2, 1000, 12, 0, 1), rec(1, 60, 0.3, 1010, 3, 0, 1),
                  rec(2, 120, 0.4, 1020, 3, 0, 0)},
                 4.0)},
        {"an empty weight", testDoc({"0,0,0,0.3000,,0,,25,3,0,1,0,0,0,0,0,0,10,0"}, 4.0)},
        {"no DDI records", testDoc({rec(0, 0, 0.3, 1000, 5, 1, 1)}, 4.0)},
        {"no moisture settings", testDoc({rec(0, 0, 0.3, 1000, 3, 0, 1)}, std::nullopt)},
        {"a chosen record with a field that is not a number",
         testDoc(
             {rec(0, 0, 0.3, 1000, 3, 0, 1), "1,60,60,0.4000,1010,x,,25,3,0,1,0,0,0,0,0,0,10,0"},
             4.0)},
    };
    const MoistureInput input;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("t.hyx");
        writeTestFile(path, c.doc);
        std::string fromFile, fromDoc, fromSequence;
        IsothermSource source;
        IsothermRowSource sequence;
        ValuePtr rows;
        try {
            source = readIsothermSource(path, std::nullopt, input);
        } catch (const IsothermGenerationError& e) {
            fromFile = e.what();
        }
        try {
            sequence = readIsothermRowSource(path, std::nullopt, input);
        } catch (const IsothermGenerationError& e) {
            fromSequence = e.what();
        }
        EXPECT_EQ(fromSequence, fromFile);
        const ValuePtr doc = readObjectStreamFile(path);
        const bool ddi = recordsMethodIsDDI(*doc);
        try {
            rows = isothermRowsFromTest(*doc, ddi, input, true);
        } catch (const IsothermGenerationError& e) {
            fromDoc = e.what();
        }
        EXPECT_EQ(fromFile, fromDoc);
        if (!rows) continue;
        ASSERT_TRUE(source.rows);
        EXPECT_EQ(source.useDDI, ddi);
        EXPECT_EQ(source.basis, testMoistureBasis(*doc, input));
        EXPECT_TRUE(sameContent(*source.rows, *rows));
        EXPECT_EQ(sequence.useDDI, ddi);
        EXPECT_EQ(sequence.basis, source.basis);
        Value::List made;
        for (std::size_t i = 0; i < sequence.rows.count; ++i) made.push_back(sequence.rows.at(i));
        EXPECT_TRUE(sameContent(*Value::list(made), *rows));
    }
}

// hyxtool's way (rows made one at a time for the table, the fits and the file) writes the
// same file as the selection window's (rows held as values), for a test and an isotherm file.
TEST(IsothermGeneration, RowSequenceExportsTheSameFile) {
    testsupport::TempDir dir;
    const std::string test = dir.file("t.hyx");
    writeTestFile(test, dvsTest(6));
    const MoistureInput input;
    auto bytes = [](const std::string& path) { return testsupport::readWholeFile(path); };
    // The second source is the file the first one gave.
    for (const std::string& path : {test, dir.file("source.isotherm")}) {
        SCOPED_TRACE(path);
        const IsothermSource held = readIsothermSource(path, std::nullopt, input);
        auto table = selectionRows(held.rows->items(), held.useDDI);
        selectAll(table, true);
        const Value::List ticked = tickedRows(table);
        exportIsotherm(dir.file("held.isotherm"), ticked, resultsModels(ticked, true), held.basis);

        const IsothermRowSource made = readIsothermRowSource(path, std::nullopt, input);
        auto madeTable = selectionRows(made.rows, made.useDDI);
        ASSERT_EQ(madeTable.size(), table.size());
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_FALSE(madeTable[i].source);
            EXPECT_EQ(madeTable[i].position, table[i].position);
            EXPECT_EQ(madeTable[i].moisture, table[i].moisture);
            EXPECT_EQ(madeTable[i].type, table[i].type);
        }
        selectAll(madeTable, true);
        const IsothermRowSequence madeTicked = tickedRows(made.rows, madeTable);
        exportIsotherm(dir.file("made.isotherm"), madeTicked, resultsModels(madeTicked, true),
                       made.basis);
        EXPECT_EQ(bytes(dir.file("made.isotherm")), bytes(dir.file("held.isotherm")));
        std::filesystem::copy_file(dir.file("held.isotherm"), dir.file("source.isotherm"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

TEST(IsothermGeneration, SelectionWindowRefusals) {
    auto rowsOf = [](const ValuePtr& doc, bool ddi) {
        return isothermRowsFromTest(*doc, ddi, {}, false);
    };
    struct Case {
        ValuePtr rows;
        bool useDDI;
        const char* message;  // nullptr: accepted
    };
    const std::vector<Case> cases = {
        {rowsOf(dvsTest(2), false), false,
         "Cannot create isotherm. Isotherm does not contain more than 2 equilibration points."},
        {rowsOf(dvsTest(3), false), false, nullptr},
        {Value::list(), false, "Cannot create isotherm. Isotherm does not contain DVS points."},
        {Value::list(), true,
         "Cannot create isotherm. Required data does not exist. Please check your isotherm."},
        {ImportManualData({0.1, 0.2}, {1, 2}, 25, false, true, {}, {}), true,
         "Cannot create isotherm. Isotherm does not contain DDI points."},
        {ImportManualData({0.1, 0.2}, {1, 2}, 25, true, true, {}, {}), true, nullptr},
    };
    for (const auto& c : cases) {
        try {
            selectionRows(c.rows->items(), c.useDDI);
            EXPECT_EQ(c.message, nullptr);
        } catch (const IsothermGenerationError& e) {
            ASSERT_NE(c.message, nullptr) << e.what();
            EXPECT_EQ(e.what(), std::string(c.message));
        }
    }
}

TEST(IsothermGeneration, TickedRowsAndBetAdmission) {
    // Hand-entered DDI rows: aw 0.1 .. 0.8.
    std::vector<double> aw, wc;
    for (int i = 1; i <= 8; ++i) {
        aw.push_back(0.1 * i);
        wc.push_back(2.0 + 0.1 * i * i);
    }
    const auto rows = ImportManualData(aw, wc, 25, true, true, {}, {});
    auto table = selectionRows(rows->items(), true);
    struct Case {
        std::vector<int> ticked;
        const char* message;  // of tickedRows, nullptr when accepted
        bool viewBet;
    };
    const std::vector<Case> cases = {
        {{}, "No data has been selected to model", false},
        {{0, 1, 2}, "Invalid Data: More than 3 points are required for isotherm modeling!", false},
        {{0, 1, 2, 5}, nullptr, false},     // exactly 3 below 0.5: the view shows no BET
        {{0, 1, 2, 3, 5}, nullptr, true},   // 4 below 0.5
        {{0, 1, 2, 4, 5}, nullptr, false},  // aw 0.5 is not below 0.5
    };
    for (const auto& c : cases) {
        selectAll(table, false);
        for (int i : c.ticked) table[i].use = true;
        EXPECT_EQ(viewAdmitsBet(table), c.viewBet) << c.ticked.size();
        try {
            const auto ticked = tickedRows(table);
            EXPECT_EQ(c.message, nullptr);
            // "View Isotherm Model" with the admission; "Save" always admits BET.
            EXPECT_EQ(resultsModels(ticked, viewAdmitsBet(table)).bet.has_value(), c.viewBet);
            const bool threeBelow = c.ticked == std::vector<int>{0, 1, 2, 5};
            if (threeBelow) {
                EXPECT_TRUE(resultsModels(ticked, true).bet.has_value());
            }
        } catch (const IsothermGenerationError& e) {
            ASSERT_NE(c.message, nullptr) << e.what();
            EXPECT_EQ(e.what(), std::string(c.message));
        }
    }
}

TEST(IsothermGeneration, DvsFitsOnlyEquilibriaButExportsEveryTickedRow) {
    const auto rows = isothermRowsFromTest(*dvsTest(5), false, {}, false);
    auto table = selectionRows(rows->items(), false);
    ASSERT_EQ(table.size(), 10u);
    std::size_t plotted = 0;
    for (const auto& r : table) plotted += isPlottedRow(r, false);
    EXPECT_EQ(plotted, 5u);
    selectAll(table, true);
    const auto ticked = tickedRows(table);
    const auto models = resultsModels(ticked, true);
    ASSERT_TRUE(models.gab);
    EXPECT_EQ(models.gab->values.size(), 5u);
    EXPECT_EQ(ticked.size(), 10u);
}

TEST(IsothermGeneration, SelectAdsorptionAndDesorptionWalks) {
    // Direction and type per row; expected ticks for adsorption and desorption.
    struct Row {
        const char* dir;
        const char* type;
        bool ads, des;
    };
    const std::vector<Row> rows = {
        {"Adsorption", "DVS", true, false},
        {"Adsorption", "Equilibration Point", true, false},
        {"Adsorption", "Endpoint", false, false},  // not after a ticked desorption row
        {"Desorption", "Equilibration Point", false, true},
        {"Desorption", "Endpoint", false, false},
        {"Adsorption", "Endpoint", false, false},
    };
    std::vector<SelectionRow> table;
    for (const auto& r : rows) {
        SelectionRow s;
        s.direction = r.dir;
        s.type = r.type;
        table.push_back(s);
    }
    selectAdsorption(table);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(table[i].use, rows[i].ads) << i;
    selectDesorption(table);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(table[i].use, rows[i].des) << i;
}

TEST(StandardCheck, OffsetAndRmsError) {
    struct Case {
        std::vector<double> ref, test;
        double offset, rms;
        bool mismatch;
    };
    std::vector<double> twelve(12), eleven(11);
    for (int i = 0; i < 12; ++i) twelve[i] = 2.0 + i;
    for (int i = 0; i < 11; ++i) eleven[i] = 2.0 + i;
    std::vector<double> shifted = twelve;
    for (auto& v : shifted) v += 0.3;
    const std::vector<Case> cases = {
        {twelve, eleven, 0, 0, true},
        {twelve, shifted, 0.3, 0, false},
        {{1, 2}, {1.5, 2.1}, 0.3, 0.2, false},
    };
    for (const auto& c : cases) {
        try {
            const auto r = compareControlPoints(c.ref, c.test);
            EXPECT_FALSE(c.mismatch);
            EXPECT_NEAR(r.offset, c.offset, 1e-12);
            EXPECT_NEAR(r.rmsError, c.rms, 1e-12);
        } catch (const ControlPointMismatch& e) {
            EXPECT_TRUE(c.mismatch);
            EXPECT_STREQ(e.what(),
                         "Isotherm created does not contain the same number of control points!");
        }
    }
}

TEST(StandardCheck, DocumentsOffsetStoredAndGridLowered) {
    // The test's moisture contents sit 0.3 above the reference's at every control point.
    ValuePtr reference = dvsTest(6);
    ValuePtr test = dvsTest(6);
    const auto before = analyzeFileData(*test).water.wet_mc_percent;
    // Raise the test by 0.3 % through its offset (negative offset adds).
    setWetMcPercentOffset(*test, -0.3);
    auto result = compareIsotherms(*reference, *test, nullptr);
    EXPECT_NEAR(result.offset, 0.3, 1e-9);
    EXPECT_NEAR(result.rmsError, 0.0, 1e-9);
    storeOffset(*test, result);
    EXPECT_NEAR(getWetMcPercentOffset(*test), 0.0, 1e-9);
    const auto after = analyzeFileData(*test).water.wet_mc_percent;
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-9);

    // A plain test 0.3 above: offset stored as 0.3, every wet value shown 0.3 lower.
    ValuePtr plain = dvsTest(6);
    const auto raw = analyzeFileData(*plain).water.wet_mc_percent;
    storeOffset(*plain, StandardComparison{0.3, 0});
    const auto lowered = analyzeFileData(*plain).water.wet_mc_percent;
    for (std::size_t i = 0; i < raw.size(); ++i) EXPECT_NEAR(lowered[i], raw[i] - 0.3, 1e-9);

    // 12 against 11 control points.
    ValuePtr twelve = dvsTest(12), eleven = dvsTest(11);
    EXPECT_THROW(compareIsotherms(*twelve, *eleven, nullptr), ControlPointMismatch);

    // A reference without moisture settings takes 4.0.
    ValuePtr bare = dvsTest(3);
    setInitMcPercent(*bare, std::nullopt);
    compareIsotherms(*bare, *dvsTest(3), nullptr);
    EXPECT_EQ(getInitMcPercent(*bare), 4.0);
}

TEST(StandardCheck, CarriedReferenceAndNames) {
    ValuePtr ref = readTestFile(findResourceFile(kStandardCheckFile));
    const auto points = controlPointMoisture(*ref, nullptr);
    ASSERT_EQ(points.size(), 9u);  // 0.15 .. 0.95 .. 0.15 in steps of 0.2
    for (std::size_t i = 1; i < 5; ++i) EXPECT_GT(points[i], points[i - 1]);

    EXPECT_EQ(standardCopyName(1700000000, "/x/1067-standard.hyx"), "1700000000-1067-standard.hyx");
    EXPECT_EQ(reportFileName("report"), "report.pdf");
    EXPECT_EQ(reportFileName("report.PDF"), "report.PDF");
    EXPECT_EQ(reportFileName("a.b"), "a.b.pdf");
}

TEST(IsothermCompare, AxisFallbacks) {
    // Hand-entered isotherm without times or weights.
    const std::string dir = ::testing::TempDir();
    const std::string file = dir + "/manual-" + std::to_string(::getpid()) + ".isotherm";
    const auto rows =
        ImportManualData({0.1, 0.2, 0.3, 0.4}, {1, 2, 3, 4.5}, 25, true, true, {}, {});
    const ModelResults models = fitIsothermRows(rows->items());
    CreateIsoFileNoAdd(file, rows, models);
    // The coefficient statistics come back under their own key.
    const auto stored = coefficientStatsOf(ImportIso(file).gabCoefStats);
    ASSERT_TRUE(stored && models.gab);
    EXPECT_EQ(stored->stdErr, models.gab->coefStats.stdErr);
    EXPECT_EQ(stored->ciHigh, models.gab->coefStats.ciHigh);
    const auto entry = GetSpecificData(file);
    struct Case {
        std::string x, y;
        MissingAxis missing;
        std::string next;
    };
    const std::vector<Case> cases = {
        {"Cumulative Time (hr)", "Water Activity", MissingAxis::X, "Water Potential (MPa)"},
        {"Water Activity", "Weight (mg)", MissingAxis::Y, "DLP"},
        {"Water Activity", "GAB", MissingAxis::None, ""},
    };
    for (const auto& c : cases) {
        MissingAxis missing;
        const auto s = comparisonSeries(entry, c.x, c.y, &missing);
        EXPECT_EQ(missing, c.missing) << c.x << " / " << c.y;
        if (missing == MissingAxis::X) {
            EXPECT_EQ(nextXAxis(c.x), c.next);
        }
        if (missing == MissingAxis::Y) {
            EXPECT_EQ(nextYAxis(c.y), c.next);
        }
        if (missing == MissingAxis::None) {
            EXPECT_EQ(s.x.size(), 4u);
        }
    }
    EXPECT_EQ(nextXAxis("Cumulative Time (min)"), "Water Activity");
    EXPECT_EQ(nextYAxis("BET"), "Water Activity");
}

}  // namespace
}  // namespace hyx

namespace hyx {
namespace {

TEST(CoefficientStats, StudentQuantiles) {
    // t(0.975) from tables.
    const std::pair<double, double> cases[] = {
        {1, 12.706204736}, {2, 4.302652730}, {5, 2.570581836}, {30, 2.042272456}, {1000, 1.962339}};
    for (auto [dof, t] : cases) EXPECT_NEAR(studentTQuantile(0.975, dof), t, 1e-6 * t) << dof;
    EXPECT_NEAR(studentTQuantile(0.025, 5), -2.570581836, 1e-6);
    EXPECT_TRUE(std::isnan(studentTQuantile(0.975, 0)));
}

}  // namespace
}  // namespace hyx

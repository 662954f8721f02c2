// The headless side of the Kinetics of Isotherm and Isotherm Model Library windows: when they
// are offered, what their tables, charts and CSV hold, and the export's messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/csv_export.h"
#include "app/kinetics_view.h"
#include "app/model_library_view.h"
#include "model/records.h"
#include "model/series_builder.h"
#include "model/table_data.h"
#include "model/test_document.h"
#include "scripted_dialogs.h"
#include "support/job.h"
#include "temp_dir.h"

namespace hyx::app {
namespace {

std::string rec(int rid, double dur, double aw, double weight, int type, int method = 1,
                int sorption = 1, int stage = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%d,%ld,%.1f,%.4f,%.5f,,,25.0,%d,%d,%d,%d,0,0,0,0,0,0,0.0", rid,
                  788918400L + static_cast<long>(dur), dur, aw, weight, type, method, sorption,
                  stage);
    return buf;
}

// One step of 30 readings closed by an Endpoint, then one of 3 readings still running.
ValuePtr twoSteps(bool moisture) {
    std::vector<std::string> lines;
    int id = 0;
    double dur = 0;
    for (int i = 0; i < 30; ++i, dur += 120)
        lines.push_back(rec(++id, dur, 0.5,
                            100 + 2 * (1 - std::exp(-i / 6.0)) + 0.002 * std::sin(3.0 * i),
                            kTypeDVS));
    lines.push_back(rec(++id, dur, 0.5001, 102, kTypeEndpoint));
    for (int i = 0; i < 3; ++i, dur += 120)
        lines.push_back(rec(++id, dur, 0.7, 102 + i, kTypeDVS, 1, 1, 1));
    ValuePtr doc = createEmptyData();
    doc->set("dtype", Value::text("DVS"));
    if (moisture) {
        doc->set("basis", Value::text("Dry Basis"));
        doc->set("dry_weight", Value::real(95.0));
    }
    appendRecords(*doc, lines);
    return doc;
}

TEST(KineticsView, OfferedForDvsReadingsOnly) {
    EXPECT_TRUE(hasDvsReadings(*twoSteps(true)));
    ValuePtr ddi = createEmptyData();
    EXPECT_FALSE(hasDvsReadings(*ddi));
    appendRecords(
        *ddi, {rec(1, 0, 0.3, 50, kTypeDDI, 0), rec(2, 60, 0.4, 51, kTypeEquilibrationPoint, 0)});
    EXPECT_FALSE(hasDvsReadings(*ddi));
    try {
        analyzeKineticsDocument(*ddi, std::nullopt);
        FAIL();
    } catch (const KineticsError& e) {
        EXPECT_STREQ(e.what(), kKineticsNeedsDvs);
    }
    EXPECT_THROW(analyzeKineticsDocument(*twoSteps(true), 0.0), KineticsError);
    ValuePtr broken = createEmptyData();
    broken->set("data", Value::text("not a list"));
    EXPECT_FALSE(hasDvsReadings(*broken));
}

TEST(KineticsView, TablesChartAndCsvOfEveryStep) {
    const KineticsView view = analyzeKineticsDocument(*twoSteps(true), 0.5);
    ASSERT_EQ(view.steps.size(), 2u);
    EXPECT_TRUE(view.hasMoisture);
    const auto steps = kineticsStepRows(view);
    EXPECT_EQ(steps[0], (std::vector<std::string>{"1", "1", "Adsorption", "0.5001", "31", "Yes"}));
    EXPECT_EQ(steps[1][5], "No, running");

    const auto rows = kineticsResultRows(view.steps[0]);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& r : rows) EXPECT_EQ(r.size(), kineticsResultColumns().size());
    int stars = 0;
    for (const auto& r : rows) stars += r[1] == "★";
    EXPECT_EQ(stars, 1);
    EXPECT_EQ(rows[0][9].rfind("w0 = ", 0), 0u);
    // Three readings: every model has too few, and says so in the coefficients column.
    const auto few = kineticsResultRows(view.steps[1]);
    EXPECT_EQ(few[0][9], "Too few points for this model: 3 given, 4 needed.");
    EXPECT_EQ(few[0][2], "");
    EXPECT_EQ(view.steps[1].best, -1);

    // The chart: three curves, the equilibrium level and the readings.
    const auto chart = kineticsChart(view.steps[0], view.thicknessMm);
    ASSERT_EQ(chart.size(), 1u);
    const auto names = chart.axes[0].getLegendNames();
    EXPECT_EQ(names, (std::vector<std::string>{"Single exponential", "Double exponential (PEK)",
                                               "Fickian diffusion", "Equilibrium", "Readings"}));

    const std::string csv = kineticsCsv(view);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 2 * 3);
    EXPECT_NE(csv.find("Too few points for this model: 3 given, 6 needed."), std::string::npos);
    EXPECT_NE(csv.find(",D,D_se,"), std::string::npos);

    // Without moisture settings the moisture column stays empty.
    const KineticsView dry = analyzeKineticsDocument(*twoSteps(false), std::nullopt);
    EXPECT_FALSE(dry.hasMoisture);
    EXPECT_EQ(kineticsResultRows(dry.steps[0])[0][6], "");
    EXPECT_EQ(dry.models.size(), 2u);
}

// The window's background fit: the same results as the direct one, a report before each
// step, and a stop with the steps done so far once cancelled.
TEST(KineticsView, BackgroundFitReportsEachStepAndStopsWhenCancelled) {
    struct Recorded : Progress {
        std::vector<std::string> texts;
        std::size_t cancelAfter = 99;
        void report(const JobProgress& p) override { texts.push_back(p.text); }
        bool cancelled() const override { return texts.size() >= cancelAfter; }
    };
    EXPECT_THROW(kineticsInput(twoSteps(true), 0.0), KineticsError);
    const KineticsInput input = kineticsInput(twoSteps(true), 0.5);
    Recorded all;
    const KineticsView view = fitKineticsInput(input, all);
    EXPECT_EQ(all.texts,
              (std::vector<std::string>{"Fitting step 1 of 2...", "Fitting step 2 of 2..."}));
    EXPECT_EQ(kineticsCsv(view), kineticsCsv(analyzeKineticsDocument(*twoSteps(true), 0.5)));

    Recorded stopped;
    stopped.cancelAfter = 1;
    EXPECT_EQ(fitKineticsInput(input, stopped).steps.size(), 1u);
}

TEST(ModelLibraryView, OfferedWhenTheDocumentCanGiveThreePoints) {
    ValuePtr test = twoSteps(true);
    EXPECT_FALSE(hasModelPoints(*test, false));  // one Endpoint only
    appendRecords(*test, {rec(90, 9000, 0.8, 110, kTypeEquilibrationPoint),
                          rec(91, 9100, 0.9, 120, kTypeDDI, 0)});
    EXPECT_TRUE(hasModelPoints(*test, false));
    EXPECT_FALSE(hasModelPoints(*twoSteps(false), false));  // no moisture settings
}

TEST(ModelLibraryView, RankedRowsChartCsvAndHysteresisText) {
    const std::string sample = std::string(HYX_SOURCE_DIR) + "/resources/samples/sample.hyx";
    std::map<std::string, ValuePtr> open{{sample, readTestFile(sample)}};
    RefreshData refresh = buildTableAndSeries(open, sample, ViewState{});
    TableData table;
    table.updateTable(std::move(*refresh.table), refresh.labels);
    const ModelLibraryView view = modelLibraryView(table, 0, table.GetNumberRows() - 1, false);
    EXPECT_TRUE(hasModelPoints(*open.at(sample), false));
    const auto rows = modelLibraryRows(view);
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[0][4], "0.00");
    for (const auto& r : rows) EXPECT_EQ(r.size(), modelLibraryColumns().size());

    const auto chart = modelLibraryChart(view, {0, 1, 16});
    const auto names = chart.axes[0].getLegendNames();
    ASSERT_EQ(names.size(), 4u);  // three curves and the adsorption points
    EXPECT_EQ(names.back(), "Adsorption");

    const std::string csv = modelLibraryCsv(view);
    EXPECT_NE(csv.find("Hailwood-Horrobin"), std::string::npos);
    EXPECT_EQ(hysteresisText(view),
              "No hysteresis area: the points do not hold both branches over a common aw range.");
}

TEST(CsvExport, AddsTheExtensionWritesAndReportsFailures) {
    testsupport::TempDir dir;
    testsupport::ScriptedDialogs dialogs;
    dialogs.savePaths = {dir.file("results"), "", dir.file("no/such/folder/x.csv")};
    EXPECT_EQ(exportCsvFile(dialogs, "a.csv", "x,y\r\n"), dir.file("results.csv"));
    EXPECT_EQ(testsupport::readWholeFile(dir.file("results.csv")), "x,y\r\n");
    EXPECT_EQ(exportCsvFile(dialogs, "a.csv", "x"), "");  // cancelled
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(exportCsvFile(dialogs, "a.csv", "x"), "");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_NE(dialogs.texts.back().find("could not be written"), std::string::npos);
}

}  // namespace
}  // namespace hyx::app

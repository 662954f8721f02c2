// Generate Isotherm as the windows drive it: the source windows' choices and messages, the
// hand-entered grid's checks, the selection table and chart, the results fields and the
// export's overwrite question, on small fixtures built here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/isotherm_generation_flow.h"
#include "chart/point_pick.h"
#include "isotherm_fixtures.h"
#include "model/test_document.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"

namespace hyx {
namespace {

using app::GenerationSource;
using app::SourceChoice;

using testsupport::rec;

// A DVS test: each stage one DVS reading then an equilibration point at aw 0.1, 0.2, ...
ValuePtr dvsTest(int eq, std::optional<double> imc = 4.0,
                 std::optional<double> dryWeight = std::nullopt) {
    std::vector<std::string> lines;
    long t = 0;
    for (int i = 0; i < eq; ++i) {
        const double aw = 0.1 * (i + 1);
        const double w = 1000.0 * (1.0 + 0.02 + 0.1 * aw * aw);
        lines.push_back(
            rec(static_cast<int>(lines.size()), t += 300, aw - 0.01, w - 1, 5, 1, 1, i));
        lines.push_back(rec(static_cast<int>(lines.size()), t += 300, aw, w, 4, 1, 1, i));
    }
    ValuePtr doc = testsupport::testDoc(lines, imc, dryWeight);
    doc->set("name", Value::none());
    return doc;
}

SourceChoice dvs(std::string value = "4") {
    SourceChoice c;
    c.useDDI = false;
    c.value = std::move(value);
    return c;
}

TEST(GenerateIsotherm, PrefillFromTheDocument) {
    struct Case {
        std::optional<double> imc, dry;
        std::optional<Basis> basis;
        bool dryChosen;
        std::string value, basisText;
    } cases[] = {
        {4.0, std::nullopt, Basis::Wet, false, "4", "Wet Basis"},
        {std::nullopt, 950.0, Basis::Dry, true, "950", "Dry Basis"},
        {4.5, 950.0, Basis::Wet, false, "4.5", "Wet Basis"},  // initial moisture wins
        {std::nullopt, std::nullopt, std::nullopt, false, "", "Wet Basis"},
    };
    for (const auto& c : cases) {
        ValuePtr doc = dvsTest(3, c.imc, c.dry);
        setBasis(*doc, c.basis);
        const SourceChoice p = app::prefillFromDocument(*doc);
        EXPECT_FALSE(p.useDDI);
        EXPECT_EQ(p.dryWeightChosen, c.dryChosen) << c.value;
        EXPECT_EQ(p.value, c.value);
        EXPECT_EQ(p.basis, c.basisText);
    }
}

TEST(GenerateIsotherm, FromCurrentFileStoresTheValueAndKeepsTheInitialMoisture) {
    ValuePtr doc = dvsTest(5, 4.0);
    const auto before = isothermRowsFromTest(*doc, false, {}, false);
    SourceChoice c = dvs("900");
    c.dryWeightChosen = true;
    const GenerationSource s = app::continueFromCurrent(*doc, "/data/run 7.test.hyx", c);
    EXPECT_EQ(getDryWeight(*doc), 900.0);  // stored ...
    EXPECT_EQ(getInitMcPercent(*doc), 4.0);
    EXPECT_FALSE(isDirty(*doc));
    // ... but the initial moisture content still sets the moisture.
    ASSERT_EQ(s.rows->items().size(), before->items().size());
    EXPECT_EQ(rowNumber(s.rows->items()[1]->items(), isorow::moisture),
              rowNumber(before->items()[1]->items(), isorow::moisture));
    EXPECT_EQ(s.sourceName, "run 7.hyx");
    doc->setWide("name", Value::text("Beans"));
    EXPECT_EQ(app::continueFromCurrent(*doc, "x.hyx", dvs()).sourceName, "Beans.hyx");

    struct Refusal {
        std::string value;
        std::string message;
    } refusals[] = {
        {"",
         "Data is missing dry weight or initial moisture content! Please enter the dry "
         "weight or the initial moisture content."},
        {"12,5", "Invalid entry!"},
    };
    for (const auto& r : refusals) {
        try {
            app::continueFromCurrent(*doc, "x.hyx", dvs(r.value));
            ADD_FAILURE() << r.value;
        } catch (const IsothermGenerationError& e) {
            EXPECT_EQ(e.what(), r.message);
        }
    }
    // An open isotherm document: its rows, named after its file.
    ValuePtr iso = Value::map();
    iso->set("data", s.rows);
    const GenerationSource fromIso = app::continueFromCurrent(*iso, "/d/beans.v2.isotherm", {});
    EXPECT_EQ(fromIso.rows, s.rows);
    EXPECT_EQ(fromIso.sourceName, "beans.isotherm");
}

TEST(GenerateIsotherm, FromFileMessagesAndBrowse) {
    testsupport::TempDir dir("isogen-file");
    const std::string test = dir.file("t.hyx");
    ValuePtr doc = dvsTest(4, std::nullopt, 950.0);
    writeTestFile(test, doc);
    const auto browsed = app::browseSource(test);
    EXPECT_FALSE(browsed.isotherm);
    ASSERT_TRUE(browsed.prefill);
    EXPECT_TRUE(browsed.prefill->dryWeightChosen);
    EXPECT_EQ(browsed.prefill->value, "950");
    EXPECT_TRUE(app::browseSource("a.isotherm").isotherm);

    const GenerationSource s = app::continueFromFile(test, dvs(""));
    EXPECT_EQ(s.sourceName, test);  // the path unchanged
    EXPECT_EQ(s.rows->items().size(), 8u);

    setDryWeight(*doc, std::nullopt);
    writeTestFile(test, doc);
    struct Refusal {
        std::string path, value, message;
    } refusals[] = {
        {"", "4", "Missing file to open!"},
        {dir.file("t.txt"), "4", "Invalid file: Must be a .hyx or .isotherm file!"},
        {test, "",
         "Data is missing dry weight or initial moisture content! Please enter the "
         "dry weight or the initial moisture content."},
    };
    for (const auto& r : refusals) {
        try {
            app::continueFromFile(r.path, dvs(r.value));
            ADD_FAILURE() << r.message;
        } catch (const IsothermGenerationError& e) {
            EXPECT_EQ(e.what(), r.message);
        }
    }
}

TEST(GenerateIsotherm, HandEnteredGridChecks) {
    using Cells = std::vector<std::array<std::string, 4>>;
    struct Case {
        Cells cells;
        std::string temperature;
        std::optional<std::pair<int, int>> bad;
        bool badTemperature;
        std::string message;
    } cases[] = {
        {{{"0.2", "5", "", ""}, {"1.2", "9", "", ""}},
         "25",
         std::pair{1, 0},
         false,
         "Invalid entry!"},
        {{{"0.2", "5", "", ""}, {"", "9", "", ""}},
         "25",
         std::pair{1, 0},
         false,
         "Invalid entry!"},  // only a moisture value: its empty Aw cell
        {{{"0.2", "x", "", ""}}, "25", std::pair{0, 1}, false, "Invalid entry!"},
        {{{"0.2", "5", "-1", ""}}, "25", std::pair{0, 2}, false, "Invalid entry!"},
        {{{"0.2", "5", "", "-3"}}, "25", std::pair{0, 3}, false, "Invalid entry!"},
        {{{"0.2", "5", "", ""}}, "", std::nullopt, true, "Please enter a value!"},
        {{{"0.2", "5", "", ""}}, "2 5", std::nullopt, true, "Invalid entry!"},
        {{{"0.2", "5", "10", ""}, {"0.3", "6", "", ""}},
         "25",
         std::nullopt,
         false,
         "Invalid data: Uneven amount of data!"},
        {{{"0.2", "5", "", "100"}, {"0.3", "6", "", ""}},
         "25",
         std::nullopt,
         false,
         "Invalid data: Uneven amount of data!"},
        {{{"", "", "", ""}}, "25", std::nullopt, false, "Missing data!"},
    };
    for (const auto& c : cases) {
        const app::ManualCheck r = app::checkManualEntry({c.cells, c.temperature, true, true});
        EXPECT_FALSE(r.source) << c.message;
        EXPECT_EQ(r.badCell, c.bad) << c.message;
        EXPECT_EQ(r.badTemperature, c.badTemperature) << c.message;
        EXPECT_EQ(r.message, c.message);
    }
    // A DVS desorption without times: rows in the hand-entered layout.
    const app::ManualCheck ok = app::checkManualEntry(
        {{{"0.1", "2", "", "5"}, {"", "", "", ""}, {"0.5", "7.5", "", "6"}}, "30", false, false});
    ASSERT_TRUE(ok.source) << ok.message;
    EXPECT_EQ(ok.source->sourceName, "CustomData");
    const auto& rows = ok.source->rows->items();
    ASSERT_EQ(rows.size(), 2u);
    const auto& r = rows[1]->items();
    EXPECT_TRUE(r[0]->isNone());
    EXPECT_TRUE(r[1]->isNone());
    EXPECT_EQ(rowNumber(r, isorow::dataType), 4.0);
    EXPECT_EQ(rowNumber(r, isorow::method), 1.0);
    EXPECT_EQ(rowNumber(r, isorow::sorption), 0.0);
    EXPECT_EQ(rowNumber(r, isorow::weight), 6.0);
    EXPECT_EQ(rowNumber(r, isorow::temperature), 30.0);
    EXPECT_EQ(rowNumber(r, isorow::moisture), 7.5);

    EXPECT_EQ(app::parseClipboardCells("0.1\t2\r\n0.2\t3\t4\t5\t6\n"),
              (std::vector<std::vector<std::string>>{{"0.1", "2"}, {"0.2", "3", "4", "5", "6"}}));
    EXPECT_EQ(app::parseClipboardCells("x"), (std::vector<std::vector<std::string>>{{"x"}}));
}

TEST(GenerateIsotherm, SelectionTableChartAndClicks) {
    ValuePtr doc = dvsTest(5);
    app::SelectionModel m({isothermRowsFromTest(*doc, false, {}, false), "t.hyx", false});
    ASSERT_EQ(m.size(), 10u);
    EXPECT_EQ(m.cell(1, 0), "0");
    EXPECT_EQ(m.cell(1, 1), "5.00");
    EXPECT_EQ(m.cell(1, 2), "0.1000");
    EXPECT_EQ(m.cell(1, 6), "Equilibration Point");
    EXPECT_EQ(m.cell(1, 7), "Adsorption");
    EXPECT_EQ(m.cell(1, 8), "1");

    m.toggle({1, 1, 3, 99});  // a repeat counts once, a row out of range is ignored
    EXPECT_TRUE(m.use(1));
    EXPECT_TRUE(m.use(3));
    const auto chart = m.chart();
    ASSERT_EQ(chart.axes.size(), 1u);
    EXPECT_EQ(chart.axes[0].objects[0]->attr.legend, "Not Selected");
    EXPECT_EQ(chart.axes[0].objects[0]->pointCount(), 3u);  // only equilibration points
    EXPECT_EQ(chart.axes[0].objects[1]->pointCount(), 2u);
    EXPECT_DOUBLE_EQ(m.yRange().hi, m.rows()[9].moisture + 1);

    // The box takes rows on its edges, plotted or not, and unticks the rest.
    m.checkBox(0.3, 0.09, m.rows()[1].moisture, m.rows()[5].moisture);
    std::vector<bool> ticked;
    for (const auto& r : m.rows()) ticked.push_back(r.use);
    EXPECT_EQ(ticked,
              (std::vector<bool>{false, true, true, true, true, true, false, false, false, false}));

    const std::vector<chart::PointD> screen{{10, 10}, {14, 10}, {100, 50}};
    const std::vector<chart::PointD> values{{0.1, 2}, {0.11, 2.1}, {0.5, 7.25}};
    EXPECT_EQ(app::clickTooltip(screen, values, {100, 52}, 6),
              std::string("X: 0.500000 aw\nY: 7.250000 wc"));
    EXPECT_EQ(app::clickTooltip(screen, values, {12, 10}, 6), std::string(chart::kPointsTooClose));
    EXPECT_EQ(app::clickTooltip(screen, values, {60, 60}, 6), std::nullopt);
}

TEST(GenerateIsotherm, ViewAndSaveRunsAndTheResultsFields) {
    ValuePtr doc = dvsTest(6);
    app::SelectionModel m({isothermRowsFromTest(*doc, false, {}, false), "t.hyx", false});
    m.toggle({1, 3, 5});
    try {
        app::runModels(m, true);
        ADD_FAILURE();
    } catch (const IsothermGenerationError& e) {
        EXPECT_STREQ(e.what(),
                     "Invalid Data: More than 3 points are required for isotherm modeling!");
    }
    // Exactly 3 ticked points below aw 0.5: the view leaves BET out, Save fits it.
    m.toggle({9, 11});
    const app::ModelRun view = app::runModels(m, false);
    const app::ModelRun save = app::runModels(m, true);
    EXPECT_FALSE(view.models.bet);
    EXPECT_TRUE(save.models.bet);
    EXPECT_EQ(view.ticked.size(), 5u);

    const auto shown = app::resultsView(view.models);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].fields.size(), 6u);
    EXPECT_EQ(shown[0].fields[0].label, "b0:");
    char b0[32];
    std::snprintf(b0, sizeof b0, "%.3f", view.models.dlp->coef[0]);
    EXPECT_EQ(shown[0].fields[0].value, b0);
    EXPECT_EQ(shown[1].fields[2].label, "m0:");
    for (const auto& f : shown[2].fields) EXPECT_EQ(f.value, "N/A") << f.label;
    EXPECT_EQ(shown[2].aicc, "N/A");
    // Coefficient statistics shown from the fit's own.
    const auto& gs = view.models.dlp->coefStats;
    ASSERT_TRUE(std::isfinite(gs.stdErr[1]));
    char se[32], ci[64];
    std::snprintf(se, sizeof se, "%.4g", gs.stdErr[1]);
    std::snprintf(ci, sizeof ci, "%.4g to %.4g", gs.ciLow[1], gs.ciHigh[1]);
    EXPECT_EQ(shown[0].coefStats[1][1], se);
    EXPECT_EQ(shown[0].coefStats[1][2], ci);

    const auto curves = app::resultsChart(save.ticked, save.models);
    ASSERT_EQ(curves.axes[0].objects.size(), 4u);  // the points, DLP, GAB, BET
    EXPECT_EQ(curves.axes[0].objects[0]->pointCount(), 5u);
}

TEST(GenerateIsotherm, ExportAppendsTheEndingAndAsksBeforeReplacing) {
    testsupport::TempDir dir("isogen-export");
    ValuePtr doc = dvsTest(6);
    app::SelectionModel m({isothermRowsFromTest(*doc, false, {}, false), "t.hyx", false});
    m.checkAll(true);
    const app::ModelRun run = app::runModels(m, true);
    EXPECT_EQ(app::defaultExportName("t.hyx", 787438320), "t.hyx-13Dec2024-2052.isotherm");

    testsupport::ScriptedDialogs dialogs;
    const std::string name = dir.file("result");
    EXPECT_EQ(app::exportIsothermFile(dialogs, name, dir.path(), run.ticked, run.models),
              name + ".isotherm");
    EXPECT_TRUE(dialogs.shown.empty());
    const auto first = ImportIso(name + ".isotherm");
    EXPECT_EQ(first.rows().size(), 12u);  // every ticked row, DVS readings included

    dialogs.yesNo = {false};
    EXPECT_EQ(app::exportIsothermFile(dialogs, name, dir.path(), {run.ticked[0], run.ticked[1]},
                                      run.models),
              std::nullopt);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"yesno|File Exists: Overwrite?|File already "
                                                      "exists: Are you sure you want to overwrite "
                                                      "this file?"});
    EXPECT_EQ(ImportIso(name + ".isotherm").rows().size(), 12u);  // untouched
    dialogs.yesNo = {true};
    EXPECT_TRUE(app::exportIsothermFile(dialogs, name + ".isotherm", dir.path(), {run.ticked[0]},
                                        run.models));
    EXPECT_EQ(ImportIso(name + ".isotherm").rows().size(), 1u);
    EXPECT_THROW(app::exportIsothermFile(dialogs, "  ", dir.path(), run.ticked, run.models),
                 IsothermFileError);
}

// The export is suggested as a full path: in the source's folder, else in the last export's,
// else in the documents folder. A bare name typed in goes to that folder, never to the
// program's working folder.
TEST(GenerateIsotherm, ExportIsSuggestedInTheSourceFolderNeverTheWorkingFolder) {
    testsupport::TempDir dir("isogen-place");
    const std::filesystem::path home = dir.path() / "home", config = home / ".config";
    const std::filesystem::path docs = home / "Papers", data = dir.path() / "data",
                                last = dir.path() / "last", gone = dir.path() / "gone";
    for (const auto& d : {config, docs, data, last}) std::filesystem::create_directories(d);
    std::ofstream(config / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    struct Env {
        std::string name;
        std::optional<std::string> was;
    } saved[] = {{"HOME", {}}, {"XDG_CONFIG_HOME", {}}};
    for (auto& e : saved)
        if (const char* v = std::getenv(e.name.c_str())) e.was = v;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    const std::string test = (data / "t.hyx").string();
    ValuePtr doc = dvsTest(6);
    writeTestFile(test, doc);
    const ValuePtr rows = isothermRowsFromTest(*doc, false, {}, false);
    const SourceChoice choice = dvs("4");
    struct Case {
        const char* what;
        GenerationSource source;
        std::string lastExport, folder, name;
    } cases[] = {
        {"a saved document", app::continueFromCurrent(*doc, test, choice), last.string(),
         data.string(), "t.hyx"},
        {"a file chosen", app::continueFromFile(test, choice), "", data.string(), "t.hyx"},
        {"a document never saved", app::continueFromCurrent(*doc, "SN1-Untitled.hyx", choice),
         last.string(), last.string(), "SN1-Untitled.hyx"},
        {"typed data, no export yet", {rows, "CustomData", false}, "", docs.string(), "CustomData"},
        {"vanished folders",
         {rows, "a/b:c", false, std::nullopt, gone.string()},
         (gone / "too").string(),
         docs.string(),
         "b_c"},
    };
    for (const auto& c : cases) {
        app::SelectionModel m(c.source);
        m.checkAll(true);
        EXPECT_EQ(
            app::defaultExportPath(app::runModels(m, true), c.lastExport, 787438320),
            (std::filesystem::path(c.folder) / (c.name + "-13Dec2024-2052.isotherm")).string())
            << c.what;
    }
    // No documents folder named: the home folder.
    std::filesystem::remove(config / "user-dirs.dirs");
    EXPECT_EQ(app::exportFolder("", ""), home.string());

    // A bare name is written in the suggestion's folder.
    app::SelectionModel m({rows, "t.hyx", false});
    m.checkAll(true);
    const app::ModelRun run = app::runModels(m, true);
    testsupport::ScriptedDialogs dialogs;
    EXPECT_EQ(app::exportIsothermFile(dialogs, "bare", data.string(), run.ticked, run.models),
              (data / "bare.isotherm").string());
    EXPECT_FALSE(std::filesystem::exists("bare.isotherm"));

    for (const auto& e : saved)
        if (e.was)
            ::setenv(e.name.c_str(), e.was->c_str(), 1);
        else
            ::unsetenv(e.name.c_str());
}

}  // namespace
}  // namespace hyx

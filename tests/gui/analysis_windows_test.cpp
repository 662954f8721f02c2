// The Kinetics of Isotherm and Isotherm Model Library windows in an X server: steps chosen,
// the diffusion model added with a thickness, models ticked and unticked, results exported;
// pictures of both left in the build folder.
#include "analysis_windows.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <cmath>
#include <cstdio>

#include "app/kinetics_view.h"
#include "calc_frame.h"
#include "calc_window_driver.h"
#include "main_frame.h"
#include "model/records.h"
#include "model/series_builder.h"
#include "model/table_data.h"
#include "model/test_document.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"
#include "wx_test_env.h"

using namespace hyx;
using namespace hyx::gui;
using namespace hyx::guitest;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_analysis_windows_test"));

std::string rec(int rid, double dur, double aw, double weight, int type, int sorption, int stage) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%d,%ld,%.1f,%.4f,%.5f,,,25.0,%d,1,%d,%d,0,0,0,0,0,0,0.0", rid,
                  788918400L + static_cast<long>(dur), dur, aw, weight, type, sorption, stage);
    return buf;
}

// Step 1 closed by an Equilibration Point, step 2 still running; dry weight 900 mg.
ValuePtr runningTest() {
    std::vector<std::string> lines;
    int id = 0;
    double dur = 0;
    for (int i = 0; i < 40; ++i, dur += 300)
        lines.push_back(rec(++id, dur, 0.25,
                            1000 + 12 * (1 - std::exp(-i * 5.0 / 25)) + 0.01 * std::sin(1.3 * i), 5,
                            1, 0));
    lines.push_back(rec(++id, dur, 0.2502, 1011.99, kTypeEquilibrationPoint, 1, 0));
    for (int i = 0; i < 25; ++i, dur += 300)
        lines.push_back(rec(++id, dur, 0.10,
                            1012 - 8 * (1 - std::exp(-i * 5.0 / 40)) + 0.01 * std::cos(2.1 * i), 5,
                            0, 1));
    ValuePtr doc = createEmptyData();
    doc->set("dtype", Value::text("DVS"));
    doc->set("basis", Value::text("Wet Basis"));
    doc->set("dry_weight", Value::real(900.0));
    appendRecords(*doc, lines);
    return doc;
}

std::string cell(wxListCtrl* list, long row, long col) {
    return list->GetItemText(row, col).utf8_string();
}

}  // namespace

TEST(KineticsWindow, StepsResultsThicknessAndExport) {
    testsupport::ScriptedDialogs dialogs;
    testsupport::TempDir dir;
    CalcFrame* frame = openKinetics(nullptr, dialogs, runningTest(), "running");
    ASSERT_NE(frame, nullptr);
    auto* steps = widget<wxListCtrl>(frame, "Steps");
    auto* results = widget<wxListCtrl>(frame, "Results");
    ASSERT_TRUE(steps && results);
    // The fits arrive from the background; meanwhile the window says what it is doing.
    EXPECT_EQ(
        widget<wxStaticText>(frame, "ProgressText")->GetLabel().utf8_string().rfind("Fitting", 0),
        0u);
    ASSERT_TRUE(pumpUntil([&] { return steps->GetItemCount() > 0; }));
    EXPECT_FALSE(widget<wxWindow>(frame, "Progress")->IsShown());
    EXPECT_TRUE(widget<wxWindow>(frame, "Export")->IsEnabled());
    ASSERT_EQ(steps->GetItemCount(), 2);
    EXPECT_EQ(cell(steps, 1, 2), "Desorption");
    EXPECT_EQ(cell(steps, 1, 5), "No, running");
    ASSERT_EQ(results->GetItemCount(), 2);  // no thickness: the two exponential models
    EXPECT_EQ(cell(results, 0, 0), "Single exponential");

    // The running step predicts its equilibrium.
    steps->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    paintFor(50);
    EXPECT_NE(widget<wxStaticText>(frame, "Note")->GetLabel().utf8_string().find("still running"),
              std::string::npos);
    EXPECT_NE(cell(results, 0, 4), "");  // the predicted equilibrium

    fill(frame, {{"Thickness", "0"}});
    press(frame, "Fit");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_NE(dialogs.texts.back().find("The thickness must be above 0 mm."), std::string::npos);
    fill(frame, {{"Thickness", "0.8"}});
    press(frame, "Fit");
    // A second Fit while the first runs replaces it; the window keeps answering meanwhile.
    fill(frame, {{"Thickness", "0.9"}});
    press(frame, "Fit");
    ASSERT_TRUE(pumpUntil([&] { return results->GetItemCount() == 3; }));
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(cell(results, 2, 0), "Fickian diffusion");
    int best = 0;
    for (long r = 0; r < 3; ++r) best += cell(results, r, 1) == "★";
    EXPECT_EQ(best, 1);

    const std::string out = dir.file("kinetics");
    dialogs.savePaths.push_back(out);
    press(frame, "Export");
    const std::string csv = testsupport::readWholeFile(out + ".csv");
    EXPECT_EQ(csv.rfind("step,stage,direction,aw,complete,points,model,best,error", 0), 0u);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 2 * 3);
    EXPECT_EQ(csv, app::kineticsCsv(app::analyzeKineticsDocument(*runningTest(), 0.9)))
        << "the second Fit's results";
    screenshot(frame, "kinetics");
    frame->Destroy();

    // Closed while its fits run: the result is dropped with the window.
    CalcFrame* early = openKinetics(nullptr, dialogs, runningTest(), "closed early");
    delete early;
    paintFor(50);
    EXPECT_EQ(dialogs.boxes.size(), 1u);

    // A DDI test: nothing to fit, said plainly.
    ValuePtr ddi = createEmptyData();
    appendRecords(*ddi, {"1,788918400,0,0.3000,50.0,,,25.0,3,0,1,0,0,0,0,0,0,0,0.0"});
    try {
        openKinetics(nullptr, dialogs, ddi, "ddi");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Kinetics needs DVS readings: this test has none.");
    }
}

TEST(ModelLibraryWindow, RankedTableTickedCurvesAndExport) {
    testsupport::ScriptedDialogs dialogs;
    testsupport::TempDir dir;
    const std::string sample = std::string(HYX_SOURCE_DIR) + "/resources/samples/sample.hyx";
    std::map<std::string, ValuePtr> open{{sample, readTestFile(sample)}};
    RefreshData refresh = buildTableAndSeries(open, sample, ViewState{});
    ASSERT_FALSE(refresh.cleared());
    TableData table;
    table.updateTable(std::move(*refresh.table), refresh.labels);

    CalcFrame* frame =
        openModelLibrary(nullptr, dialogs, table, 0, table.GetNumberRows() - 1, false, "sample");
    auto* models = widget<wxListCtrl>(frame, "Models");
    ASSERT_TRUE(models);
    ASSERT_TRUE(pumpUntil([&] { return models->GetItemCount() > 0; }));
    ASSERT_EQ(models->GetItemCount(), 17);
    EXPECT_NE(widget<wxStaticText>(frame, "Hysteresis")->GetLabel(), "");
    EXPECT_EQ(cell(models, 0, 0), "1");
    EXPECT_EQ(cell(models, 0, 4), "0.00");  // ΔAICc of the best
    EXPECT_TRUE(models->IsItemChecked(0) && models->IsItemChecked(2));
    EXPECT_FALSE(models->IsItemChecked(3));
    models->CheckItem(3, true);
    models->CheckItem(0, false);
    paintFor(50);

    const std::string out = dir.file("models.csv");
    dialogs.savePaths.push_back(out);
    press(frame, "Export");
    const std::string csv = testsupport::readWholeFile(out);
    EXPECT_EQ(csv.rfind("rank,model,points,formula,coefficient,value,se", 0), 0u);
    EXPECT_NE(csv.find("Peleg"), std::string::npos);
    screenshot(frame, "model-library");
    frame->Destroy();
}

TEST(AnalysisWindows, OpenFromTheToolsMenuOfTheRunningProgram) {
    RecordDialogs boxes;
    boxes.Register();
    const std::string sample = std::string(HYX_SOURCE_DIR) + "/resources/samples/sample.hyx";
    auto shell = startShell({sample});
    HYXDownloaderGUI* frame = shell->frame;
    settle();
    frame->dt.refreshCommands(frame->dt.knownTestRunning());
    wxMenuBar* bar = frame->GetMenuBar();
    for (const char* label : {"Kinetics of Isotherm...", "Isotherm Model Library..."}) {
        const int id = bar->FindMenuItem("Tools", label);
        ASSERT_NE(id, wxNOT_FOUND) << label;
        EXPECT_TRUE(bar->IsEnabled(id)) << label;
    }
    auto opened = [frame](const std::string& prefix) {
        for (wxWindow* w : frame->GetChildren())
            if (dynamic_cast<CalcFrame*>(w) && w->GetLabel().utf8_string().rfind(prefix, 0) == 0)
                return static_cast<CalcFrame*>(w);
        return static_cast<CalcFrame*>(nullptr);
    };
    frame->dt.commands.run(hyx::app::CommandId::Kinetics);
    frame->dt.commands.run(hyx::app::CommandId::ModelLibrary);
    CalcFrame* kinetics = opened("Kinetics of Isotherm - ");
    ASSERT_NE(kinetics, nullptr);
    EXPECT_NE(opened("Isotherm Model Library - "), nullptr);
    ASSERT_TRUE(
        pumpUntil([&] { return widget<wxListCtrl>(kinetics, "Steps")->GetItemCount() > 0; }));
    screenshot(kinetics, "kinetics-sample");
    EXPECT_TRUE(boxes.titles.empty());
    boxes.Unregister();
}

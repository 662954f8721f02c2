// The Compare Isotherms window: three isotherm files added through the list, drawn against
// the chosen axes and kept as a screenshot; a name given twice refused, a file without times
// moving the x axis on with its message, ticks toggled by double-click, rows edited and
// deleted, the point label, and the calculation log.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/wx.h>

#include <deque>
#include <filesystem>

#include "app/calc_form.h"
#include "calc_windows.h"
#include "chart/point_pick.h"
#include "compare_iso_frame.h"
#include "scripted_dialogs.h"
#include "shell.h"
#include "support/resources.h"
#include "temp_dir.h"
#include "tools/isotherm_file.h"
#include "tools/isotherm_generation.h"
#include "tools/standard_check.h"
#include "wx_test_env.h"

using namespace hyx;
using namespace hyx::gui;
namespace fs = std::filesystem;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_compare_test"));

// An isotherm of the reference test: DDI or DVS rows, all or the adsorption rows only, the
// moisture contents raised by `raise` percent.
void writeIsotherm(const std::string& path, bool useDDI, bool adsorptionOnly, double raise = 0) {
    MoistureInput input;
    input.value = 4.0;
    const ValuePtr source =
        isothermRowsFromFile(findResourceFile(kStandardCheckFile).string(), useDDI, input);
    auto table = selectionRows(source->items(), useDDI);
    if (adsorptionOnly)
        selectAdsorption(table);
    else
        selectAll(table, true);
    const Value::List ticked = tickedRows(table);
    for (const auto& row : ticked) {
        auto& cells = row->items();
        cells[19] = Value::real(rowNumber(cells, 19).value_or(0) + raise);
    }
    exportIsotherm(path, ticked, fitIsothermRows(ticked));
}

void choose(wxChoice* c, const std::string& text) {
    c->SetStringSelection(wxString::FromUTF8(text));
    wxCommandEvent e(wxEVT_CHOICE, c->GetId());
    e.SetEventObject(c);
    c->ProcessWindowEvent(e);
}

}  // namespace

TEST(CompareIsotherms, ThreeFilesAxesListAndScreenshot) {
    testsupport::TempDir tmp("hyx-gui-compare");
    const std::string dvs = tmp.file("dvs.isotherm"), up = tmp.file("adsorption.isotherm"),
                      ddi = tmp.file("ddi.isotherm"), manual = tmp.file("manual.isotherm");
    writeIsotherm(dvs, false, false, 1.5);
    writeIsotherm(up, false, true);
    writeIsotherm(ddi, true, false);
    const auto rows = ImportManualData({0.1, 0.3, 0.5, 0.7}, {2, 4, 6, 9}, 25, true, true, {}, {});
    CreateIsoFileNoAdd(manual, rows, fitIsothermRows(rows->items()));

    testsupport::ScriptedDialogs dialogs;
    auto* f = dynamic_cast<CompareIsothermFrame*>(
        openCalculator(nullptr, dialogs, "maingui.OnCompareIso", ""));
    ASSERT_NE(f, nullptr);
    guitest::settle();
    EXPECT_EQ(f->GetTitle(), "Compare Isotherms");
    // Before any file the chart says what to do; the chart bar is there from the start.
    EXPECT_FALSE(f->chartPanel->plotter.drewChart());
    EXPECT_NE(f->chartPanel->plotter.emptyHint, "");
    EXPECT_NE(wxWindow::FindWindowByName("Home", f), nullptr);
    EXPECT_NE(wxWindow::FindWindowByName("Save Image", f), nullptr);
    f->chartPanel->bitmap().SaveFile(std::string(HYX_BINARY_DIR) + "/gui-compare-empty-chart.png",
                                     wxBITMAP_TYPE_PNG);
    std::deque<std::optional<app::CompareRow>> answers = {
        app::CompareRow{true, "MCC DVS", dvs},
        app::CompareRow{true, "MCC adsorption", up},
        app::CompareRow{true, "MCC DDI", ddi},
        app::CompareRow{true, "MCC DDI", manual},
        std::nullopt,
        app::CompareRow{true, "Typed in", manual}};
    f->askRow = [&](const std::string&, const app::CompareRow&) {
        auto a = answers.front();
        answers.pop_front();
        return a;
    };
    for (int i = 0; i < 5; ++i) f->OnAdd();  // the fourth reuses a name, the fifth is cancelled
    ASSERT_EQ(f->list->GetNumberRows(), 3);
    EXPECT_EQ(f->list->GetCellValue(2, 1), "MCC DDI");
    EXPECT_EQ(f->list->GetCellValue(0, 0), "1");
    EXPECT_EQ(f->list->GetColSize(2), 300);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0], "error|Error|Isotherm name already exists!");

    // Moisture content over water activity: DVS files show their equilibration points only.
    choose(f->xChoice, "Water Activity");
    choose(f->yChoice, "Moisture Content");
    ASSERT_EQ(f->plotted().size(), 3u);
    const std::size_t dvsPoints = f->plotted()[0].series.x.size();
    EXPECT_GT(dvsPoints, 4u);
    EXPECT_LT(dvsPoints, f->plotted()[2].series.x.size());
    guitest::settle();
    guitest::paintFor(400);
    const fs::path shots = fs::path(HYX_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    EXPECT_TRUE(saveWindowImage(f, (shots / "gui-compare-three.png").string()));

    // A point of the first file lies on those of the others: too close to tell apart.
    auto hover = [&](std::size_t plot, std::size_t index) -> std::string {
        chart::PlotCanvas& c = f->chartPanel->plotter;
        const auto& s = f->plotted()[plot].series;
        chart::TooltipRequest r;
        r.chart = &c;
        r.point = {s.x[index], s.y[index]};
        r.scaled = c.PositionUserToScreen(r.point, 0);
        r.trace = c.last_draw->list.axes[0].objects[plot];
        c.ClearTooltip();
        messageBus().publish(chart::topics::buildTooltip, r);
        return c.hoverMarker ? c.hoverMarker->text : std::string();
    };
    EXPECT_EQ(hover(0, 1), chart::kPointsTooClose);

    // A file without times: time on x moves on to water potential, with the message.
    choose(f->xChoice, "Cumulative Time (hr)");
    f->OnAdd();
    EXPECT_EQ(f->xChoice->GetStringSelection(), "Water Potential (MPa)");
    EXPECT_EQ(dialogs.boxes.back(), "error|Error|" + std::string(kMissingAxisData));
    EXPECT_EQ(f->plotted().size(), 4u);

    // Double-click unticks, Edit rewrites the cursor row, Delete removes the selected rows.
    wxGridEvent dclick(f->list->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, f->list, 3, 1);
    f->list->ProcessWindowEvent(dclick);
    EXPECT_EQ(f->list->GetCellValue(3, 0), "");
    EXPECT_EQ(f->plotted().size(), 3u);
    answers = {app::CompareRow{true, "DVS up", up}};
    f->list->SetGridCursor(1, 1);
    f->OnEdit();
    EXPECT_EQ(f->list->GetCellValue(1, 1), "DVS up");
    f->list->ClearSelection();
    f->list->SelectRow(0);
    f->list->SelectRow(2, true);
    f->list->SetGridCursor(2, 0);
    f->OnDelete();
    ASSERT_EQ(f->list->GetNumberRows(), 2);
    EXPECT_EQ(f->list->GetCellValue(0, 1), "DVS up");
    EXPECT_EQ(f->list->GetCellValue(1, 1), "Typed in");

    // One file shown: the point's label.
    ASSERT_EQ(f->plotted().size(), 1u);
    const auto& one = f->plotted()[0].series;
    EXPECT_EQ(hover(0, 2), app::comparePointText(one.x[2], one.y[2], "Water Potential (MPa)",
                                                 "Moisture Content"));

    const std::string log = testsupport::readWholeFile(app::CalcLog::defaultPath());
    EXPECT_NE(log.find("Compare Isotherms["), std::string::npos);
    EXPECT_NE(log.find("Saving data..."), std::string::npos);
    EXPECT_NE(log.find("MCC DDI: " + ddi), std::string::npos);
    f->Destroy();
    guitest::settle();
}

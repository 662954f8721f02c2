// The chart in the real program under an X server: a test drawn on opening, hover label after
// half a second at rest, legend check boxes, Ctrl+wheel zoom, hidden records, Overlap Axes,
// export at the on-screen size, Copy Chart, and an isotherm with its model curves. Leaves
// pictures in the build folder: gui-chart-test.png (the window), gui-chart-hover.png and
// gui-chart-isotherm.png (the chart).
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/wx.h>

#include <filesystem>

#include "app/features.h"
#include "chart/chart_content.h"
#include "chart/colour.h"
#include "chart_panel.h"
#include "main_frame.h"
#include "model/quantities.h"
#include "shell.h"
#include "wx_test_env.h"

using namespace hyx;
using namespace hyx::gui;

namespace {

guitest::WxEnvironment* env = static_cast<guitest::WxEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_chart_test")));

void mouse(wxWindow* w, wxEventType type, chart::PointD p, bool ctrl = false, int wheel = 0) {
    wxMouseEvent e(type);
    e.SetEventObject(w);
    e.SetPosition(wxPoint(static_cast<int>(p.x), static_cast<int>(p.y)));
    e.SetControlDown(ctrl);
    e.m_wheelRotation = wheel;
    e.m_wheelDelta = 120;
    w->ProcessWindowEvent(e);
}

}  // namespace

TEST(ChartWindow, TestAndIsothermCharts) {
    auto shell = guitest::startShell({HYX_SOURCE_DIR "/resources/samples/sample.hyx"});
    HYXDownloaderGUI* frame = shell->frame;
    ChartPanel* pane = frame->plotPane;
    chart::PlotCanvas& c = pane->plotter;
    guitest::paintFor(300);

    // Drawn on opening, one axis per quantity, at the pane's size.
    ASSERT_TRUE(c.hasDrawing());
    ASSERT_TRUE(c.last_draw->hasRanges());
    EXPECT_EQ(c.last_draw->list.size(), 6u);
    const wxSize size = pane->GetClientSize();
    EXPECT_EQ(static_cast<int>(pane->picture().width()), size.x);
    EXPECT_EQ(static_cast<int>(pane->picture().height()), size.y);
    EXPECT_TRUE(saveWindowImage(frame, HYX_BINARY_DIR "/gui-chart-test.png"));

    // Resting near a water-activity point for half a second shows its label.
    const auto aw = c.last_draw->list.axes[0].objects[0];
    const chart::PointD p = aw->toScreen(aw->line_groups[0][150]);
    mouse(pane, wxEVT_MOTION, {p.x + 2, p.y + 2});
    guitest::paintFor(700);
    ASSERT_TRUE(c.hoverMarker);
    EXPECT_EQ(c.hoverMarker->text.substr(c.hoverMarker->text.size() - 6), " hrs) ");
    EXPECT_NE(c.hoverMarker->text.find("Aw ("), std::string::npos) << c.hoverMarker->text;
    EXPECT_EQ(c.bold_axis, 0);
    // (Later frames are saved from the chart's own picture: a grab of the screen under Xvfb
    // keeps showing the first frame.)
    EXPECT_TRUE(pane->bitmap().SaveFile(HYX_BINARY_DIR "/gui-chart-hover.png", wxBITMAP_TYPE_PNG));
    mouse(pane, wxEVT_LEAVE_WINDOW, {p.x, p.y});
    EXPECT_FALSE(c.hoverMarker);

    // A legend check box hides the trace and shows it again.
    const chart::LegendBox box = c.legendBoxes[2];
    for (bool expected : {false, true}) {
        mouse(pane, wxEVT_LEFT_DOWN, {box.x + 5, box.y + 5});
        mouse(pane, wxEVT_LEFT_UP, {box.x + 5, box.y + 5});
        EXPECT_EQ(box.trace->visible, expected);
    }

    // Ctrl+wheel over the plot halves the x span; the wheel alone does nothing.
    const chart::Range x0 = *c.last_draw->x;
    const chart::PointD centre{(c.axes_starts[0] + c.plotEnd) / 2, c.x_axis_start - 100};
    mouse(pane, wxEVT_MOUSEWHEEL, centre, false, 120);
    EXPECT_EQ(*c.last_draw->x, x0);
    mouse(pane, wxEVT_MOUSEWHEEL, centre, true, 120);
    EXPECT_NEAR(c.last_draw->x->span(), x0.span() / 2, 1e-9);
    EXPECT_EQ(shell->controller.statusText(), "Ready");

    // A hidden record leaves the chart; Default Layout shows all data again.
    const std::size_t before = aw->pointCount();
    shell->controller.view.setHidden(*shell->controller.docs.currentOpen(), {150});
    frame->dt.commands.run(hyx::app::CommandId::DefaultLayout);
    EXPECT_EQ(c.last_draw->list.axes[0].objects[0]->pointCount(), before - 1);
    EXPECT_EQ(c.last_draw->x->lo, x0.lo);

    // Overlap Axes lets every axis span the data of its own quantity only.
    frame->dt.commands.run(hyx::app::CommandId::ToggleOverlapAxes);
    EXPECT_TRUE(c.overlapAxes);
    const chart::Box b = c.last_draw->list.axes[0].boundingBox();
    EXPECT_EQ((*c.last_draw->y)[0], (chart::Range{b.min.y, b.max.y}));
    frame->dt.commands.run(hyx::app::CommandId::ToggleOverlapAxes);

    // Export at the on-screen pixel size, and Copy Chart.
    const std::string exported = HYX_BINARY_DIR "/gui-chart-export.png";
    std::filesystem::remove(exported);
    ASSERT_TRUE(app::exportPlot(shell->controller, *frame, exported));
    wxImage img(exported, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(img.IsOk());
    EXPECT_EQ(img.GetSize(), size);
    frame->dt.commands.run(hyx::app::CommandId::CopyChart);
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
    wxTheClipboard->Close();

    // An isotherm with its model curves on the "Isotherm Models" axis.
    shell->controller.open(TEST_DATA_DIR "/isotherm/numpy_written.isotherm");
    guitest::paintFor(300);
    ASSERT_TRUE(c.hasDrawing());
    EXPECT_EQ(c.xAxisType, "Water Activity");
    EXPECT_EQ(c.last_draw->list.axes.back().yLabel, chart::kModelAxisLabel);
    EXPECT_GE(c.last_draw->list.axes.back().objects.size(), 2u);
    EXPECT_TRUE(
        pane->bitmap().SaveFile(HYX_BINARY_DIR "/gui-chart-isotherm.png", wxBITMAP_TYPE_PNG));

    frame->Close();
    guitest::settle();
}

TEST(ChartWindow, HintsModelCurvesAndColours) {
    auto shell = guitest::startShell({});
    HYXDownloaderGUI* frame = shell->frame;
    ChartPanel* pane = frame->plotPane;
    chart::PlotCanvas& c = pane->plotter;
    guitest::paintFor(200);
    // Before any document the chart pane says how to get a chart, in grey, not a white area.
    EXPECT_FALSE(c.drewChart());
    EXPECT_EQ(c.emptyHint, chart::kOpenDocumentHint);
    auto nonWhite = [&] {
        const wxImage img = pane->bitmap().ConvertToImage();
        int n = 0;
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x) n += img.GetRed(x, y) < 200;
        return n;
    };
    EXPECT_GT(nonWhite(), 50);

    // A test with only model axes chosen has nothing to draw: the pane says so.
    shell->controller.open(HYX_SOURCE_DIR "/resources/samples/sample.hyx");
    guitest::paintFor(200);
    ASSERT_TRUE(c.drewChart());
    shell->controller.view.setAxisSelections({DLP, GAB});
    frame->dt.commands.run(hyx::app::CommandId::DefaultLayout);
    EXPECT_FALSE(c.drewChart());
    EXPECT_EQ(c.emptyHint, chart::kNothingToDrawHint);
    EXPECT_GT(nonWhite(), 50);
    EXPECT_TRUE(pane->bitmap().SaveFile(HYX_BINARY_DIR "/gui-chart-nothing-to-draw.png",
                                        wxBITMAP_TYPE_PNG));

    // Model Curves against water activity: a line per model on the moisture axis, checked in
    // the View menu and kept in the settings; off again removes them.
    shell->controller.view.setAxisSelections({WATERACT, WEIGHTMG, PERMC});
    shell->controller.view.setPrincipalAxis("Water Activity");
    frame->dt.commands.run(hyx::app::CommandId::DefaultLayout);
    auto lines = [&] {
        std::vector<std::string> out;
        for (const auto& a : c.last_draw->list.axes)
            for (const auto& t : a.objects)
                if (t->attr.isLine()) out.push_back(a.yLabel + ": " + t->attr.legend);
        return out;
    };
    EXPECT_TRUE(lines().empty());
    frame->dt.commands.run(hyx::app::CommandId::ToggleModelCurves);
    EXPECT_TRUE(shell->controller.view.modelCurves);
    EXPECT_EQ(shell->controller.settings.value("modelCurves", false), true);
    // The sample test is on a wet basis.
    EXPECT_EQ(lines(), (std::vector<std::string>{"% Moisture Content (wb): DLP model (sample)",
                                                 "% Moisture Content (wb): GAB model (sample)",
                                                 "% Moisture Content (wb): BET model (sample)"}));
    const int item = frame->GetMenuBar()->FindMenuItem("View", "Model Curves");
    ASSERT_NE(item, wxNOT_FOUND);
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(item));
    EXPECT_TRUE(
        pane->bitmap().SaveFile(HYX_BINARY_DIR "/gui-chart-model-curves.png", wxBITMAP_TYPE_PNG));
    frame->dt.commands.run(hyx::app::CommandId::ToggleModelCurves);
    EXPECT_TRUE(lines().empty());
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(item));

    // Named trace colours are the toolkit's colour database values.
    for (const auto& name : chart::traceBaseColours()) {
        const wxColour wx = wxTheColourDatabase->Find(name);
        ASSERT_TRUE(wx.IsOk()) << name;
        EXPECT_EQ(chart::colourFromName(name), (chart::Colour{wx.Red(), wx.Green(), wx.Blue()}))
            << name;
    }

    frame->Close();
    guitest::settle();
}

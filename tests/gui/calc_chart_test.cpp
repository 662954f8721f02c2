// The chart of the tool windows on its own: lines are not points, degenerate data still draws,
// the hover and click labels, Home after a prepared picture and Save Image by format.
#include "calc_chart.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "chart/point_pick.h"
#include "scripted_dialogs.h"
#include "support/message_bus.h"
#include "temp_dir.h"
#include "wx_test_env.h"

using namespace hyx;
using namespace hyx::gui;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_calc_chart_test"));

struct Window {
    Window() {
        frame = new wxFrame(nullptr, wxID_ANY, "charts");
        auto* column = new wxBoxSizer(wxVERTICAL);
        upper = new CalcChart(frame, "Upper", wxSize(400, 220), "Upper");
        lower = new CalcChart(frame, "", wxSize(400, 220), "Lower");
        column->Add(upper, 1, wxEXPAND);
        column->Add(lower, 1, wxEXPAND);
        frame->SetSizerAndFit(column);
        frame->Show();
        guitest::settle();
    }
    ~Window() { frame->Destroy(); }
    wxFrame* frame;
    CalcChart* upper;
    CalcChart* lower;
};

chart::PointD screenOf(CalcChart* c, std::size_t trace, chart::PointD p) {
    return c->canvas().last_draw->list.axes.front().objects.at(trace)->toScreen(p);
}

}  // namespace

TEST(CalcChart, PointsLinesAndDegenerateData) {
    Window w;
    // Two markers nearly on one another, a lone one, and a vertical line through the lone one.
    w.upper->plot({makeTrace({0.2, 0.4, 0.4001}, {3, 5, 5.001}, whiteEdged(traceColour(0), "a"), 0),
                   verticalLine(0.2, {3, 9}, lineOnly(chart::kBlack, "Final Aw"), 1)},
                  "Water Activity", "Moisture Content", true);
    EXPECT_EQ(w.upper->click(screenOf(w.upper, 0, {0.4, 5})), chart::kPointsTooClose);
    EXPECT_EQ(w.upper->click(screenOf(w.upper, 0, {0.2, 3})), "X: 0.200000 aw\nY: 3.000000 wc");
    // On the line away from any marker nothing is hit, and the label goes.
    EXPECT_FALSE(w.upper->click(screenOf(w.upper, 1, {0.2, 8})));
    EXPECT_FALSE(w.upper->canvas().hoverMarker);

    // One x value and a NaN: still a drawing with ranges of some width around the point.
    w.lower->plot({makeTrace({0.5, 0.5}, {2, NAN}, whiteEdged(traceColour(1)), 0)}, "x", "y");
    ASSERT_TRUE(w.lower->canvas().hasDrawing());
    const auto& layout = w.lower->canvas().layout();
    ASSERT_TRUE(layout);
    EXPECT_GT(layout->x.span(), 0);
    EXPECT_EQ(w.lower->canvas().last_draw->list.axes[0].objects[0]->line_groups[0].size(), 1u);
    EXPECT_TRUE(w.lower->click(screenOf(w.lower, 0, {0.5, 2})));
    // No traces at all clears the chart.
    w.lower->plot({}, "x", "y");
    EXPECT_FALSE(w.lower->click({10, 10}));
}

TEST(CalcChart, PreparedPictureLabelsHomeAndSave) {
    Window w;
    w.upper->setLabel([](chart::PointD p) { return "at " + std::to_string(int(p.x)); });
    chart::PlotGraphics axis;
    axis.objects = {makeTrace({1, 2, 3}, {1, 4, 9}, whiteEdged(traceColour(0), "dots"), 0)};
    chart::GraphicsList list;
    list.axes.push_back(axis);
    w.upper->show(list, chart::Range{0, 4});
    ASSERT_TRUE(w.upper->canvas().layout());
    EXPECT_EQ(w.upper->canvas().layout()->x, (chart::Range{0, 4}));
    EXPECT_EQ(w.upper->click(screenOf(w.upper, 0, {2, 4})), "at 2");
    // Resting on a point asks for the same label; another chart's request is not ours.
    const auto& dots = w.upper->canvas().last_draw->list.axes[0].objects[0];
    chart::TooltipRequest rest{
        &w.upper->canvas(), {3, 9}, "Water Activity", dots, dots->toScreen({3, 9})};
    messageBus().publish(chart::topics::buildTooltip, rest);
    ASSERT_TRUE(w.upper->canvas().hoverMarker);
    EXPECT_EQ(w.upper->canvas().hoverMarker->text, "at 3");
    rest.chart = &w.lower->canvas();
    rest.point = {1, 1};
    messageBus().publish(chart::topics::buildTooltip, rest);
    EXPECT_EQ(w.upper->canvas().hoverMarker->text, "at 3");
    // Home returns to the range given after a zoom.
    w.upper->zoom(true);
    EXPECT_NE(w.upper->canvas().layout()->x, (chart::Range{0, 4}));
    w.upper->home();
    EXPECT_EQ(w.upper->canvas().layout()->x, (chart::Range{0, 4}));

    // One chart saves as SVG as well; several only as one picture of them all.
    w.lower->plot({makeTrace({1, 2}, {1, 2}, whiteEdged(traceColour(1)), 0)}, "x", "y");
    guitest::settle();
    testsupport::TempDir dir("calc-chart");
    testsupport::ScriptedDialogs dialogs;
    ChartNavigation one(w.frame, dialogs, {w.upper});
    ChartNavigation both(w.frame, dialogs, {w.upper, w.lower});
    EXPECT_TRUE(one.save(dir.file("one.svg")));
    EXPECT_GT(std::filesystem::file_size(dir.file("one.svg")), 500u);
    EXPECT_FALSE(both.save(dir.file("both.svg")));
    ASSERT_TRUE(both.save(dir.file("both.png")));
    wxImage saved;
    ASSERT_TRUE(saved.LoadFile(wxString::FromUTF8(dir.file("both.png")), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(saved.GetHeight(),
              w.upper->chartPanel()->GetClientSize().y + w.lower->chartPanel()->GetClientSize().y);
}

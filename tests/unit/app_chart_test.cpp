// The main window's chart commands, headless: Export > Chart with its filters and extension
// rule, the range prompt of an axis, the axis dialogs from a double-click, and the hover
// label routed through the controller.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/features.h"
#include "app_fakes.h"
#include "chart/cairo_painter.h"
#include "chart/chart_content.h"
#include "model/series_builder.h"
#include "temp_dir.h"

using namespace hyx;
using namespace hyx::app;
using namespace hyx::app::testing;

namespace {

// A fake window with a real chart drawn into an 800 x 400 picture.
class ChartWindow : public FakeWindow {
public:
    using FakeWindow::FakeWindow;
    std::unique_ptr<chart::CairoPainter> picture = chart::CairoPainter::image(800, 400);
    chart::PlotCanvas canvas;
    chart::PlotCanvas* plotter() override { return &canvas; }
    chart::CairoPainter* plotPicture() override { return picture.get(); }
};

class ChartCommands : public ::testing::Test {
protected:
    ScriptedDialogs dialogs;
    HYXDownloader dt{dialogs};
    ChartWindow win{dt};
    testsupport::TempDir dir;

    void SetUp() override {
        win.canvas.setPainter(win.picture.get());
        RefreshData data;
        DrawnDocument d;
        d.key = "/data/run.hyx";
        d.series.series["ctimes"] = {0, 1, 2, 3};
        d.series.series["Water Activity"] = {0.1, 0.2, 0.3, 0.4};
        d.series.series["Weight"] = {100, 101, 103, 104};
        data.plots.push_back(d);
        ASSERT_FALSE(chart::drawPlot(win.canvas, data, dt.view, false, false));
    }
    std::string bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A point of the x axis strip and of y axis 1's strip.
    chart::PointD onXAxis() const { return {400, win.canvas.x_axis_start + 10}; }
    chart::PointD onAxis1() const { return {win.canvas.axes_starts[1] + 5, 200}; }
};

}  // namespace

TEST_F(ChartCommands, ExportWithFiltersAndTheExtensionRule) {
    struct Case {
        std::string typed;
        int filter;  // 0 BMP, 1 PNG, 2 JPG
        std::string written;
        std::string magic;
    } cases[] = {
        {"run1", 1, "run1.png", "\x89PNG"},
        {"run1.JPG", 2, "run1.JPG", "\xFF\xD8\xFF"},
        {"chart.png", 0, "chart.png.bmp", "BM"},
    };
    for (const auto& c : cases) {
        dialogs.boxes.clear();
        dialogs.savePaths.push_back(dir.file(c.typed));
        dialogs.saveFilters.push_back(c.filter);
        dt.commands.run(hyx::app::CommandId::ExportChart);
        const std::string out = dir.file(c.written);
        EXPECT_EQ(bytes(out).substr(0, c.magic.size()), c.magic) << c.written;
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0],
                  "info|Export Successful|Export to " + out + " completed successfully!");
        EXPECT_EQ(win.statuses.back(), "Ready");
    }
    // The picture's pixel size is the file's.
    const std::string bmp = bytes(dir.file("chart.png.bmp"));
    EXPECT_EQ(bmp.size(), 54u + 800 * 3 * 400);
    // The default name is offered without an extension.
    EXPECT_EQ(std::filesystem::path(dialogs.lastSaveDefault).extension(), "");

    // A folder that cannot be written: a clear error and no success message.
    dialogs.boxes.clear();
    dialogs.savePaths.push_back(dir.file("no/such/folder/run2"));
    dialogs.saveFilters.push_back(1);
    dt.commands.run(hyx::app::CommandId::ExportChart);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].rfind("error|Export Failed|", 0), 0u) << dialogs.boxes[0];
    EXPECT_NE(dialogs.boxes[0].find("run2.png"), std::string::npos);

    // Cancel writes nothing; a given name (a report's) is used as it is, without a box.
    dialogs.boxes.clear();
    dt.commands.run(hyx::app::CommandId::ExportChart);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(exportPlot(dt, win, dir.file("report-chart.png")));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(bytes(dir.file("report-chart.png")).substr(1, 3), "PNG");
}

TEST_F(ChartCommands, RangePromptOnAnAxis) {
    const chart::Range x0 = *win.canvas.last_draw->x;
    struct Case {
        std::optional<std::string> answer;
        bool warned;
        std::optional<chart::Range> want;  // none: unchanged
        int axis;                          // -1 the x axis
    } cases[] = {
        {"(10, 2)", true, chart::Range{2, 10}, -1},
        {"(1.5, 2.5)", false, chart::Range{1.5, 2.5}, -1},
        {"rubbish", false, std::nullopt, -1},
        {std::nullopt, false, std::nullopt, -1},
        {"(90, 110)", false, chart::Range{90, 110}, 1},
    };
    for (const auto& c : cases) {
        win.canvas.specifyPeriod(x0.lo, x0.hi);
        const chart::Range before =
            c.axis < 0 ? *win.canvas.last_draw->x : (*win.canvas.last_draw->y)[c.axis];
        dialogs.boxes.clear();
        dialogs.promptDefaults.clear();
        dialogs.prompts.push_back(c.answer);
        win.canvas.lastRightClick = c.axis < 0 ? onXAxis() : onAxis1();
        plotContextMenu(dt, win);
        ASSERT_EQ(dialogs.promptDefaults.size(), 1u);
        char def[64];
        std::snprintf(def, sizeof def, "(%.3f, %.3f)", before.lo, before.hi);
        EXPECT_EQ(dialogs.promptDefaults[0], def);
        EXPECT_EQ(
            !dialogs.boxes.empty() && dialogs.boxes[0].rfind("warning|Invalid axis range|", 0) == 0,
            c.warned);
        const chart::Range now =
            c.axis < 0 ? *win.canvas.last_draw->x : (*win.canvas.last_draw->y)[c.axis];
        EXPECT_EQ(now, c.want.value_or(before)) << c.answer.value_or("cancel");
    }
    // The plot area and the legend band have no prompt.
    dialogs.promptDefaults.clear();
    win.canvas.lastRightClick = {400, 200};
    plotContextMenu(dt, win);
    win.canvas.lastRightClick = {400, 5};
    plotContextMenu(dt, win);
    EXPECT_TRUE(dialogs.promptDefaults.empty());
}

TEST_F(ChartCommands, DoubleClickChoosesAxes) {
    plotDoubleClick(dt, win, onXAxis());
    plotDoubleClick(dt, win, onAxis1());
    plotDoubleClick(dt, win, {400, 200});
    EXPECT_EQ(dialogs.shown,
              (std::vector<std::string>{"single:Principal Axis", "multi:Dependent Axes"}));
}

TEST_F(ChartCommands, HoverLabelThroughTheController) {
    dt.attachWindow(&win);
    const auto& t = win.canvas.last_draw->list.axes[1].objects[0];
    const chart::PointD p = t->toScreen(t->line_groups[0][2]);
    win.canvas.OnMotion({p.x + 3, p.y + 4}, false);
    win.canvas.OnHoverTimer();
    ASSERT_TRUE(win.canvas.hoverMarker);
    EXPECT_EQ(win.canvas.hoverMarker->text, " 103.0mg (2.00 hrs) ");
    EXPECT_EQ(win.canvas.hoverMarker->outputID, WEIGHTMG);
    EXPECT_EQ(win.canvas.bold_axis, 1);
    // Moving away removes it at once.
    win.canvas.OnMotion({p.x + 100, p.y}, false);
    EXPECT_FALSE(win.canvas.hoverMarker);
    dt.attachWindow(nullptr);
}

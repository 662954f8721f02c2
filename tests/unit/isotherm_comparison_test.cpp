// The Compare Isotherms window's model, headless: the list (unique names, edits keeping their
// own name, unreadable files refused, deletes, ticks), the points with the missing-axis
// fallbacks and their message, DVS files showing only equilibration rows against activity,
// the calculation log and the point label.
#include "app/isotherm_comparison.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "chart/point_pick.h"
#include "scripted_dialogs.h"
#include "support/resources.h"
#include "temp_dir.h"
#include "tools/isotherm_file.h"
#include "tools/isotherm_generation.h"
#include "tools/standard_check.h"

using namespace hyx;
using namespace hyx::app;
using hyx::testsupport::ScriptedDialogs;
using hyx::testsupport::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class IsothermComparisonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A DVS isotherm of the reference test (every row, with times and weights) and a
        // hand-entered one without times or weights.
        MoistureInput input;
        input.value = 4.0;
        const ValuePtr source =
            isothermRowsFromFile(findResourceFile(kStandardCheckFile).string(), false, input);
        auto table = selectionRows(source->items(), false);
        selectAll(table, true);
        const Value::List ticked = tickedRows(table);
        dvsRows = ticked.size();
        for (const auto& r : ticked)
            if (const auto t = rowNumber(r->items(), 8); t && (*t == 4 || *t == 6)) ++dvsEquilibria;
        exportIsotherm(dvs, ticked, fitIsothermRows(ticked));
        const auto rows =
            ImportManualData({0.1, 0.2, 0.3, 0.4}, {1, 2, 3, 4.5}, 25, true, true, {}, {});
        CreateIsoFileNoAdd(manual, rows, fitIsothermRows(rows->items()));
    }

    TempDir tmp{"hyx-compare"};
    const std::string dvs = tmp.file("dvs.isotherm");
    const std::string manual = tmp.file("manual.isotherm");
    std::size_t dvsRows = 0, dvsEquilibria = 0;
    ScriptedDialogs dialogs;
    CalcLog log{tmp.path() / "log.dat"};
    IsothermComparison model{dialogs, log};
};

}  // namespace

TEST_F(IsothermComparisonTest, ListNamesEditsAndDeletes) {
    EXPECT_TRUE(model.add("DVS", dvs));
    EXPECT_FALSE(model.add("DVS", manual));
    EXPECT_FALSE(model.add("Broken", tmp.file("missing.isotherm")));
    EXPECT_FALSE(model.add("Other", findResourceFile(kStandardCheckFile).string()));
    ASSERT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_EQ(dialogs.boxes[0], "error|Error|Isotherm name already exists!");
    EXPECT_THAT(dialogs.boxes[1], HasSubstr("missing.isotherm could not be read"));
    EXPECT_EQ(model.rows().size(), 1u);

    EXPECT_TRUE(model.add("Manual", manual));
    // An edit may keep its own name, not take another row's.
    EXPECT_TRUE(model.edit(1, "Manual", manual));
    EXPECT_FALSE(model.edit(1, "DVS", manual));
    EXPECT_TRUE(model.edit(1, "Typed in", manual));
    EXPECT_FALSE(model.edit(7, "Nowhere", manual));
    ASSERT_EQ(model.rows().size(), 2u);
    EXPECT_EQ(model.rows()[1].name, "Typed in");

    model.toggle({1, 1, 0});  // each row once
    EXPECT_FALSE(model.rows()[0].use);
    EXPECT_FALSE(model.rows()[1].use);
    EXPECT_TRUE(model.edit(0, "DVS", dvs));  // an edited row is ticked again
    EXPECT_TRUE(model.rows()[0].use);
    model.remove({5, 0, 0});
    ASSERT_EQ(model.rows().size(), 1u);
    EXPECT_EQ(model.rows()[0].name, "Typed in");
}

// Which rows each axis pair plots, and the fallbacks of a file lacking times or weights.
TEST_F(IsothermComparisonTest, PointsAndFallbacks) {
    ASSERT_TRUE(model.add("DVS", dvs));
    struct Case {
        std::string x, y;
        std::size_t points;
    };
    for (const Case& c : {Case{"Water Activity", "Moisture Content", dvsEquilibria},
                          Case{"Water Potential (MPa)", "Weight (mg)", dvsEquilibria},
                          Case{"Cumulative Time (hr)", "Moisture Content", dvsRows},
                          Case{"Cumulative Time (min)", "DLP", dvsEquilibria}}) {
        model.xAxis = c.x;
        model.yAxis = c.y;
        const auto plots = model.plots();
        ASSERT_EQ(plots.size(), 1u);
        EXPECT_EQ(plots[0].series.x.size(), c.points) << c.x << " / " << c.y;
        EXPECT_EQ(model.xAxis, c.x);
    }
    EXPECT_LT(dvsEquilibria, dvsRows);
    EXPECT_TRUE(dialogs.boxes.empty());

    // The typed-in file has no times: the initial x choice moves on to water potential;
    // then weight on y moves on to DLP.
    ASSERT_TRUE(model.add("Typed in", manual));
    model.xAxis = std::string(kCompareInitialX);
    model.yAxis = "Water Activity";
    auto plots = model.plots();
    EXPECT_EQ(model.xAxis, "Water Potential (MPa)");
    EXPECT_EQ(plots.size(), 2u);
    model.yAxis = "Weight (mg)";
    plots = model.plots();
    EXPECT_EQ(model.yAxis, "DLP");
    EXPECT_THAT(dialogs.boxes, ElementsAre("error|Error|" + std::string(kMissingAxisData),
                                           "error|Error|" + std::string(kMissingAxisData)));

    // Unticked entries are not plotted (and need no fallback).
    model.toggle({1});
    model.xAxis = std::string(kCompareInitialX);
    EXPECT_EQ(model.plots().size(), 1u);
    EXPECT_EQ(model.xAxis, kCompareInitialX);

    const std::string text = hyx::testsupport::readWholeFile(log.path());
    EXPECT_THAT(text, HasSubstr("\nSaving data...\n"));
    EXPECT_THAT(text, HasSubstr("Typed in: " + manual + "; aw [0.1, 0.2, 0.3, 0.4]"));
}

TEST_F(IsothermComparisonTest, ClickTextAndChart) {
    const std::vector<ComparisonPlot> plots = {{"A", {{0.1, 0.5}, {2.0, 6.0}}},
                                               {"B", {{0.502}, {6.01}}}};
    auto screen = [](chart::PointD p) { return chart::PointD{p.x * 1000, p.y * 10}; };
    EXPECT_EQ(IsothermComparison::clickText(plots, {100, 20}, 4, screen, "Water Activity",
                                            "Moisture Content"),
              "X: 0.100000 aw\nY: 2.000000 wc");
    EXPECT_EQ(IsothermComparison::clickText(plots, {501, 60}, 4, screen, "Water Activity",
                                            "Moisture Content"),
              chart::kPointsTooClose);
    EXPECT_EQ(IsothermComparison::clickText(plots, {300, 40}, 4, screen, "Water Activity",
                                            "Moisture Content"),
              std::nullopt);
    EXPECT_EQ(comparePointText(1.5, 0.25, "Cumulative Time (min)", "Water Potential (MPa)"),
              "X: 1.500000 Mins\nY: 0.250000 MPa");

    const auto list = comparisonGraphics(plots, "Water Activity", "Moisture Content");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.axes[0].getLegendNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(list.axes[0].xLabel, "Water Activity");
    // Every point whole inside the x range.
    const auto range = comparisonXRange(plots);
    ASSERT_TRUE(range);
    EXPECT_NEAR(range->lo, 0.1 - 0.01206, 1e-12);
    EXPECT_NEAR(range->hi, 0.502 + 0.01206, 1e-12);
    EXPECT_FALSE(comparisonXRange({}));
}

// The Add/Edit dialog's checks in order, the names the command line lists files under, and a
// comparison without a log (the command line's) that writes none.
TEST_F(IsothermComparisonTest, DialogChecksNamesAndNoLog) {
    const std::string enter = Words::text("ERR_VALIDATE_ENTER");
    struct Case {
        std::string name, file, field, message;
    } cases[] = {
        {"", "", "name", enter},     {"", "a.isotherm", "name", enter},
        {"A", "", "file", enter},    {"A", "a.ISOTHERM", "file", "Invalid File Type!"},
        {"A", "a.isotherm", "", ""},
    };
    for (const auto& c : cases) {
        const auto failure = IsothermComparison::rowFailure({{"name", c.name}, {"file", c.file}});
        EXPECT_EQ(failure ? failure->field + "|" + failure->message : "|",
                  c.field + "|" + c.message)
            << c.name << " " << c.file;
    }
    EXPECT_EQ(IsothermComparison::nameOf("/x/y/dvs.isotherm"), "dvs");
    EXPECT_EQ(IsothermComparison::nameOf("/x/abcdefghijklmnopqrstuvwxyz.isotherm"),
              "abcdefghijklmnopqrst");

    IsothermComparison unlogged(dialogs, std::nullopt);
    ASSERT_TRUE(unlogged.add("DVS", dvs));
    EXPECT_FALSE(unlogged.plots().empty());
    EXPECT_FALSE(std::filesystem::exists(log.path()));
}

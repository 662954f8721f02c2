#include "model/quantities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "model/view_state.h"

using namespace hyx;

TEST(Quantities, NumberFormatOfEveryQuantityFollowsItsPrecisionPattern) {
    const char* expected[] = {"%.4f", "%.4f", "%.1f", "%.2f", "%.2f",
                              "%.3f", "%.4f", "%.4f", "%.4f"};
    ASSERT_EQ(enumTypes().size(), 9u);
    for (int id = 0; id < 9; ++id) {
        EXPECT_EQ(pyFormat(id), expected[id]) << enumTypes()[id].name;
        EXPECT_EQ(enumTypes()[id].id, id);
    }
    EXPECT_THROW(pyFormat(9), std::out_of_range);
    EXPECT_THROW(pyFormat(-1), std::out_of_range);

    struct Case {
        const char* prec;
        const char* format;
    } cases[] = {{"x", "%d"}, {"x.xx", "%.2f"}, {"%x.x", "%.1f"}, {"x.", "%.0f"}, {"", "%d"}};
    for (const auto& c : cases) EXPECT_EQ(formatFromPrec(c.prec), c.format) << c.prec;
}

TEST(Quantities, FormatFromDescriptionMatchesOnlyExactQuantityNames) {
    struct Case {
        const char* description;
        const char* format;
    } cases[] = {{"Water Activity", "%.4f"}, {"Cumulative Time (hr)", "%.2f"},
                 {"Weight", "%.2f"},         {"Weight (mg)", "%.1f"},
                 {"% dm/dt", "%.3f"},        {"BET", "%.4f"},
                 {"water activity", "%.2f"}, {"", "%.2f"}};
    for (const auto& c : cases)
        EXPECT_EQ(getFormatFromDescription(c.description), c.format) << c.description;
}

TEST(Quantities, AxesAreQuantitiesInOrderExceptTheWeightAxisName) {
    ASSERT_EQ(axisList().size(), enumTypes().size());
    for (std::size_t i = 0; i < axisList().size(); ++i) {
        if (i == WEIGHTMG)
            EXPECT_EQ(axisList()[i], "Weight");
        else
            EXPECT_EQ(axisList()[i], enumTypes()[i].description);
    }
    EXPECT_EQ(principalAxes(), (std::vector<std::string>{"Water Activity", "Water Potential (MPa)",
                                                         "Cumulative Time (hr)", "Absolute Time"}));
    EXPECT_EQ(enumTypes()[WEIGHTMG].unicodeShortName, " mg");
    EXPECT_EQ(enumTypes()[WEIGHTMG].scanName, " mg");
    EXPECT_EQ(enumTypes()[PERMC].optName, "% Moisture Content");
}

TEST(Quantities, FormatNumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* format;
        double value;
        std::optional<std::string> text;
    } cases[] = {
        {"%.4f", 0.25209999999999999, "0.2521"},
        {"%.1f", 1607.55, "1607.5"},  // binary value just below .55
        {"%.1f", -0.04, "-0.0"},
        {"%.2f", 1e6, "1000000.00"},
        {"%d", 3.7, "3"},
        {"%d", -3.7, "-3"},
        {"%d", 12.0, "12"},
        {"%d", 1e19, "10000000000000000000"},
        {"%d", nan, std::nullopt},
        {"%d", inf, std::nullopt},
        {"%.2f", nan, "nan"},
        {"%.2f", -inf, "-inf"},
        {"%s", 1.0, std::nullopt},
        {"%.f", 1.0, std::nullopt},
        {"%.xf", 1.0, std::nullopt},
        {"%.300f", 1.0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.format, c.value), c.text) << c.format << " " << c.value;
}

TEST(Quantities, ColumnInfoIsLookedUpByColumnIdentity) {
    ASSERT_EQ(labels().size(), 20u);
    ASSERT_EQ(columnInfo().size(), 19u);
    EXPECT_EQ(labels()[0], "");
    EXPECT_EQ(columnInfoFor(Column::Mark), nullptr);
    EXPECT_EQ(columnInfoFor(Column::Other), nullptr);
    // Every entry describes the column whose label it carries (line breaks aside).
    for (int i = 1; i < 20; ++i) {
        const ColumnInfo* info = columnInfoFor(static_cast<Column>(i));
        ASSERT_NE(info, nullptr);
        std::string name = info->name;
        for (char& c : name)
            if (c == '\n') c = ' ';
        if (static_cast<Column>(i) == Column::DmDt)
            EXPECT_EQ(name, "% dm/dt");
        else
            EXPECT_EQ(name, labels()[static_cast<std::size_t>(i)]);
    }
    struct Case {
        Column column;
        CellType type;
        const char* display;
        const char* workbook;
    } cases[] = {{Column::Record, CellType::Float, "%d", "0"},
                 {Column::DateTime, CellType::Date, "", ""},
                 {Column::Temperature, CellType::Float, "%.2f", "0.00\"\u00b0\""},
                 {Column::Stage, CellType::Float, "%d", "0"},
                 {Column::Flags, CellType::Text, "", ""},
                 {Column::DmDt, CellType::Float, "%.3f", "0.000\"%\""},
                 {Column::Gab, CellType::Float, "%.4f", "0.0000"}};
    for (const auto& c : cases) {
        const ColumnInfo* info = columnInfoFor(c.column);
        EXPECT_EQ(info->type, c.type) << info->name;
        EXPECT_EQ(info->displayFormat, c.display) << info->name;
        EXPECT_EQ(info->workbookFormat, c.workbook) << info->name;
    }
    EXPECT_DOUBLE_EQ(columnInfoFor(Column::Record)->width, 8.43);
    EXPECT_DOUBLE_EQ(columnInfoFor(Column::Flags)->width, 12.43);
}

TEST(ViewState, StartValuesChangesAndReset) {
    ViewState v;
    EXPECT_EQ(v.principalAxis, "Cumulative Time (hr)");
    EXPECT_EQ(v.axisSelections, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(v.viewMultipleIsotherms);
    EXPECT_FALSE(v.isothermAxis());

    EXPECT_FALSE(v.setPrincipalAxis("Cumulative Time (hr)"));
    EXPECT_TRUE(v.setPrincipalAxis("Water Potential (MPa)"));
    EXPECT_TRUE(v.isothermAxis());
    EXPECT_THROW(v.setPrincipalAxis("Weight"), std::invalid_argument);
    EXPECT_EQ(v.principalAxis, "Water Potential (MPa)");

    EXPECT_TRUE(v.setAxisSelections({4, 0, 4}));
    EXPECT_EQ(v.axisSelections, (std::vector<int>{0, 4}));
    EXPECT_FALSE(v.setAxisSelections({0, 4}));
    EXPECT_TRUE(v.isAxisSelected(4));
    EXPECT_FALSE(v.isAxisSelected(1));
    EXPECT_THROW(v.setAxisSelections({9}), std::invalid_argument);
    EXPECT_EQ(v.axisSelections, (std::vector<int>{0, 4}));

    EXPECT_TRUE(v.setHidden("a.hyx", {12, 3}));
    EXPECT_FALSE(v.setHidden("a.hyx", {12, 3}));
    v.reset();
    EXPECT_EQ(v.principalAxis, "Cumulative Time (hr)");
    EXPECT_EQ(v.axisSelections.size(), 9u);
    EXPECT_EQ(v.hiddenSet("a.hyx"), (std::unordered_set<std::int64_t>{12, 3}));  // the grid's
    EXPECT_TRUE(v.hiddenSet("b.hyx").empty());
    v.forgetHiddenExcept({"b.hyx"});
    EXPECT_TRUE(v.hiddenRids.empty());
    EXPECT_TRUE(v.setHidden("b.hyx", {1}));
    EXPECT_TRUE(v.setHidden("b.hyx", {}));
    EXPECT_TRUE(v.hiddenRids.empty());
}

TEST(ViewState, ChooseDocuments) {
    const std::vector<std::string> open{"b.hyx", "a.isotherm", "c.hyx"};
    EXPECT_EQ(chooseDocuments(open, "c.hyx", false), (std::vector<std::string>{"c.hyx"}));
    EXPECT_EQ(chooseDocuments(open, "c.hyx", true),
              (std::vector<std::string>{"a.isotherm", "b.hyx", "c.hyx"}));
    EXPECT_TRUE(chooseDocuments(open, "", false).empty());
    EXPECT_TRUE(chooseDocuments({}, "x.hyx", true).empty());
}

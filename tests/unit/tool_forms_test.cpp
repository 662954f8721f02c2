// The tool forms without a window: the tool table, and the packaging forms judged, computed,
// rewritten and logged as their windows and `hyxtool calc` show them.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/packaging_forms.h"
#include "app/prediction_forms.h"
#include "app/tool_table.h"
#include "temp_dir.h"

using namespace hyx::app;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The worked product: 100 g dry mass in 0.05 m2 of a film with a WVTR of 5 g/m2/day at
// 37.7 C and 90 %, stored at 25 C and 75 %, slope 0.2; 30 days in the package or the chamber
// (ending at aw 0.50), a critical aw of 0.60, a wanted shelf life of 365 days.
FormValues product(const PackagingForm& form, FormValues extra) {
    FormValues v = form.defaults();
    for (auto& [k, t] : FormValues{{"M", "100"},
                                   {"A", "0.05"},
                                   {"T_amb", "25"},
                                   {"h", "75"},
                                   {"a_i", "0.30"},
                                   {"W", "5"},
                                   {"T_test", "37.7"},
                                   {"RH_test", "90"},
                                   {"s", "0.2"},
                                   {"t", "30"},
                                   {"a_f", "0.50"},
                                   {"a_c", "0.60"},
                                   {"L", "365"}})
        v[k] = t;
    for (auto& [k, t] : extra) v[k] = t;
    return v;
}

}  // namespace

TEST(ToolTable, ListsEveryToolOnceWithItsCommandAndTitle) {
    std::set<std::string> keys;
    std::set<ToolId> ids;
    std::set<CommandId> commands;
    for (const ToolEntry& t : toolTable()) {
        EXPECT_TRUE(keys.insert(t.key).second) << t.key;
        EXPECT_TRUE(ids.insert(t.id).second) << t.key;
        EXPECT_TRUE(commands.insert(t.command).second) << t.key;
        EXPECT_FALSE(t.title.empty()) << t.key;
        EXPECT_EQ(t.title.find("%s"), std::string::npos) << t.title;
        EXPECT_EQ(toolByKey(t.key), &t);
        if (t.form) {
            EXPECT_NE(t.form("")->defaults().size(), 0u) << t.key;
        }
    }
    EXPECT_EQ(toolByKey("maingui.OnOpenFile"), nullptr);
    EXPECT_EQ(tool(ToolId::GroverPrediction).title,
              "Grover - Water Activity Prediction of Humectant");
}

TEST(PackagingForms, WorkedValuesRewrittenFieldsAndLog) {
    hyx::testsupport::TempDir dir;
    const CalcLog log(dir.file("log.dat"));
    const AwInPackageForm inPackage;
    FormValues v = product(inPackage, {{"t", "30"}});
    FormOutcome out = inPackage.calculate(v, &log);
    ASSERT_TRUE(out.ok()) << out.failure->message;
    EXPECT_NEAR(out.data["aw"].get<double>(), 0.3824, 5e-5);
    EXPECT_EQ(out.values["aw"], "0.3824");
    EXPECT_EQ(out.values["M"], "100.00000000");  // eight decimals
    EXPECT_EQ(out.values["T_amb"], "25.00");     // two
    EXPECT_EQ(out.values["W"], "5.0000");        // four
    EXPECT_EQ(out.values["s"], "0.2000");        // the slope typed in, four
    EXPECT_EQ(out.values["P"], "");              // the permeance row was not chosen
    const std::string text = readFile(log.path());
    EXPECT_NE(text.find("Saving data...\nUse WVTR: True\nUse File Data: False\nWVTR: 5\n"),
              std::string::npos);
    EXPECT_NE(text.find("Result Aw: \n"), std::string::npos);  // the result before this one
    EXPECT_NE(text.find("Aw: 0.3824\n"), std::string::npos);

    const ShelfLifeForm shelf;
    out = shelf.calculate(product(shelf, {{"a_c", "0.60"}, {"unit", "Hours"}}), nullptr);
    ASSERT_TRUE(out.ok());
    EXPECT_NEAR(out.data["L"].get<double>(), 162.94, 5e-3);
    EXPECT_EQ(out.values["L"], ShelfLifeForm::shown(out.data["L"].get<double>(), "Hours"));
    EXPECT_EQ(ShelfLifeForm::shown(1.5, "Seconds"), "129600.0000");

    // The slope from DLP coefficients: typed ones stay as typed in the chamber window.
    const PackageConductForm chamber;
    out = chamber.calculate(product(chamber, {{"t", "30"},
                                              {"a_f", "0.50"},
                                              {"source", slope_source::kCoefficients},
                                              {"s", "x"},
                                              {"b1", "-4"},
                                              {"b2", "0.5"},
                                              {"b3", "-0.2"}}),
                            nullptr);
    ASSERT_TRUE(out.ok()) << out.failure->message;
    EXPECT_EQ(out.values["s"], "x");
    EXPECT_EQ(out.values["b1"], "-4.0000");
    EXPECT_NEAR(out.data["s"].get<double>(), 0.20091, 5e-6);
    EXPECT_EQ(out.values["W_out"], "" + fixed(out.data["W"].get<double>(), 3));
}

TEST(PackagingForms, RefusalsNameTheFieldAndStopAtTheFirst) {
    const AwInPackageForm inPackage;
    const ShelfLifeForm shelf;
    const PackageConductNeededForm needed;
    struct Case {
        const PackagingForm& form;
        FormValues change;
        std::string field, message;
    };
    const std::string enter = "Please enter a value!", invalid = "Invalid entry!";
    const Case cases[] = {
        {inPackage, {{"M", "-1"}}, "M", invalid},
        {inPackage, {{"M", "12,5"}, {"A", ""}}, "M", invalid},  // M is checked before A
        {inPackage, {{"W", ""}}, "W", enter},
        {inPackage, {{"by", "P"}, {"W", "x"}}, "P", enter},  // the WVTR row is not checked
        {inPackage,
         {{"source", slope_source::kFile}, {"iso", "food.ISOTHERM"}},
         "iso",
         "Invalid File Type!"},
        {inPackage,
         {{"source", slope_source::kFile}, {"iso", "/nowhere/food.isotherm"}},
         "",
         "Isotherm /nowhere/food.isotherm has missing or bad DLP data!"},
        {shelf, {{"T_amb", ""}, {"A", "x"}}, "T_amb", enter},
        {shelf, {{"h", "30"}, {"a_c", "0.6"}}, "", "Invalid Data: Unable to calculate Shelf Life!"},
        {shelf, {{"a_c", "0.2"}}, "", "Negative result. Please check your input values."},
        {shelf,
         {{"source", slope_source::kCoefficients},
          {"b1", "-4"},
          {"b2", "0.5"},
          {"b3", "-0.2"},
          {"a_i", "0"},
          {"a_c", "0.6"}},
         "",
         "Invalid Initial Water Activity"},
        {needed, {{"L", "365"}, {"a_c", "0.6"}, {"A", ""}}, "A", enter},
    };
    for (const Case& c : cases) {
        FormValues v = product(c.form, c.change);
        const FormOutcome out = c.form.calculate(v, nullptr);
        ASSERT_TRUE(out.failure) << c.message;
        EXPECT_EQ(out.failure->field, c.field) << c.message;
        EXPECT_EQ(out.failure->message, c.message);
        EXPECT_TRUE(out.data.empty());
    }
    // A file that cannot be read: the window names it as bad DLP data, the reason says why.
    const FormOutcome out = shelf.calculate(product(shelf, {{"a_c", "0.6"},
                                                            {"source", slope_source::kFile},
                                                            {"iso", "/nowhere/food.isotherm"}}),
                                            nullptr);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->message, "Isotherm /nowhere/food.isotherm has missing or bad DLP data!");
    EXPECT_EQ(out.failure->reason.rfind("cannot read isotherm file /nowhere/food.isotherm: ", 0),
              0u);
}

TEST(PredictionForms, NumbersTheWindowCannotShowStayForTheCommandLine) {
    const AwPredictionForm grover(PredictionMethod::Grover);
    FormValues v = grover.defaults();
    v["humectant"] = "Sucrose";
    v["solid"] = "10";
    v["water"] = "10";
    FormOutcome out = grover.calculate(v, nullptr);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.values["aw"], "0.945");
    EXPECT_EQ(out.values["solid"], "10.0000");
    // No water: the window refuses, the numbers (not finite) are kept.
    v = out.values;
    v["water"] = "0";
    out = grover.calculate(v, nullptr);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->message, "Invalid input: Unable to calculate");
    EXPECT_TRUE(out.data.contains("aw"));
    EXPECT_EQ(out.values["aw"], "0.945");  // the earlier result stays

    // Norrish refuses a current aw below 0.6 before any field is rewritten; Grover's refusal
    // of an impossible amount comes after.
    const AddedSoluteForm norrish(PredictionMethod::Norrish);
    v = norrish.defaults();
    v["water"] = "1";
    v["aw_cur"] = "0.55";
    v["aw_des"] = "0.5";
    out = norrish.calculate(v, nullptr);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.values["water"], "1");
    EXPECT_TRUE(out.data.empty());
    const AddedSoluteForm groverAmount(PredictionMethod::Grover);
    v = groverAmount.defaults();
    v["water"] = "1";
    v["aw_cur"] = "1.0";
    v["aw_des"] = "0.4";
    out = groverAmount.calculate(v, nullptr);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.values["water"], "1.0000");
    v["aw_cur"] = "0.95";
    v["aw_des"] = "0.90";
    v["unit"] = "kg";
    out = groverAmount.calculate(v, nullptr);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.values["amount"], AddedSoluteForm::shown(out.data, "kg", 4));
    EXPECT_EQ(AddedSoluteForm::shown(out.data, "g", 3), fixed(out.data["g"].get<double>(), 3));
}

// The water-activity prediction windows in an X server: Grover and Norrish prediction of one
// humectant, the humectant to add (both methods) and the Ross recipe list, with the worked
// values typed in, results, rewritten fields, refusals and log sections checked, and a picture
// of each: gui-calc-prediction-<window>.png in the build folder.
#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include <string>
#include <vector>

#include "calc_frame.h"
#include "calc_window_driver.h"
#include "calc_windows.h"
#include "scripted_dialogs.h"
#include "tools/aw_prediction.h"

using namespace hyx;
using namespace hyx::gui;
using namespace hyx::guitest;
using Boxes = std::vector<std::string>;
using Names = std::vector<std::string>;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment("gui_calc_prediction_test"));

std::string error(const std::string& message) {
    return "error|Error|" + message;
}

bool has(const std::string& log, const std::string& line) {
    return log.find(line) != std::string::npos;
}

}  // namespace

TEST(PredictionWindows, GroverAndNorrishPredictionOfOneHumectant) {
    testsupport::ScriptedDialogs dialogs;
    CalcFrame* grover = openCalculator(nullptr, dialogs, "maingui.OnGroverAwPrediction", "");
    ASSERT_NE(grover, nullptr);
    EXPECT_EQ(grover->GetTitle(), "Grover - Water Activity Prediction of Humectant");
    const Names humectants = items(grover, "Name of Humectant");
    ASSERT_EQ(humectants.size(), 11u);
    EXPECT_EQ(Names(humectants.begin(), humectants.begin() + 4),
              (Names{"Acids", "Fat", "Glycerol", "Gums"}));
    EXPECT_EQ(widget<wxChoice>(grover, "Name of Humectant")->GetSelection(), 0);
    EXPECT_EQ(items(grover, "Solid Units"), (Names{"g", "lbs"}));
    EXPECT_EQ(tip(grover, "of Solid"), "The amount of solid");

    // 10 g sucrose in 10 g water: E0 = 1, aw = 0.9445.
    pick(grover, "Name of Humectant", "Sucrose");
    fill(grover, {{"of Solid", "10"}, {"of Water", "10"}});
    std::string log = logged([&] { grover->calculate(); });
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_EQ(text(grover, "Aw"), "0.945");
    EXPECT_EQ(text(grover, "of Solid"), "10.0000");
    EXPECT_EQ(text(grover, "of Water"), "10.0000");
    EXPECT_TRUE(has(readLog(), "\n\nGrover Aw Prediction["));
    EXPECT_TRUE(has(log, "Name of Humectant: Sucrose\n")) << log;
    EXPECT_TRUE(has(log, "Amount solid: 10\n")) << log;
    EXPECT_TRUE(has(log, "\nAw: 0.945\n")) << log;
    screenshot(grover, "prediction-grover");

    // Water in pounds: 1 lbs is 453.6 g.
    pick(grover, "H2O Units", "lbs");
    fill(grover, {{"of Solid", "453.6"}, {"of Water", "1"}});
    log = logged([&] { grover->calculate(); });
    EXPECT_EQ(text(grover, "Aw"), "0.945");
    EXPECT_TRUE(has(log, "H2O Units: lbs\n")) << log;

    struct Refusal {
        std::string solid, water, message, solidAfter;
    } refusals[] = {
        {"", "10", "Please enter a value!", ""},
        // The water is checked before the solid is rewritten.
        {"10", "x", "Invalid entry!", "10"},
        {"10", "12,5", "Invalid entry!", "10"},
        // No water: E0 cannot be computed.
        {"10", "0", "Invalid input: Unable to calculate", "10.0000"},
    };
    for (const auto& r : refusals) {
        fill(grover, {{"of Solid", r.solid}, {"of Water", r.water}});
        CalcFrame::show(widget(grover, "Aw"), "kept");
        dialogs.boxes.clear();
        grover->calculate();
        EXPECT_EQ(dialogs.boxes, Boxes{error(r.message)}) << r.water;
        EXPECT_EQ(text(grover, "Aw"), "kept");
        EXPECT_EQ(text(grover, "of Solid"), r.solidAfter);
    }
    grover->Destroy();

    CalcFrame* norrish = openCalculator(nullptr, dialogs, "maingui.OnNorrishAwPrediction", "");
    ASSERT_NE(norrish, nullptr);
    const Names nh = items(norrish, "Name of Humectant");
    ASSERT_EQ(nh.size(), 22u);
    EXPECT_EQ(nh.front(), "Alanine");
    EXPECT_EQ(Names(nh.end() - 2, nh.end()), (Names{"Xylose", "a-Aminobutyric Acid"}));
    // One mole of sucrose in 1000 g water: Xw 0.98230, aw 0.98031.
    pick(norrish, "Name of Humectant", "Sucrose");
    fill(norrish, {{"of Solid", "342.2992"}, {"of Water", "1000"}});
    dialogs.boxes.clear();
    log = logged([&] { norrish->calculate(); });
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_EQ(text(norrish, "Aw"), "0.980");
    EXPECT_TRUE(has(readLog(), "\n\nNorrish Aw Prediction["));
    EXPECT_TRUE(has(log, "\nAw: 0.980\n")) << log;
    norrish->Destroy();
}

TEST(PredictionWindows, HumectantToAddByGroverAndNorrish) {
    testsupport::ScriptedDialogs dialogs;
    CalcFrame* grover = openCalculator(nullptr, dialogs, "maingui.OnGroverAddedSolute", "");
    ASSERT_NE(grover, nullptr);
    EXPECT_EQ(grover->GetTitle(), "Grover - Prediction of Added Solute to Lower Water Activity");
    EXPECT_EQ(items(grover, "H2O Units"), (Names{"lbs", "g"}));
    EXPECT_EQ(items(grover, "Humectant units"), (Names{"g", "kg", "lbs", "molal"}));
    EXPECT_EQ(tip(grover, "Desired Aw"), "The desired water activity for the humectant");
    pick(grover, "Name of Humectant", "Sucrose");
    // Unit changes before any result change nothing.
    pick(grover, "Humectant units", "kg");
    EXPECT_EQ(text(grover, "Humectant to Add"), "");
    pick(grover, "Humectant units", "g");

    // 1 lbs of water from aw 0.95 to 0.90: a = 0.9474, E0 = 0.918.
    const SoluteAmount expected =
        groverSoluteToAdd(*findGroverIngredient("Sucrose"), 1, MassUnit::Pounds, 0.95, 0.90);
    EXPECT_NEAR(expected.e0, 0.918, 0.001);
    fill(grover, {{"of Water", "1"}, {"Current Aw", "0.95"}, {"Desired Aw", "0.90"}});
    std::string log = logged([&] { grover->calculate(); });
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_EQ(text(grover, "Humectant to Add"), app::fixed(expected.grams, 4));
    for (const auto& [field, value] :
         {std::pair{"of Water", "1.0000"}, {"Current Aw", "0.9500"}, {"Desired Aw", "0.9000"}})
        EXPECT_EQ(text(grover, field), value);
    EXPECT_TRUE(has(readLog(), "\n\nGrover Calculate Solute to Lower Aw["));
    EXPECT_TRUE(has(log, "Amount Water: 1\nCurrent Aw: 0.95\nDesired Aw: 0.90\n")) << log;
    EXPECT_TRUE(
        has(log, "Humectant to Add: " + app::fixed(expected.grams, 4) + "\nHumectant units: g\n"))
        << log;
    screenshot(grover, "prediction-grover-solute");
    // Another unit shows the kept result with three decimals, without recalculating.
    pick(grover, "Humectant units", "kg");
    EXPECT_EQ(text(grover, "Humectant to Add"), app::fixed(expected.kilograms, 3));
    pick(grover, "Humectant units", "lbs");
    EXPECT_EQ(text(grover, "Humectant to Add"), app::fixed(expected.pounds, 3));
    pick(grover, "Humectant units", "g");

    // Raising the aw needs a negative amount: shown as 0.000.
    fill(grover, {{"Current Aw", "0.8"}, {"Desired Aw", "0.95"}});
    dialogs.boxes.clear();
    grover->calculate();
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_EQ(text(grover, "Humectant to Add"), "0.000");
    // E0 above 10 is refused; the fields are rewritten all the same, the result is kept.
    fill(grover, {{"Current Aw", "1.0"}, {"Desired Aw", "0.4"}});
    CalcFrame::show(widget(grover, "Humectant to Add"), "kept");
    grover->calculate();
    EXPECT_EQ(dialogs.boxes, Boxes{error("Invalid input: Unable to calculate")});
    EXPECT_EQ(text(grover, "Humectant to Add"), "kept");
    EXPECT_EQ(text(grover, "Desired Aw"), "0.4000");
    dialogs.boxes.clear();
    fill(grover, {{"Current Aw", ""}});
    grover->calculate();
    EXPECT_EQ(dialogs.boxes, Boxes{error("Please enter a value!")});
    grover->Destroy();

    CalcFrame* norrish = openCalculator(nullptr, dialogs, "maingui.OnNorrishCalcSolute", "");
    ASSERT_NE(norrish, nullptr);
    EXPECT_EQ(norrish->GetTitle(), "Norrish - Prediction of Added Solute to Lower Water Activity");
    pick(norrish, "Name of Humectant", "Sucrose");
    const SoluteAmount n =
        norrishSoluteToAdd(*findNorrishHumectant("Sucrose"), 1, MassUnit::Pounds, 0.98, 0.95);
    fill(norrish, {{"of Water", "1"}, {"Current Aw", "0.98"}, {"Desired Aw", "0.95"}});
    dialogs.boxes.clear();
    log = logged([&] { norrish->calculate(); });
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_EQ(text(norrish, "Humectant to Add"), app::fixed(n.grams, 3));
    EXPECT_TRUE(has(readLog(), "\n\nNorrish Calculate Solute to Lower Aw["));
    pick(norrish, "Humectant units", "molal");
    EXPECT_EQ(text(norrish, "Humectant to Add"), app::fixed(n.molal, 3));
    screenshot(norrish, "prediction-norrish-solute");

    struct Refusal {
        std::string current, desired, message, currentAfter;
    } refusals[] = {
        // Below 0.6: refused before any field is rewritten.
        {"0.55", "0.5",
         "Water activity is lower than 0.6, unable to accurately calculate "
         "Humectant to add.",
         "0.55"},
        // Raising the aw: a negative amount, after the fields are rewritten.
        {"0.9", "0.95", "Negative result. Please check your data values.", "0.9000"},
    };
    for (const auto& r : refusals) {
        fill(norrish, {{"Current Aw", r.current}, {"Desired Aw", r.desired}});
        CalcFrame::show(widget(norrish, "Humectant to Add"), "kept");
        dialogs.boxes.clear();
        log = logged([&] { norrish->calculate(); });
        EXPECT_EQ(dialogs.boxes, Boxes{error(r.message)});
        EXPECT_EQ(text(norrish, "Humectant to Add"), "kept");
        EXPECT_EQ(text(norrish, "Current Aw"), r.currentAfter);
        EXPECT_FALSE(has(log, "Humectant to Add: ")) << log;  // no results logged
        // After a refusal a unit change shows nothing old.
        pick(norrish, "Humectant units", "g");
        EXPECT_EQ(text(norrish, "Humectant to Add"), "kept");
    }
    norrish->Destroy();
}

TEST(PredictionWindows, RossRecipeList) {
    testsupport::ScriptedDialogs dialogs;
    FillDialogs answers;
    answers.Register();
    CalcFrame* ross = openCalculator(nullptr, dialogs, "maingui.OnRossRecipe", "");
    ASSERT_NE(ross, nullptr);
    EXPECT_EQ(ross->GetTitle(), "Ross - Water Activity Prediction Recipe");
    auto* list = widget<wxListCtrl>(ross, "Ingredient List");
    ASSERT_NE(list, nullptr);
    std::string log = logged([&] { ross->calculate(); });
    EXPECT_EQ(dialogs.boxes, Boxes{error("Please enter data to calculate")});
    // An empty list is logged as such, and the empty total too.
    EXPECT_TRUE(has(log, "Saving data...\nNo data entered\nTotal Aw: \n")) << log;
    dialogs.boxes.clear();
    press(ross, "Edit");
    EXPECT_EQ(dialogs.boxes, Boxes{error("Select an entry to edit")});
    dialogs.boxes.clear();

    // A rejected field keeps the dialog open: the next answer is given to it.
    answers.answers = {{{"Ingredient", "Jam"},
                        {"Source", "Lab"},
                        {"of Solid", "10"},
                        {"of Water", "5"},
                        {"Aw", "x"}},
                       {{"Ingredient", "Jam"},
                        {"Source", "Lab"},
                        {"of Solid", "10"},
                        {"of Water", "5"},
                        {"Aw", "0.9"}},
                       {{"Ingredient", "Dough"}, {"of Solid", "20"}, {"Aw", "0.8"}}};
    press(ross, "Add Ingredient");
    EXPECT_EQ(dialogs.boxes, Boxes{error("Invalid entry!")});
    press(ross, "Add Ingredient");
    ASSERT_EQ(list->GetItemCount(), 2);
    // The second dialog's water field started with the last row's water.
    ASSERT_EQ(answers.seen.size(), 3u);
    EXPECT_EQ(answers.seen[2].at("of Water"), "5.000");
    EXPECT_EQ(list->GetItemText(0, 5), "Lab");
    EXPECT_EQ(list->GetItemText(1, 2), "5.000");
    EXPECT_EQ(list->GetItemText(1, 3), "0.250");
    // 0.9 x 0.8.
    log = logged([&] { ross->calculate(); });
    EXPECT_EQ(text(ross, "Total Water Activity"), "0.720");
    EXPECT_TRUE(has(readLog(), "\n\nRoss Recipe["));
    EXPECT_TRUE(has(log,
                    "Ingreditent\tg of solid\tg of H2O\tWater/g solid\tAw\tSource\n"
                    "Jam\t\t10.000\t5.000\t0.500\t0.900\tLab\n"))
        << log;
    EXPECT_TRUE(has(log, "Total Aw: 0.720\n")) << log;
    screenshot(ross, "prediction-ross");

    // Edit: the dialog starts with the row, pounds become grams (/ 0.0022046).
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    answers.answers = {{{"Aw", "0.5"}}};
    press(ross, "Edit");
    EXPECT_EQ(answers.seen.back().at("Aw"), "0.800");
    EXPECT_EQ(list->GetItemText(1, 4), "0.500");
    EXPECT_EQ(list->GetItemText(1, 0), "Dough");
    // A row without solid has no water/solid ratio.
    answers.answers = {{{"Ingredient", "Syrup"}, {"of Solid", "0"}, {"Aw", "1"}}};
    press(ross, "Add Ingredient");
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(2, 3), "N/A");
    ross->calculate();
    EXPECT_EQ(text(ross, "Total Water Activity"), "0.450");
    // Delete removes every selected row.
    for (long i : {0L, 1L}) list->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(2, 0, wxLIST_STATE_SELECTED);
    press(ross, "Delete");
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 0), "Syrup");
    ross->calculate();
    EXPECT_EQ(text(ross, "Total Water Activity"), "1.000");
    answers.Unregister();
    ross->Destroy();
}

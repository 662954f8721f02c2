// The Grover recipe and the two dry-ingredient mixing windows in an X server: the worked
// values added through the add dialogs, results, refusals, the chart and the log sections
// checked, and a picture of each: gui-calc-prediction-grover-recipe.png, gui-calc-mixing-chi.png
// and gui-calc-mixing-dlp.png in the build folder.
#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "calc_chart.h"
#include "calc_frame.h"
#include "calc_window_driver.h"
#include "calc_windows.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"
#include "tools/isotherm_file.h"
#include "tools/mixing.h"

using namespace hyx;
using namespace hyx::gui;
using namespace hyx::guitest;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment("gui_calc_mixing_test"));

std::string cell(wxWindow* frame, const std::string& list, long row, int col) {
    auto* l = widget<wxListCtrl>(frame, list);
    if (!l || row >= l->GetItemCount()) return "<missing>";
    return l->GetItemText(row, col).utf8_string();
}

}  // namespace

TEST(MixingWindows, GroverRecipeTotalsCarryTheRecipesWaterOnce) {
    testsupport::ScriptedDialogs dialogs;
    FillDialogs answers;
    answers.Register();
    CalcFrame* f = openCalculator(nullptr, dialogs, "maingui.OnGroverRecipe", "");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetTitle(), "Grover - Water Activity Prediction Recipe");
    f->calculate();
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"error|Error|Please enter data to calculate"});
    dialogs.boxes.clear();
    answers.answers = {{{"Ingredient", "Sucrose"}, {"of Solid", "50"}, {"of Water", "100"}},
                       // The second row starts with the first row's water; zero solid is refused
                       // and the dialog stays open for the next answer.
                       {{"Ingredient", "Sodium Chloride"}, {"of Solid", "0"}},
                       {{"Ingredient", "Sodium Chloride"}, {"of Solid", "2.5"}}};
    press(f, "Add Ingredient");
    press(f, "Add Ingredient");
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Invalid entry!"});
    const std::vector<std::string> sucrose{"Sucrose", "50.000", "100.000", "2.000",
                                           "1.000",   "0.500",  "0.991"};
    for (int c = 0; c < 7; ++c) EXPECT_EQ(cell(f, "Ingredient List", 0, c), sucrose[c]) << c;
    EXPECT_EQ(cell(f, "Ingredient List", 1, 2), "100.000");
    EXPECT_EQ(cell(f, "Ingredient List", 1, 5), "0.225");
    f->calculate();
    EXPECT_EQ(text(f, "Solid (g)"), "52.500");
    EXPECT_EQ(text(f, "Water (g)"), "100.000");  // not 200
    EXPECT_EQ(text(f, "Water/Solid (g/g)"), "1.905");
    EXPECT_EQ(text(f, "E0"), "0.725");
    EXPECT_EQ(text(f, "Total Water Activity"), "0.970");
    screenshot(f, "prediction-grover-recipe");
    // Edit, in pounds: the row is recomputed from the converted amounts.
    answers.answers = {{{"of Solid", "1"}, {"of Solid unit", "lbs"}}};
    auto* list = widget<wxListCtrl>(f, "Ingredient List");
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    press(f, "Edit");
    EXPECT_EQ(cell(f, "Ingredient List", 1, 0), "Sodium Chloride");
    EXPECT_EQ(cell(f, "Ingredient List", 1, 1), "453.597");
    const std::string log = readLog();
    EXPECT_NE(log.find("\nGrover Recipe["), std::string::npos);
    EXPECT_NE(log.find("Ingreditent\tg of solid\tg of H2O\tWater/g solid\tEi\tE0\tAw\n"
                       "Sucrose\t\t\t50.000\t\t100.000\t2.000\t1.000\t0.500\t0.991\t\n"),
              std::string::npos);
    EXPECT_NE(log.find("Total Solid: 52.500\nTotal Water: 100.000\nTotal Water/g Solid: "
                       "1.905\nTotal E0: 0.725\nTotal Aw: 0.970\n"),
              std::string::npos);
    EXPECT_NE(log.find("No data entered\nTotal Solid: \n"), std::string::npos);
    answers.Unregister();
    f->Destroy();
}

namespace {

// Isotherms straight in chi = -ln(-ln aw), hence DLP models with b2 = b3 = 0: moisture m0 at
// aw0 and `slope` per unit chi. The DLP coefficients are stored unless told otherwise.
std::string chiIsotherm(const testsupport::TempDir& dir, const std::string& name, double aw0,
                        double m0, double slope, std::vector<double> aws, bool dlp = true) {
    const double chi0 = chiOf(aw0);
    std::vector<double> mc;
    for (double a : aws) mc.push_back(m0 + slope * (chiOf(a) - chi0));
    IsothermFileData d;
    d.data = ImportManualData(aws, mc, 25.0, true, true, {}, {});
    if (dlp) d.dlpCoef = coefficientsValue({m0 - slope * chi0, -slope, 0, 0});
    const std::string path = dir.file(name);
    CreateIsoFileNoAdd(path, d);
    return path;
}

const std::vector<double> kAws{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};

}  // namespace

TEST(MixingWindows, ChiAndDlpWorkedValuesChartAndLog) {
    testsupport::TempDir dir("hyx-mixing");
    // Two ingredients of 100 g at 5 and 10 %db: dry-mass fractions 0.5116 and 0.4884 and
    // M = 7.442 %db; both lines straight in chi, so both methods settle at aw 0.48348.
    const std::string flour = chiIsotherm(dir, "flour.isotherm", 0.3, 5, 2, kAws);
    const std::string raisin = chiIsotherm(dir, "raisin.isotherm", 0.6, 10, 3, kAws);
    const std::string wet = chiIsotherm(dir, "wet.isotherm", 0.85, 20, 3, {0.8, 0.85, 0.9});
    const std::string nodlp = chiIsotherm(dir, "nodlp.isotherm", 0.6, 10, 3, kAws, false);
    testsupport::ScriptedDialogs dialogs;
    FillDialogs answers;
    answers.Register();
    struct Method {
        const char* id;
        const char* title;
        std::string finalAw;
        std::string logTitle;
    } methods[] = {
        {"maingui.OnChiMixing", "Chi Method - Dry Ingredient Mixing", "0.4835", "Chi Mixing["},
        {"maingui.OnDlpMixing", "DLP Method - Dry Ingredient Mixing", "0.483", "DLP Mixing["},
    };
    for (const auto& m : methods) {
        SCOPED_TRACE(m.id);
        const bool chi = std::string(m.id) == "maingui.OnChiMixing";
        CalcFrame* f = openCalculator(nullptr, dialogs, m.id, "");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetTitle(), m.title);
        dialogs.boxes.clear();
        f->calculate();
        answers.answers = {
            {{"Ingredient Name", "flour"},
             {"File", "flour.ISOTHERM"},
             {"Initial Aw", "0.3"},
             {"Mass (g)", "100"}},
            {{"File", flour}, {"Initial Aw", "1.2"}},
            {{"Initial Aw", "0.3"}},
        };
        press(f, "Add Ingredient");
        f->calculate();
        answers.answers = {
            {{"Ingredient Name", "flour"},
             {"File", raisin},
             {"Initial Aw", "0.6"},
             {"Mass (g)", "100"}},
            {{"Ingredient Name", "raisin"}},
        };
        press(f, "Add Ingredient");
        EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{
                                     "error|Error|Please enter data to calculate",
                                     "error|Error|Invalid File Type!",
                                     "error|Error|Invalid entry!",
                                     "error|Error|There must be at least 2 entries!",
                                     "error|Error|Ingredient already exists!",
                                 }));
        dialogs.boxes.clear();
        EXPECT_EQ(cell(f, "Ingredient List", 0, 3), "5.000");
        EXPECT_EQ(cell(f, "Ingredient List", 1, 3), "10.000");
        f->calculate();
        EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
        EXPECT_EQ(text(f, "Final Aw"), m.finalAw);
        EXPECT_NEAR(std::stod(cell(f, "Final Moisture Content", 0, 1)), 6.0096, 2e-4);
        EXPECT_NEAR(std::stod(cell(f, "Final Moisture Content", 1, 1)), 8.9423, 2e-4);
        if (chi) {
            EXPECT_EQ(cell(f, "Final Moisture Content", 0, 1), "6.0096");
            EXPECT_EQ(cell(f, "Final Moisture Content", 1, 1), "8.9423");
        }
        // The charts: isotherms (DLP: and their combined curve) and, chi method, the chi
        // lines below, each with the final value as a vertical line; a click on a point shows
        // its values.
        auto* iso = widget<CalcChart>(f, "Isotherm");
        ASSERT_NE(iso, nullptr);
        ASSERT_TRUE(iso->canvas().hasDrawing());
        const auto& isoTraces = iso->canvas().last_draw->list.axes[0].objects;
        ASSERT_EQ(isoTraces.size(), chi ? 3u : 4u);
        const auto& finalLine = isoTraces.back();
        EXPECT_TRUE(finalLine->attr.isLine());
        EXPECT_EQ(finalLine->attr.legend, chi ? "Final Aw" : "Equilibrium Aw");
        ASSERT_EQ(finalLine->line_groups.at(0).size(), 2u);
        for (const auto& p : finalLine->line_groups[0])
            EXPECT_NEAR(p.x, std::stod(text(f, "Final Aw")), 1e-3);
        auto* chiChart = dynamic_cast<CalcChart*>(wxWindow::FindWindowByName("Chi Curve", f));
        EXPECT_EQ(chiChart != nullptr, chi);
        if (chiChart) {
            ASSERT_TRUE(chiChart->canvas().hasDrawing());
            EXPECT_EQ(chiChart->canvas().last_draw->list.axes[0].objects.size(), 3u);
        }
        const chart::PointD point{0.9, 5 + 2 * (chiOf(0.9) - chiOf(0.3))};
        std::optional<chart::PointD> shown;
        for (const auto& t : isoTraces)
            for (const auto& p : t->line_groups.at(0))
                if (!t->attr.isLine() && std::abs(p.x - point.x) < 1e-9 &&
                    std::abs(p.y - point.y) < 1e-6)
                    shown = t->toScreen(p);
        ASSERT_TRUE(shown);
        EXPECT_EQ(iso->click(*shown).value_or("").substr(0, 22), "X: 0.900000 aw\nY: 9.87");
        EXPECT_FALSE(iso->click({1, 1}));
        iso->click(*shown);
        screenshot(f, chi ? "mixing-chi" : "mixing-dlp");
        // The chart saved as an image; a name without a picture type becomes a PNG.
        dialogs.savePaths = {dir.file(chi ? "chi" : "dlp.bmp")};
        press(f, "Save Image");
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.file(chi ? "chi.png" : "dlp.bmp")));

        std::string log = readLog();
        EXPECT_NE(log.find(m.logTitle), std::string::npos);
        EXPECT_NE(log.find("File\t\tInitial Aw\t Initial Mc\tMass\nflour\t" + flour +
                           "\t\t0.300\t5.000\t100.000\t\nraisin\t" + raisin +
                           "\t\t0.600\t10.000\t100.000\t\n"),
                  std::string::npos);
        EXPECT_NE(log.find("Final Aw: " + m.finalAw + "\nIngredient\tFinal Moisture Content\n" +
                           "flour\t" + cell(f, "Final Moisture Content", 0, 1) + "\nraisin\t"),
                  std::string::npos);

        // Editing an ingredient's initial aw recomputes its initial moisture.
        auto* list = widget<wxListCtrl>(f, "Ingredient List");
        list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        answers.answers = {{{"Initial Aw", "0.5"}}};
        press(f, "Edit");
        EXPECT_EQ(cell(f, "Ingredient List", 1, 2), "0.500");
        EXPECT_EQ(cell(f, "Ingredient List", 1, 3),
                  app::fixed(10 + 3 * (chiOf(0.5) - chiOf(0.6)), 3));
        // Chi: an isotherm without rows between the smallest and largest initial aw (0.3 to
        // 0.5) stops the calculation; DLP: a file without DLP coefficients does.
        answers.answers = {{{"Ingredient Name", "third"},
                            {"File", chi ? wet : nodlp},
                            {"Initial Aw", "0.4"},
                            {"Mass (g)", "10"}}};
        press(f, "Add Ingredient");
        dialogs.boxes.clear();
        CalcFrame::show(widget(f, "Final Aw"), "kept");
        f->calculate();
        EXPECT_EQ(dialogs.boxes,
                  std::vector<std::string>{
                      chi ? "error|Error|Invalid Data: No data found in water activity range!"
                          : "error|Error|Isotherm " + nodlp + " has missing or bad DLP data!"});
        EXPECT_EQ(text(f, "Final Aw"), "kept");
        list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        press(f, "Delete");
        EXPECT_EQ(list->GetItemCount(), 1);
        f->Destroy();
    }
    answers.Unregister();
}

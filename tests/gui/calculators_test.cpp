// The calculator windows: each family's window filled in, calculated, its result field and the
// calculation log checked, and a picture of it left beside the test.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/wx.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/calc_form.h"
#include "calc_frame.h"
#include "calc_windows.h"
#include "main_frame.h"
#include "plot_panel.h"
#include "scripted_dialogs.h"
#include "shell.h"
#include "temp_dir.h"
#include "tools/isotherm_file.h"
#include "tools/mixing.h"
#include "wx_test_env.h"

using namespace hyx;
using namespace hyx::gui;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_calculators_test"));

template <typename T = wxTextCtrl>
T* widget(wxWindow* frame, const std::string& name) {
    auto* w = dynamic_cast<T*>(wxWindow::FindWindowByName(wxString::FromUTF8(name), frame));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Types into text fields and picks in choices, each found by name.
void fill(wxWindow* frame, const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
        wxWindow* w = wxWindow::FindWindowByName(wxString::FromUTF8(name), frame);
        if (auto* c = dynamic_cast<wxChoice*>(w))
            EXPECT_TRUE(c->SetStringSelection(wxString::FromUTF8(value))) << name;
        else if (auto* t = widget(frame, name))
            t->ChangeValue(wxString::FromUTF8(value));
    }
}

std::string text(wxWindow* frame, const std::string& name) {
    auto* t = widget(frame, name);
    return t ? t->GetValue().utf8_string() : std::string("<missing>");
}

void choose(wxWindow* frame, const std::string& radio) {
    auto* b = widget<wxRadioButton>(frame, radio);
    if (!b) return;
    b->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, b->GetId());
    e.SetEventObject(b);
    b->ProcessWindowEvent(e);
}

std::string readLog() {
    std::ifstream in(app::CalcLog::defaultPath(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void screenshot(wxWindow* frame, const std::string& family,
                const std::string& prefix = "calculator_") {
    guitest::settle();
    wxSize size = frame->GetClientSize();
    wxBitmap bmp(size);
    {
        wxClientDC dc(frame);
        wxMemoryDC mem(bmp);
        mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    bmp.SaveFile(prefix + family + ".png", wxBITMAP_TYPE_PNG);
}

void press(wxWindow* frame, const std::string& name) {
    auto* b = widget<wxButton>(frame, name);
    if (!b) return;
    wxCommandEvent e(wxEVT_BUTTON, b->GetId());
    e.SetEventObject(b);
    b->ProcessWindowEvent(e);
}

std::string cell(wxWindow* frame, const std::string& list, long row, int col) {
    auto* l = widget<wxListCtrl>(frame, list);
    if (!l || row >= l->GetItemCount()) return "<missing>";
    return l->GetItemText(row, col).utf8_string();
}

const std::map<std::string, std::string> kProduct{{"Total Dry Mass (g)", "100"},
                                                  {"Ambient Temperature (C)", "25"},
                                                  {"Initial Aw", "0.30"},
                                                  {"WVTR Testing Temperature (C)", "37.7"},
                                                  {"WVTR Testing Humidity (%)", "90"},
                                                  {"Slope from Isotherm in g/g", "0.2"}};

}  // namespace

TEST(CalculatorWindows, ShelfLifeWorkedValueUnitsLogAndRefusals) {
    testsupport::ScriptedDialogs dialogs;
    CalcFrame* f = openCalculator(nullptr, dialogs, "maingui.OnShelfLife", "");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetTitle(), "Calculate Shelf Life of Product in Package");
    fill(f, kProduct);
    fill(f, {{"Humidity of Air (%)", "75"},
             {"Surface Area of Packaging (m2)", "0.05"},
             {"WVTR (g/m2/days)", "5"},
             {"Critical Aw for Shelf Life", "0.60"}});
    f->calculate();
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_EQ(text(f, "Shelf Life"), "162.9380");
    EXPECT_EQ(text(f, "Total Dry Mass (g)"), "100.00000000");  // rewritten
    EXPECT_EQ(text(f, "Humidity of Air (%)"), "75.00");
    EXPECT_EQ(text(f, "Slope from Isotherm in g/g"), "0.2000");
    auto* units = widget<wxChoice>(f, "Shelf Units");
    units->SetSelection(1);
    wxCommandEvent e(wxEVT_CHOICE, units->GetId());
    units->ProcessWindowEvent(e);
    EXPECT_EQ(text(f, "Shelf Life"), "3910.5120");
    std::string log = readLog();
    EXPECT_NE(log.find("\n\nCalculate Shelf Life["), std::string::npos);
    EXPECT_NE(log.find("\nSaving data...\n"), std::string::npos);
    EXPECT_NE(log.find("Shelf Life: 162.9380\nShelf Units: Days\n"), std::string::npos);
    screenshot(f, "packaging");

    struct Refusal {
        std::map<std::string, std::string> change;
        std::string message;
    } refusals[] = {
        {{{"WVTR (g/m2/days)", ""}}, "error|Error|Please enter a value!"},
        {{{"WVTR (g/m2/days)", "12,5"}}, "error|Error|Invalid entry!"},
        {{{"Humidity of Air (%)", "30"}},
         "error|Error|Invalid Data: Unable to calculate Shelf Life!"},
        {{{"Critical Aw for Shelf Life", "0.1"}},
         "error|Error|Negative result. Please check your input values."},
    };
    for (const auto& r : refusals) {
        f->calculate();  // a good state first
        dialogs.boxes.clear();
        units->SetSelection(0);
        std::map<std::string, std::string> before;
        for (const auto& [k, v] : r.change) before[k] = text(f, k);
        fill(f, r.change);
        CalcFrame::show(widget(f, "Shelf Life"), "kept");
        f->calculate();
        EXPECT_EQ(dialogs.boxes, std::vector<std::string>{r.message});
        EXPECT_EQ(text(f, "Shelf Life"), "kept") << r.message;
        fill(f, before);
    }
    // DLP coefficients instead of a slope: the slope used is shown.
    choose(f, "slope row 1");
    fill(f, {{"b1", "-4"}, {"b2", "0.5"}, {"b3", "-0.2"}});
    f->calculate();
    EXPECT_EQ(text(f, "Slope from Isotherm in g/g"), "0.2009");

    fill(f, {{"b1", "x"}});
    dialogs.boxes.clear();
    f->calculate();
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Invalid entry!"});
    // A file that is not an isotherm file is refused by name.
    choose(f, "slope row 2");
    fill(f, {{"Isotherm File", "/tmp/a.ISOTHERM"}});
    dialogs.boxes.clear();
    f->calculate();
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Invalid File Type!"});
    f->Destroy();
}

TEST(CalculatorWindows, AwInPackageAndBothWvtrWindows) {
    testsupport::ScriptedDialogs dialogs;
    CalcFrame* aw = openCalculator(nullptr, dialogs, "maingui.OnAwInPackage", "");
    ASSERT_NE(aw, nullptr);
    EXPECT_EQ(text(aw, "WVTR Testing Temperature (C)"), "37.700");
    fill(aw, kProduct);
    fill(aw, {{"Humidity of Air (%)", "75"},
              {"Surface Area (m2)", "0.05"},
              {"WVTR (g/m2/days)", "5"},
              {"Time in Package (days)", "30"}});
    aw->calculate();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(text(aw, "Aw"), "0.3824");
    // The permeance row with an empty permeance stops at its field.
    choose(aw, "wvtr row 1");
    aw->calculate();
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Please enter a value!"});
    aw->Destroy();

    CalcFrame* chamber = openCalculator(nullptr, dialogs, "maingui.OnPackageConduct", "");
    fill(chamber, kProduct);
    fill(chamber, {{"Time Package was in Chamber (days)", "30"},
                   {"Humidity Inside Environmental Chamber (%)", "75"},
                   {"Final Aw", "0.50"},
                   {"Surface Area of Packaging (m2)", "0.05"}});
    dialogs.boxes.clear();
    chamber->calculate();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(text(chamber, "WVTR (g/m2/days)"), "14.529");
    chamber->Destroy();

    CalcFrame* needed = openCalculator(nullptr, dialogs, "maingui.OnPackageConductForShelf", "");
    fill(needed, kProduct);
    fill(needed, {{"Desired Shelf Life (days)", "365"},
                  {"Storage Humidity (%)", "75"},
                  {"Critical Aw That Ends Shelf Life", "0.60"},
                  {"Surface Area of Packaging (m2)", "0.05"}});
    needed->calculate();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(text(needed, "WVTR (g/m2/days)"), "2.232");
    EXPECT_EQ(text(needed, "Permeance (g/m2/days kPa)"), "0.380");
    EXPECT_EQ(text(needed, "Desired Shelf Life (days)"), "365.00000000");
    std::string log = readLog();
    EXPECT_NE(log.find("Aw: 0.3824\n"), std::string::npos);
    EXPECT_NE(log.find("WVTR: 14.529\nPermability: "), std::string::npos);
    EXPECT_NE(log.find("WVTR: 2.232\nPermeability: 0.380\n"), std::string::npos);
    needed->Destroy();
}

TEST(CalculatorWindows, GridsCopyTheSelectedBlock) {
    testsupport::ScriptedDialogs dialogs;
    auto* frame = new CalcFrame(nullptr, dialogs, "Grid", "Grid");
    CopyGrid* g = frame->grid(frame->box("Rows"), 3, 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) g->SetCellValue(r, c, wxString::Format("%d%d", r, c));
    g->copySelection();
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"error|Error|Please select a block of data to copy!"});
    g->SelectBlock(1, 0, 2, 1);
    EXPECT_EQ(g->selectedText(), "10\t11\n20\t21\n");
    g->SelectAll();
    EXPECT_EQ(g->selectedText(), "00\t01\n10\t11\n20\t21\n");
    frame->Destroy();
}

TEST(CalculatorWindows, PredictionAndAddedSoluteWindows) {
    testsupport::ScriptedDialogs dialogs;
    auto pick = [](wxWindow* f, const std::string& name, const std::string& item) {
        auto* c = widget<wxChoice>(f, name);
        ASSERT_TRUE(c && c->SetStringSelection(wxString::FromUTF8(item))) << item;
        wxCommandEvent e(wxEVT_CHOICE, c->GetId());
        c->ProcessWindowEvent(e);
    };
    CalcFrame* grover = openCalculator(nullptr, dialogs, "maingui.OnGroverAwPrediction", "");
    ASSERT_NE(grover, nullptr);
    EXPECT_EQ(grover->GetTitle(), "Grover - Water Activity Prediction of Humectant");
    pick(grover, "Name of Humectant", "Sucrose");
    fill(grover, {{"of Solid", "10"}, {"of Water", "10"}});
    grover->calculate();
    EXPECT_EQ(text(grover, "Aw"), "0.945");
    EXPECT_EQ(text(grover, "of Solid"), "10.0000");
    screenshot(grover, "prediction");
    grover->Destroy();

    CalcFrame* norrish = openCalculator(nullptr, dialogs, "maingui.OnNorrishAwPrediction", "");
    pick(norrish, "Name of Humectant", "Sucrose");
    fill(norrish, {{"of Solid", "342.2992"}, {"of Water", "1000"}});
    norrish->calculate();
    EXPECT_EQ(text(norrish, "Aw"), "0.980");
    norrish->Destroy();
    EXPECT_TRUE(dialogs.boxes.empty());

    CalcFrame* add = openCalculator(nullptr, dialogs, "maingui.OnGroverAddedSolute", "");
    pick(add, "Name of Humectant", "Sucrose");
    fill(add, {{"of Water", "1"}, {"Current Aw", "1.0"}, {"Desired Aw", "0.4"}});
    add->calculate();
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"error|Error|Invalid input: Unable to calculate"});
    EXPECT_EQ(text(add, "Humectant to Add"), "");
    fill(add, {{"Current Aw", "0.95"}, {"Desired Aw", "0.90"}});
    add->calculate();
    const std::string grams = text(add, "Humectant to Add");
    EXPECT_EQ(grams.size() - grams.find('.'), 5u) << grams;  // four decimals
    pick(add, "Humectant units", "kg");
    EXPECT_EQ(text(add, "Humectant to Add"), app::fixed(*app::fieldNumber(grams) / 1000.0, 3));
    add->Destroy();

    CalcFrame* nadd = openCalculator(nullptr, dialogs, "maingui.OnNorrishCalcSolute", "");
    dialogs.boxes.clear();
    fill(nadd, {{"of Water", "1"}, {"Current Aw", "0.55"}, {"Desired Aw", "0.5"}});
    nadd->calculate();
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"error|Error|Water activity is lower than 0.6, unable to "
                                       "accurately calculate Humectant to add."});
    EXPECT_EQ(text(nadd, "Current Aw"), "0.55");  // refused before any rewriting
    nadd->Destroy();
    std::string log = readLog();
    EXPECT_NE(log.find("\n\nGrover Aw Prediction["), std::string::npos);
    EXPECT_NE(log.find("Amount solid: 10\n"), std::string::npos);
    EXPECT_NE(log.find("Aw: 0.980\n"), std::string::npos);
    EXPECT_NE(log.find("Humectant units: g\n"), std::string::npos);
}

TEST(CalculatorWindows, ToolsMenuOpensOwnedWindowsAndTheRestSayNotAvailable) {
    guitest::RecordDialogs boxes;
    boxes.Register();
    auto shell = guitest::startShell();
    HYXDownloaderGUI* frame = shell->frame;
    guitest::settle();
    auto opened = [frame](const std::string& title) {
        for (wxWindow* w : frame->GetChildren())
            if (dynamic_cast<CalcFrame*>(w) && w->GetLabel() == wxString::FromUTF8(title))
                return static_cast<CalcFrame*>(w);
        return static_cast<CalcFrame*>(nullptr);
    };
    ASSERT_TRUE(frame->commands.run("maingui.OnShelfLife"));
    ASSERT_TRUE(frame->commands.run("maingui.OnShelfLife"));  // any number of copies
    CalcFrame* shelf = opened("Calculate Shelf Life of Product in Package");
    ASSERT_NE(shelf, nullptr);
    EXPECT_TRUE(frame->IsEnabled());  // the main window stays usable
    EXPECT_FALSE(shelf->HasFlag(wxRESIZE_BORDER));
    ASSERT_TRUE(frame->commands.run("maingui.OnGroverAddedSolute"));
    EXPECT_NE(opened("Grover - Prediction of Added Solute to Lower Water Activity"), nullptr);
    EXPECT_TRUE(boxes.titles.empty());
    ASSERT_TRUE(frame->commands.run("maingui.OnKinetics"));
    EXPECT_EQ(boxes.titles, std::vector<std::string>{"Not Available"});
    // Two windows of one tool write their own sections into the log.
    const std::string log = readLog();
    std::size_t first = log.find("Calculate Shelf Life[");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("Calculate Shelf Life[", first + 1), std::string::npos);
    boxes.Unregister();
}

namespace {
// Answers each "Add Ingredient" dialog with the next set of field values and OK; Cancel when
// none is left.
class FillDialogs : public wxModalDialogHook {
public:
    std::deque<std::map<std::string, std::string>> answers;

protected:
    int Enter(wxDialog* dialog) override {
        if (answers.empty()) return wxID_CANCEL;
        fill(dialog, answers.front());
        answers.pop_front();
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};
}  // namespace

TEST(CalculatorWindows, RossRecipeList) {
    testsupport::ScriptedDialogs dialogs;
    FillDialogs answers;
    answers.Register();
    CalcFrame* ross = openCalculator(nullptr, dialogs, "maingui.OnRossRecipe", "");
    ASSERT_NE(ross, nullptr);
    ross->calculate();
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"error|Error|Please enter data to calculate"});
    dialogs.boxes.clear();
    press(ross, "Edit");
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Select an entry to edit"});
    dialogs.boxes.clear();
    // A rejected field keeps the dialog open: the next answer is given to it.
    answers.answers = {
        {{"Ingredient", "Jam"}, {"of Solid", "10"}, {"of Water", "5"}, {"Aw", "x"}},
        {{"Ingredient", "Jam"}, {"of Solid", "10"}, {"of Water", "5"}, {"Aw", "0.9"}},
        {{"Ingredient", "Dough"}, {"of Solid", "20"}, {"Aw", "0.8"}}};
    press(ross, "Add Ingredient");
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Invalid entry!"});
    press(ross, "Add Ingredient");  // the water field starts with the last row's water
    auto* list = widget<wxListCtrl>(ross, "Ingredient List");
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(1, 2), "5.000");
    EXPECT_EQ(list->GetItemText(1, 3), "0.250");
    ross->calculate();
    EXPECT_EQ(text(ross, "Total Water Activity"), "0.720");
    screenshot(ross, "recipe");
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    press(ross, "Delete");
    EXPECT_EQ(list->GetItemCount(), 1);
    ross->calculate();
    EXPECT_EQ(text(ross, "Total Water Activity"), "0.800");
    const std::string log = readLog();
    EXPECT_NE(log.find("Ingreditent\tg of solid\tg of H2O\tWater/g solid\tAw\tSource\n"
                       "Jam\t\t10.000\t5.000\t0.500\t0.900\t\n"),
              std::string::npos);
    EXPECT_NE(log.find("Total Aw: 0.720\n"), std::string::npos);
    answers.Unregister();
    ross->Destroy();
}

TEST(CalculatorWindows, GroverRecipeTotalsCarryTheRecipesWaterOnce) {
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
    guitest::paintFor(300);
    screenshot(f, "recipe-grover", "gui-calc-");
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

TEST(CalculatorWindows, MixingWindowsWorkedValuesChartAndLog) {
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
        // The chart: isotherm (and chi curve); a click on a point shows its values.
        auto* plot = widget<PlotPanel>(f, "Mixing Chart");
        ASSERT_NE(plot, nullptr);
        ASSERT_EQ(plot->view().frames().size(), chi ? 2u : 1u);
        const auto& upper = plot->view().frames()[0];
        plot->clickAt(upper.toScreen({0.9, 5 + 2 * (chiOf(0.9) - chiOf(0.3))}));
        ASSERT_TRUE(plot->view().label().has_value());
        EXPECT_EQ(plot->view().label()->second.substr(0, 22), "X: 0.900000 aw\nY: 9.87");
        plot->clickAt({1, 1});
        EXPECT_FALSE(plot->view().label().has_value());
        plot->clickAt(upper.toScreen({0.5, 5 + 2 * (chiOf(0.5) - chiOf(0.3))}));
        guitest::paintFor(300);
        screenshot(f, chi ? "mixing-chi" : "mixing-dlp", "gui-calc-");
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

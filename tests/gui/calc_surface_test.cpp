// The glass transition, surface area and chemical stability windows: filled in from isotherm
// files and condition dialogs, calculated, their charts, result fields and calculation log
// checked, and a picture of each left beside the test.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/wx.h>

#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <map>

#include "app/calc_form.h"
#include "calc_chart.h"
#include "calc_frame.h"
#include "calc_window_driver.h"
#include "calc_windows.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"
#include "tools/chemical_stability.h"
#include "tools/isotherm_file.h"
#include "wx_test_env.h"

using namespace hyx;
using namespace hyx::gui;
using namespace hyx::guitest;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_calc_surface_test"));

void set(wxWindow* frame, const std::string& name, const std::string& value) {
    fill(frame, {{name, value}});
}

// The points of the drawn traces that show markers, per trace.
std::vector<std::vector<chart::PointD>> markedPoints(CalcChart* c) {
    std::vector<std::vector<chart::PointD>> out;
    if (!c || !c->canvas().hasDrawing()) return out;
    for (const auto& t : c->canvas().last_draw->list.axes.front().objects)
        if (t->attr.marker != "none")
            out.push_back(t->line_groups.empty() ? std::vector<chart::PointD>{}
                                                 : t->line_groups.front());
    return out;
}

std::string writeIsotherm(const testsupport::TempDir& dir, const std::string& name,
                          const std::vector<double>& aw, const std::vector<double>& wc,
                          bool ddi = true, std::optional<std::vector<double>> bet = {}) {
    IsothermFileData file;
    file.data = ImportManualData(aw, wc, 25.0, ddi, true, {}, {});
    if (bet) file.betCoef = coefficientsValue(*bet);
    const std::string path = (dir.path() / name).string();
    CreateIsoFileNoAdd(path, file);
    return path;
}

double gab(double aw) {
    return 0.8 * 12 * 5.5 * aw / ((1 - 0.8 * aw) * (1 - 0.8 * aw + 12 * 0.8 * aw));
}

}  // namespace

TEST(GlassTransitionWindow, CurvesRefusalsAndPointLabels) {
    testsupport::TempDir dir("glass-window");
    std::vector<double> aw, linear, curve;
    for (int i = 0; i < 21; ++i) {
        aw.push_back(0.05 + 0.04 * i);
        linear.push_back(2.0 + 0.5 * i);
    }
    const std::string path21 = writeIsotherm(dir, "linear.isotherm", aw, linear);
    const std::string path20 = writeIsotherm(dir, "short.isotherm", {aw.begin(), aw.end() - 1},
                                             {linear.begin(), linear.end() - 1});
    std::vector<double> dvsAw{0.1, 0.2}, dvsWc{3, 4};
    const std::string dvs = writeIsotherm(dir, "dvs.isotherm", dvsAw, dvsWc, false);

    testsupport::ScriptedDialogs dialogs;
    CalcFrame* f = openCalculator(nullptr, dialogs, "maingui.OnGlassTransition", path21);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetTitle(), "Glass Transition");
    EXPECT_FALSE(f->HasFlag(wxRESIZE_BORDER));
    const wxSize display = wxGetDisplaySize();
    EXPECT_EQ(f->GetSize(), wxSize(display.x * 3 / 7, display.y * 4 / 5));
    EXPECT_EQ(text(f, "File Name"), path21);  // the current isotherm file
    auto* isotherm = widget<CalcChart>(f, "Isotherm");
    auto* second = widget<CalcChart>(f, "Second Derivative");
    ASSERT_TRUE(isotherm && second);

    // 21 rows with moisture rising evenly: one second-derivative point, at row 10's aw, of 0.
    f->calculate();
    EXPECT_TRUE(dialogs.boxes.empty());
    auto upper = markedPoints(isotherm), lower = markedPoints(second);
    ASSERT_EQ(upper.size(), 1u);
    EXPECT_EQ(upper[0].size(), 21u);
    ASSERT_EQ(lower.size(), 1u);
    ASSERT_EQ(lower[0].size(), 1u);
    EXPECT_DOUBLE_EQ(lower[0][0].x, aw[10]);
    EXPECT_NEAR(lower[0][0].y, 0.0, 1e-6);
    EXPECT_EQ(second->canvas().last_draw->list.axes.front().yLabel, "Second Derivative");

    // A click on that point shows its values at once.
    const auto& trace = second->canvas().last_draw->list.axes.front().objects.front();
    const chart::PointD at = trace->toScreen(lower[0][0]);
    char expected[80];
    std::snprintf(expected, sizeof expected, "X: %f aw\nY: %f wc", aw[10], lower[0][0].y);
    EXPECT_EQ(second->click(at).value_or(""), expected);
    ASSERT_TRUE(second->canvas().hoverMarker);
    EXPECT_EQ(second->canvas().hoverMarker->text, expected);
    EXPECT_FALSE(second->click({1, 1}));
    EXPECT_FALSE(second->canvas().hoverMarker);
    // The same through the mouse: a press and release on the point.
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(int(std::lround(at.x)), int(std::lround(at.y))));
        e.SetEventObject(second->chartPanel());
        second->chartPanel()->ProcessWindowEvent(e);
    }
    guitest::settle();
    ASSERT_TRUE(second->canvas().hoverMarker);
    EXPECT_EQ(second->canvas().hoverMarker->text, expected);
    // Zoomed right out, the 21 markers of the upper plot lie on one another.
    for (int i = 0; i < 12; ++i) isotherm->zoom(false);
    const auto& up = isotherm->canvas().last_draw->list.axes.front().objects.front();
    EXPECT_EQ(isotherm->click(up->toScreen(upper[0][10])).value_or(""),
              "Points are too close together, please zoom in.");
    isotherm->home();

    // Refusals leave the drawn curves in place.
    const std::vector<std::pair<std::string, std::string>> refusals{
        {path20, "Invalid Data: Not enough data points in isotherm file to complete calculations!"},
        {dvs, "Invalid file: Must contain DDI data!"},
        {"", "Please enter a value!"},
        {(dir.path() / "linear.ISOTHERM").string(), "Invalid File Type!"}};
    for (const auto& [file, message] : refusals) {
        dialogs.boxes.clear();
        set(f, "File Name", file);
        f->calculate();
        EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|" + message}) << file;
        EXPECT_EQ(markedPoints(second).size(), 1u);
    }

    // A curved isotherm for the picture.
    std::vector<double> manyAw, manyWc;
    for (int i = 0; i < 60; ++i) {
        manyAw.push_back(0.05 + 0.015 * i);
        manyWc.push_back(gab(manyAw.back()));
    }
    set(f, "File Name", writeIsotherm(dir, "gab.isotherm", manyAw, manyWc));
    dialogs.boxes.clear();
    f->calculate();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(markedPoints(second)[0].size(), 40u);
    screenshot(f, "glass-transition");
    // Save Image writes both charts, one above the other.
    const std::string picture = (dir.path() / "charts.png").string();
    dialogs.savePaths = {picture};
    press(f, "Save Image");
    wxImage saved;
    ASSERT_TRUE(saved.LoadFile(wxString::FromUTF8(picture), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(saved.GetHeight(),
              isotherm->chartPanel()->GetClientSize().y + second->chartPanel()->GetClientSize().y);
    const std::string log = readLog();
    EXPECT_NE(log.find("\nGlass Transition["), std::string::npos);
    EXPECT_NE(log.find("Saving data...\nFile Name: " + path21 + "\n"), std::string::npos);
    f->Destroy();
}

TEST(SurfaceAreaWindow, ChiAndBetMethods) {
    testsupport::TempDir dir("surface-window");
    // Moisture rising by 1 %db per unit of chi: 0.01 * 3530 * 1.84 = 64.952.
    std::vector<double> aw{0.11, 0.23, 0.33, 0.43, 0.53, 0.64, 0.75, 0.85}, wc;
    for (double a : aw) wc.push_back(4.0 + static_cast<float>(-std::log(-std::log(a))));
    const std::string chiFile = writeIsotherm(dir, "chi.isotherm", aw, wc);
    std::vector<double> betWc;
    for (double a : aw) betWc.push_back(gab(a));
    const std::string betFile =
        writeIsotherm(dir, "bet.isotherm", aw, betWc, true, std::vector<double>{14.2, 5.37});

    testsupport::ScriptedDialogs dialogs;
    CalcFrame* f = openCalculator(nullptr, dialogs, "maingui.OnSurfaceArea", chiFile);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetTitle(), "Surface Area");
    EXPECT_EQ(text(f, "File Name"), chiFile);
    auto* equation = widget<wxStaticText>(f, "Equation");
    ASSERT_NE(equation, nullptr);
    EXPECT_EQ(equation->GetLabel(), "Total Surface Area(m2/g) = (f(Si)(Na)(A))/M");
    f->calculate();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(text(f, "Total Surface Area (m2/g solid)"), "64.9520");
    auto* upper = widget<CalcChart>(f, "Upper Plot");
    auto* lower = widget<CalcChart>(f, "Lower Plot");
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->canvas().last_draw->list.axes.front().xLabel, "-ln(-ln(aw))");
    EXPECT_EQ(markedPoints(upper)[0].size(), aw.size());
    EXPECT_EQ(markedPoints(lower)[0].size(), aw.size());
    screenshot(f, "surface-area-chi");

    // BET: m0 / 100 from the file, one plot of the isotherm and the BET curve.
    pick(f, "Method", "BET Method");
    EXPECT_EQ(equation->GetLabel(), "Total Surface Area(m2/g) = M0(Na)(A)/M");
    set(f, "File Name", betFile);
    f->calculate();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(text(f, "Total Surface Area (m2/g solid)"), "0.0537");
    EXPECT_FALSE(lower->IsShown());
    const auto& traces = upper->canvas().last_draw->list.axes.front().objects;
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0]->attr.legend, "Isotherm");
    EXPECT_EQ(traces[1]->attr.legend, "BET");
    EXPECT_TRUE(upper->canvas().legendEnabled);
    screenshot(f, "surface-area-bet");

    // A file without a BET model fails the calculation; the result stays.
    set(f, "File Name", chiFile);
    f->calculate();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(text(f, "Total Surface Area (m2/g solid)"), "0.0537");

    const std::string log = readLog();
    EXPECT_NE(log.find("Surface Area Method: Chi Method\nFile Name: " + chiFile +
                       "\nTotal Surface Area: 64.9520\n"),
              std::string::npos);
    EXPECT_NE(log.find("Surface Area Method: BET Method\nFile Name: " + betFile +
                       "\nTotal Surface Area: 0.0537\n"),
              std::string::npos);
    f->Destroy();
}

namespace {

// Answers the modal dialogs in turn: each step fills the dialog (and may press its buttons,
// whose own dialogs take the next steps) and gives the button that closes it.
class ScriptedModals : public wxModalDialogHook {
public:
    std::deque<std::function<int(wxDialog*)>> steps;
    std::vector<std::string> titles;

    // One "Add Test Condition" dialog with its pairs, each through "Add Time and Amount".
    void condition(const std::string& aw, const std::string& t,
                   const std::vector<std::pair<std::string, std::string>>& pairs) {
        const std::size_t count = pairs.size();
        steps.push_back([aw, t, count](wxDialog* d) {
            set(d, "Aw", aw);
            set(d, "Temperature (C)", t);
            for (std::size_t i = 0; i < count; ++i) press(d, "Add Time/Amount");
            return int(wxID_OK);
        });
        for (const auto& [time, amount] : pairs) pair(time, amount);
    }
    void pair(const std::string& time, const std::string& amount) {
        steps.push_back([time, amount](wxDialog* d) {
            set(d, "Time (days)", time);
            set(d, "Amount", amount);
            return int(wxID_OK);
        });
    }

protected:
    int Enter(wxDialog* dialog) override {
        titles.push_back(dialog->GetTitle().utf8_string());
        if (steps.empty()) return wxID_CANCEL;
        auto step = std::move(steps.front());
        steps.pop_front();
        return step(dialog);
    }
    void Exit(wxDialog*) override {}
};

// Amounts falling by half every `halfLife` days, read at 0, 10, 20 and 30 days.
std::vector<std::pair<std::string, std::string>> decay(double halfLife) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int t : {0, 10, 20, 30})
        out.push_back({std::to_string(t), app::fixed(100.0 * std::pow(0.5, t / halfLife), 6)});
    return out;
}

}  // namespace

TEST(ChemicalStabilityWindow, ConditionsChartAndShelfLife) {
    testsupport::ScriptedDialogs dialogs;
    ScriptedModals modals;
    modals.Register();
    CalcFrame* f = openCalculator(nullptr, dialogs, "maingui.OnChemStability", "");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetTitle(), "Chemical Stability");
    EXPECT_TRUE(f->HasFlag(wxRESIZE_BORDER));
    auto* conditions = widget<wxListCtrl>(f, "Condition List");
    auto* regressions = widget<wxListCtrl>(f, "Regression List");
    auto* chart = widget<CalcChart>(f, "Stability");
    ASSERT_TRUE(conditions && regressions && chart);

    press(f, "Edit Entry");
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Select an entry to edit"});
    dialogs.boxes.clear();

    // Halving every 10 days: slope -ln 2 / 10, intercept ln 100.
    modals.condition("0.3", "25", decay(10));
    press(f, "Add Entry");
    ASSERT_EQ(conditions->GetItemCount(), 1);
    EXPECT_EQ(conditions->GetItemText(0, 0), "0.3000");
    EXPECT_EQ(conditions->GetItemText(0, 1), "25.0000");
    ASSERT_EQ(regressions->GetItemCount(), 1);
    EXPECT_EQ(regressions->GetItemText(0, 0), "0.300");
    EXPECT_EQ(regressions->GetItemText(0, 2), "-0.069x+4.605");
    EXPECT_EQ(regressions->GetItemText(0, 3), "1.000");
    EXPECT_EQ(chart->canvas().last_draw->list.axes.front().yLabel, "ln(Amount)");
    // The points and the fitted line from a day before the first time to a day after the last.
    const auto& traces = chart->canvas().last_draw->list.axes.front().objects;
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0]->pointCount(), 4u);
    EXPECT_EQ(traces[1]->pointCount(), 321u);
    EXPECT_DOUBLE_EQ(traces[1]->boundingBox().min.x, -1.0);

    // Refused in the dialog, which asks again: the same condition, a time given twice, no
    // pairs. The last answer cancels.
    modals.condition("0.3", "25", {{"0", "100"}});  // exists already
    modals.steps.push_back([](wxDialog* d) {        // the same dialog again, one more time
        press(d, "Add Time/Amount");
        return int(wxID_CANCEL);
    });
    modals.pair("0", "90");  // duplicate time: refused, asked again
    modals.steps.push_back([](wxDialog*) { return int(wxID_CANCEL); });
    press(f, "Add Entry");
    EXPECT_EQ(dialogs.boxes,
              (std::vector<std::string>{"error|Error|Aw/Temperature entry already exists!",
                                        "error|Error|Duplicate time entry!"}));
    dialogs.boxes.clear();
    modals.condition("0.5", "25", {});
    modals.steps.push_back([](wxDialog*) { return int(wxID_CANCEL); });
    press(f, "Add Entry");
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Missing Time/Amount data!"});
    dialogs.boxes.clear();
    EXPECT_EQ(conditions->GetItemCount(), 1);

    // One aw at two temperatures is not enough.
    modals.condition("0.3", "35", decay(5));
    press(f, "Add Entry");
    set(f, "Temperature of Interest (C)", "20");
    set(f, "Aw of Interest", "0.4");
    set(f, "% Left at End of Shelf Life", "80");
    f->calculate();
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"error|Error|Invalid Data: There must be at least two "
                                       "water activity entries to complete calculations!"});
    dialogs.boxes.clear();
    modals.condition("0.5", "25", decay(6));
    press(f, "Add Entry");
    modals.condition("0.5", "35", decay(4));
    press(f, "Add Entry");
    ASSERT_EQ(conditions->GetItemCount(), 4);

    set(f, "% Left at End of Shelf Life", "eighty");
    f->calculate();
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"error|Error|Invalid entry!"});
    dialogs.boxes.clear();
    set(f, "% Left at End of Shelf Life", "80");
    f->calculate();
    EXPECT_TRUE(dialogs.boxes.empty());
    // The same data through the calculation the command line uses.
    StabilityData data;
    for (auto [aw, t, hl] : std::vector<std::tuple<double, double, double>>{
             {0.3, 25, 10}, {0.3, 35, 5}, {0.5, 25, 6}, {0.5, 35, 4}}) {
        StabilityCondition c{aw, t, {}, {}};
        for (const auto& [time, amount] : decay(hl)) {
            c.times.push_back(std::stod(time));
            c.amounts.push_back(std::stod(amount));
        }
        data.add(c);
    }
    const auto expected = chemicalStability(data, 20, 0.4, 80, KineticOrder::First);
    EXPECT_EQ(text(f, "Shelf Life (days)"), app::fixed(expected.shelfLife, 3));
    EXPECT_EQ(text(f, "Q10"), app::fixed(expected.q10, 3));
    EXPECT_EQ(text(f, "Qa"), app::fixed(expected.qa, 3));
    // Over 10 degrees the half-life halves at aw 0.3 and falls from 6 to 4 days at aw 0.5.
    EXPECT_EQ(text(f, "Q10"), "1.750");
    EXPECT_EQ(text(f, "Temperature of Interest (C)"), "20.000");
    screenshot(f, "chem-stability");

    // Zero order redraws amounts; the Q values do not change.
    pick(f, "Kinetic Model", "Zero Order");
    EXPECT_EQ(chart->canvas().last_draw->list.axes.front().yLabel, "Amount");
    EXPECT_EQ(chart->canvas().last_draw->list.axes.front().objects.front()->attr.marker, "octagon");
    EXPECT_EQ(regressions->GetItemText(0, 3), "0.920");
    f->calculate();
    EXPECT_EQ(text(f, "Q10"), app::fixed(expected.q10, 3));

    // Editing moves a condition; deleting all clears the chart and the regression list.
    conditions->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    modals.steps.push_back([&modals](wxDialog* d) {
        EXPECT_EQ(widget(d, "Aw")->GetValue(), "0.3000");
        auto* pairs = widget<wxListCtrl>(d, "Time/Amount List");
        EXPECT_EQ(pairs->GetItemCount(), 4);
        // Editing a pair to a time held already gives that pair the new amount.
        pairs->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        modals.pair("20", "33");
        press(d, "Edit");
        EXPECT_EQ(pairs->GetItemText(1, 0), "10.0000");
        EXPECT_EQ(pairs->GetItemText(2, 1), "33.0000");
        set(d, "Temperature (C)", "45");
        return int(wxID_OK);
    });
    press(f, "Edit Entry");
    EXPECT_EQ(conditions->GetItemText(1, 1), "45.0000");
    for (long i = 0; i < conditions->GetItemCount(); ++i)
        conditions->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    press(f, "Delete Entry");
    EXPECT_EQ(conditions->GetItemCount(), 0);
    EXPECT_EQ(regressions->GetItemCount(), 0);
    EXPECT_FALSE(chart->canvas().hasDrawing());

    const std::string log = readLog();
    EXPECT_NE(log.find("Temperature Of Interest: 20\nAw Of Interest: 0.4\n"
                       "% Left at end of Shelf Life: 80\n0.3000: {25.0000: ([0.0000, 10.0000, "),
              std::string::npos);
    EXPECT_NE(log.find("Shelf Life: " + app::fixed(expected.shelfLife, 3) + "\nQ10: 1.750\n"),
              std::string::npos);
    modals.Unregister();
    f->Destroy();
}

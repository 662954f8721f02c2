// The four packaging windows in an X server: the worked product (100 g dry mass in 0.05 m² of
// a film with a WVTR of 5 g/m²/day at 37.7 °C and 90 %, stored at 25 °C and 75 %, slope 0.2)
// typed into each window, its results, rewritten fields, refusals and log sections checked,
// and a picture of each window: gui-calc-packaging-<window>.png in the build folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc_frame.h"
#include "calc_window_driver.h"
#include "calc_windows.h"
#include "model/value.h"
#include "scripted_dialogs.h"
#include "temp_dir.h"
#include "tools/isotherm_file.h"
#include "tools/packaging.h"

using namespace hyx;
using namespace hyx::gui;
using namespace hyx::guitest;
using Boxes = std::vector<std::string>;
using Fields = std::map<std::string, std::string>;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment("gui_calc_packaging_test"));

const Fields kProduct{{"Total Dry Mass (g)", "100"},
                      {"Ambient Temperature (C)", "25"},
                      {"Initial Aw", "0.30"},
                      {"WVTR Testing Temperature (C)", "37.7"},
                      {"WVTR Testing Humidity (%)", "90"},
                      {"Slope from Isotherm in g/g", "0.2"}};

std::string error(const std::string& message) {
    return "error|Error|" + message;
}

ValuePtr isoRow(double aw, double mc) {
    Value::List cells(isorow::size);
    for (auto& c : cells) c = Value::none();
    cells[isorow::aw] = Value::real(aw);
    cells[isorow::temperature] = Value::real(25);
    cells[isorow::dataType] = Value::integer(3);
    cells[isorow::method] = Value::real(0);
    cells[isorow::sorption] = Value::real(1);
    cells[isorow::moisture] = Value::real(mc);
    return Value::list(std::move(cells));
}

// An isotherm file with its models fitted; rows (aw, moisture) as given.
std::string writeIsotherm(const testsupport::TempDir& dir, const std::string& name,
                          const std::vector<std::pair<double, double>>& points) {
    Value::List rows;
    for (auto [aw, mc] : points) rows.push_back(isoRow(aw, mc));
    const std::string path = dir.file(name);
    CreateIsoFileNoAdd(path, Value::list(rows), fitIsothermRows(rows));
    return path;
}

const std::vector<std::pair<double, double>> kFood{{0.11, 2.51},  {0.23, 3.87}, {0.33, 4.98},
                                                   {0.43, 6.02},  {0.53, 7.40}, {0.64, 9.31},
                                                   {0.75, 12.54}, {0.85, 18.02}};

// A refusal: fields changed from a calculated state, the one message shown, the result kept.
struct Refusal {
    Fields change;
    std::string message;
};

void expectRefusals(CalcFrame* f, testsupport::ScriptedDialogs& dialogs,
                    const std::string& resultField, const std::vector<Refusal>& refusals) {
    for (const auto& r : refusals) {
        Fields before;
        for (const auto& [k, v] : r.change) before[k] = text(f, k);
        fill(f, r.change);
        CalcFrame::show(widget(f, resultField), "kept");
        dialogs.boxes.clear();
        f->calculate();
        EXPECT_EQ(dialogs.boxes, Boxes{error(r.message)}) << r.change.begin()->first;
        EXPECT_EQ(text(f, resultField), "kept") << r.message;
        fill(f, before);
    }
}

}  // namespace

TEST(PackagingWindows, AwInPackageWorkedValueFormatsSourcesAndLog) {
    testsupport::ScriptedDialogs dialogs;
    testsupport::TempDir dir("calc-aw");
    const std::string food = writeIsotherm(dir, "food.isotherm", kFood);
    CalcFrame* f = openCalculator(nullptr, dialogs, "maingui.OnAwInPackage", food);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetTitle(), "Calculate Water Activity in a Package");
    // The file field starts with the current isotherm document; the slope row is chosen.
    EXPECT_EQ(text(f, "Isotherm File"), food);
    EXPECT_TRUE(widget(f, "Slope from Isotherm in g/g")->IsEnabled());
    EXPECT_FALSE(widget(f, "Isotherm File")->IsEnabled());
    EXPECT_FALSE(widget(f, "Permeance (g/m2 day KPa)")->IsEnabled());
    EXPECT_EQ(text(f, "Atmospheric Pressure (kPa)"), "100");
    EXPECT_EQ(text(f, "WVTR Testing Humidity (%)"), "90.000");
    EXPECT_EQ(tip(f, "Total Dry Mass (g)"), "Dry Mass of Sample in Package");
    EXPECT_EQ(tip(f, "Humidity of Air (%)"), "Relative humidity of Storage Environment");
    EXPECT_EQ(tip(f, "b1"), "DLP b1 coefficient");

    fill(f, kProduct);
    fill(f, {{"Humidity of Air (%)", "75"},
             {"Surface Area (m2)", "0.05"},
             {"WVTR (g/m2/days)", "5"},
             {"Time in Package (days)", "30"}});
    std::string log = logged([&] { f->calculate(); });
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_EQ(text(f, "Aw"), "0.3824");
    const Fields rewritten{{"Atmospheric Pressure (kPa)", "100.00000000"},
                           {"Total Dry Mass (g)", "100.00000000"},
                           {"Surface Area (m2)", "0.05000000"},
                           {"Initial Aw", "0.30000000"},
                           {"Ambient Temperature (C)", "25.00"},
                           {"Humidity of Air (%)", "75.00"},
                           {"Time in Package (days)", "30.00"},
                           {"WVTR (g/m2/days)", "5.0000"},
                           {"WVTR Testing Temperature (C)", "37.7000"},
                           {"WVTR Testing Humidity (%)", "90.0000"},
                           {"Slope from Isotherm in g/g", "0.2000"}};
    for (const auto& [field, value] : rewritten) EXPECT_EQ(text(f, field), value) << field;
    // Inputs as typed (before rewriting), the result field's earlier text, then the result.
    for (const char* line : {"Saving data...\n", "Use WVTR: True\n", "Use File Data: False\n",
                             "Testing Temperatue: 37.7\n", "Total Mass: 100\n",
                             "Time in Package: 30\n", "Result Aw: \n", "\nAw: 0.3824\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nin\n" << log;
    log = logged([&] { f->calculate(); });
    EXPECT_NE(log.find("Result Aw: 0.3824\n"), std::string::npos) << log;
    screenshot(f, "packaging-aw");

    // The permeance row: P instead of W and its testing values.
    choose(f, "wvtr row 1");
    fill(f, {{"Permeance (g/m2 day KPa)", "0.85188"}});
    f->calculate();
    EXPECT_EQ(text(f, "Aw"), "0.3824");
    EXPECT_EQ(text(f, "Permeance (g/m2 day KPa)"), "0.8519");
    choose(f, "wvtr row 0");

    // DLP coefficients, and the file's DLP coefficients, give the slope between a_i and h.
    const double p = permeanceFromWvtr(5, 37.7, 0.9);
    auto awFrom = [p](double s) {
        return app::fixed(waterActivityInPackage(s, 100, 25, 0.05, 0.75, 0.30, 30, p).aw, 4);
    };
    choose(f, "slope row 1");
    fill(f, {{"b1", "-4"}, {"b2", "0.5"}, {"b3", "-0.2"}});
    f->calculate();
    EXPECT_EQ(text(f, "Aw"), awFrom(dlpSlope(-4, 0.5, -0.2, 0.30, 0.75).s));
    EXPECT_EQ(text(f, "b1"), "-4.0000");
    choose(f, "slope row 2");
    f->calculate();
    const auto b = dlpSlopeCoefficients(ImportIso(food), food);
    EXPECT_EQ(text(f, "Aw"), awFrom(dlpSlope(b[0], b[1], b[2], 0.30, 0.75).s));
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();

    const std::string noDlp = writeIsotherm(dir, "two-rows.isotherm", {{0.2, 3}, {0.4, 5}});
    const std::string missing = dir.file("missing.isotherm");
    expectRefusals(
        f, dialogs, "Aw",
        {
            // Checked in the window's order: the area before the temperature.
            {{{"Surface Area (m2)", ""}, {"Ambient Temperature (C)", "x"}},
             "Please enter a value!"},
            {{{"Total Dry Mass (g)", "-1"}}, "Invalid entry!"},
            {{{"Time in Package (days)", "12,5"}}, "Invalid entry!"},
            {{{"Isotherm File", "food.ISOTHERM"}}, "Invalid File Type!"},
            {{{"Isotherm File", noDlp}}, "Isotherm " + noDlp + " has missing or bad DLP data!"},
            {{{"Isotherm File", missing}}, "Isotherm " + missing + " has missing or bad DLP data!"},
        });
    // A refusal leaves the fields checked before it rewritten and the later ones as typed.
    fill(f, {{"Total Dry Mass (g)", "100"}, {"Initial Aw", "x"}, {"Humidity of Air (%)", "75"}});
    f->calculate();
    EXPECT_EQ(text(f, "Total Dry Mass (g)"), "100.00000000");
    EXPECT_EQ(text(f, "Humidity of Air (%)"), "75");
    f->Destroy();
}

TEST(PackagingWindows, ShelfLifeWorkedValueUnitsLogAndRefusals) {
    testsupport::ScriptedDialogs dialogs;
    CalcFrame* f = openCalculator(nullptr, dialogs, "maingui.OnShelfLife", "");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetTitle(), "Calculate Shelf Life of Product in Package");
    EXPECT_EQ(text(f, "WVTR Testing Temperature (C)"), "");  // no defaults here
    EXPECT_EQ(items(f, "Shelf Units"), (std::vector<std::string>{"Days", "Hours", "Seconds"}));
    fill(f, kProduct);
    fill(f, {{"Humidity of Air (%)", "75"},
             {"Surface Area of Packaging (m2)", "0.05"},
             {"WVTR (g/m2/days)", "5"},
             {"Critical Aw for Shelf Life", "0.60"}});
    // Switching the unit before any result changes nothing.
    pick(f, "Shelf Units", "Hours");
    EXPECT_EQ(text(f, "Shelf Life"), "");
    pick(f, "Shelf Units", "Days");
    const std::string log = logged([&] { f->calculate(); });
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_EQ(text(f, "Shelf Life"), "162.9380");
    EXPECT_EQ(text(f, "Total Dry Mass (g)"), "100.00000000");
    EXPECT_EQ(text(f, "WVTR Testing Humidity (%)"), "90.00000000");
    EXPECT_EQ(text(f, "Humidity of Air (%)"), "75.00");  // 8 decimals, then 2
    EXPECT_EQ(text(f, "Ambient Temperature (C)"), "25.00");
    EXPECT_EQ(text(f, "Slope from Isotherm in g/g"), "0.2000");
    pick(f, "Shelf Units", "Hours");
    EXPECT_EQ(text(f, "Shelf Life"), "3910.5120");
    pick(f, "Shelf Units", "Seconds");
    const double days = shelfLife(0.2, 100, 25, 0.05, 5, 0.75, 0.30, 0.60, 90, 37.7).days;
    EXPECT_EQ(text(f, "Shelf Life"), app::fixed(days * 86400, 4));
    EXPECT_NE(readLog().find("\n\nCalculate Shelf Life["), std::string::npos);
    for (const char* line :
         {"Isotherm Slope: 0.2\n", "Ambient Temperatur: 25\n", "Use Slope: True\n",
          "Use Coefs: False\n", "Shelf Life: 162.9380\nShelf Units: Days\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nin\n" << log;
    pick(f, "Shelf Units", "Days");
    screenshot(f, "packaging-shelf-life");

    expectRefusals(
        f, dialogs, "Shelf Life",
        {
            {{{"WVTR (g/m2/days)", ""}}, "Please enter a value!"},
            {{{"WVTR (g/m2/days)", "12,5"}}, "Invalid entry!"},
            // The atmospheric pressure is checked first of all.
            {{{"Atmospheric Pressure (kPa)", "x"}, {"Total Dry Mass (g)", ""}}, "Invalid entry!"},
            // h equal to a_i: the logarithm is impossible.
            {{{"Humidity of Air (%)", "30"}}, "Invalid Data: Unable to calculate Shelf Life!"},
            {{{"Critical Aw for Shelf Life", "0.1"}},
             "Negative result. Please check your input values."},
        });
    // DLP coefficients instead of a slope: the slope used is shown.
    choose(f, "slope row 1");
    fill(f, {{"b1", "-4"}, {"b2", "0.5"}, {"b3", "-0.2"}});
    f->calculate();
    EXPECT_EQ(text(f, "Slope from Isotherm in g/g"), "0.2009");
    expectRefusals(f, dialogs, "Shelf Life",
                   {
                       {{{"b1", "x"}}, "Invalid entry!"},
                       {{{"Initial Aw", "0"}}, "Invalid Initial Water Activity"},
                   });
    choose(f, "slope row 2");
    expectRefusals(f, dialogs, "Shelf Life",
                   {
                       {{{"Isotherm File", ""}}, "Please enter a value!"},
                       {{{"Isotherm File", "/tmp/a.ISOTHERM"}}, "Invalid File Type!"},
                   });
    f->Destroy();
}

TEST(PackagingWindows, WvtrFromAChamberAndForAWantedShelfLife) {
    testsupport::ScriptedDialogs dialogs;
    CalcFrame* chamber = openCalculator(nullptr, dialogs, "maingui.OnPackageConduct", "");
    ASSERT_NE(chamber, nullptr);
    EXPECT_EQ(chamber->GetTitle(),
              "Calculate Package WVTR Using Environmental Chamber and an Isotherm");
    fill(chamber, kProduct);
    fill(chamber, {{"Time Package was in Chamber (days)", "30"},
                   {"Humidity Inside Environmental Chamber (%)", "75"},
                   {"Final Aw", "0.50"},
                   {"Surface Area of Packaging (m2)", "0.05"}});
    std::string log = logged([&] { chamber->calculate(); });
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_EQ(text(chamber, "WVTR (g/m2/days)"), "14.529");
    EXPECT_EQ(text(chamber, "Permeance (g/m2/days kPa)"), "2.475");
    EXPECT_EQ(text(chamber, "Time Package was in Chamber (days)"), "30.00");
    EXPECT_EQ(text(chamber, "Final Aw"), "0.50000000");
    EXPECT_NE(readLog().find("\n\nCalculate Package WVTR["), std::string::npos);
    EXPECT_NE(log.find("Humidity Inside: 75\n"), std::string::npos) << log;
    EXPECT_NE(log.find("WVTR: 14.529\nPermability: 2.475\n"), std::string::npos) << log;
    screenshot(chamber, "packaging-chamber");
    // From coefficients the slope field is left as it was.
    choose(chamber, "slope row 1");
    fill(chamber,
         {{"Slope from Isotherm in g/g", ""}, {"b1", "-4"}, {"b2", "0.5"}, {"b3", "-0.2"}});
    chamber->calculate();
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_EQ(text(chamber, "Slope from Isotherm in g/g"), "");
    choose(chamber, "slope row 0");
    fill(chamber, {{"Slope from Isotherm in g/g", "0.2"}});
    expectRefusals(chamber, dialogs, "WVTR (g/m2/days)",
                   {
                       {{{"Humidity Inside Environmental Chamber (%)", "30"}},
                        "Invalid Data: Unable to calculate WVTR or Permeance!"},
                       {{{"Final Aw", ""}}, "Please enter a value!"},
                   });
    chamber->Destroy();

    CalcFrame* needed = openCalculator(nullptr, dialogs, "maingui.OnPackageConductForShelf", "");
    ASSERT_NE(needed, nullptr);
    EXPECT_EQ(needed->GetTitle(), "Calculate Package WVTR to Give Specific Shelf Life");
    fill(needed, kProduct);
    fill(needed, {{"Desired Shelf Life (days)", "365"},
                  {"Storage Humidity (%)", "75"},
                  {"Critical Aw That Ends Shelf Life", "0.60"},
                  {"Surface Area of Packaging (m2)", "0.05"}});
    dialogs.boxes.clear();
    log = logged([&] { needed->calculate(); });
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_EQ(text(needed, "WVTR (g/m2/days)"), "2.232");
    EXPECT_EQ(text(needed, "Permeance (g/m2/days kPa)"), "0.380");
    // Two decimals first, then eight: the first three fields end with eight.
    EXPECT_EQ(text(needed, "Desired Shelf Life (days)"), "365.00000000");
    EXPECT_EQ(text(needed, "Storage Humidity (%)"), "75.00000000");
    EXPECT_NE(readLog().find("\n\nCalcuate Package WVTR Needed["), std::string::npos);
    EXPECT_NE(log.find("Desired Shelf Life: 365\n"), std::string::npos) << log;
    EXPECT_NE(log.find("WVTR: 2.232\nPermeability: 0.380\n"), std::string::npos) << log;
    screenshot(needed, "packaging-wvtr-needed");
    expectRefusals(needed, dialogs, "WVTR (g/m2/days)",
                   {
                       {{{"Storage Humidity (%)", "30"}},
                        "Invalid Data: Unable to calculate WVTR or Permeance!"},
                       {{{"Surface Area of Packaging (m2)", "a"}}, "Invalid entry!"},
                   });
    needed->Destroy();
}

// hyxtool calc as scripts use it: the packaging, temperature-effect and mixing calculators,
// their refusals (exit 1, the window's message) and usage errors (exit 2).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/value.h"
#include "sim_process.h"
#include "temp_dir.h"
#include "tools/isotherm_file.h"
#include "tools/packaging.h"

namespace {

using hyx::Value;
using hyx::ValuePtr;
using Args = std::vector<std::string>;

ValuePtr row(double aw, double mc, double celsius = 25, double method = 0, double type = 3,
             double direction = 1) {
    Value::List cells(hyx::isorow::size);
    for (auto& c : cells) c = Value::none();
    cells[hyx::isorow::aw] = Value::real(aw);
    cells[hyx::isorow::temperature] = Value::real(celsius);
    cells[hyx::isorow::dataType] = Value::integer(static_cast<int>(type));
    cells[hyx::isorow::method] = Value::real(method);
    cells[hyx::isorow::sorption] = Value::real(direction);
    cells[hyx::isorow::moisture] = Value::real(mc);
    return Value::list(std::move(cells));
}

// An isotherm with its models fitted, as the generation flow writes it.
std::string writeIsotherm(const hyx::testsupport::TempDir& dir, const std::string& name,
                          const Value::List& rows) {
    const std::string path = dir.file(name);
    hyx::CreateIsoFileNoAdd(path, Value::list(rows), hyx::fitIsothermRows(rows));
    return path;
}

// Moisture of a typical food isotherm, scaled.
Value::List foodRows(double scale, double celsius = 25) {
    Value::List rows;
    const double aw[] = {0.11, 0.23, 0.33, 0.43, 0.53, 0.64, 0.75, 0.85};
    const double mc[] = {2.51, 3.87, 4.98, 6.02, 7.40, 9.31, 12.54, 18.02};
    for (int i = 0; i < 8; ++i) rows.push_back(row(aw[i], mc[i] * scale, celsius));
    return rows;
}

struct Calc {
    e2e::RunResult r;
    nlohmann::json json() const { return nlohmann::json::parse(r.out); }
};

Calc calc(Args args) {
    args.insert(args.begin(), "calc");
    args.push_back("--format");
    args.push_back("json");
    return {e2e::hyxtool(args)};
}

const Args kShelf{"M=100",    "A=0.05", "T_amb=25",    "h=75",       "a_i=0.30",
                  "a_c=0.60", "W=5",    "T_test=37.7", "RH_test=90", "s=0.2"};
const Args kInPackage{"M=100", "A=0.05", "T_amb=25", "h=75", "a_i=0.30", "t=30", "W=5", "s=0.2"};
const Args kChamber{"t=30",  "h=75",   "T_amb=25",    "a_i=0.30",   "a_f=0.50",
                    "M=100", "A=0.05", "T_test=37.7", "RH_test=90", "s=0.2"};
const Args kNeeded{"L=365", "h=75",   "T_amb=25",    "a_i=0.30",   "a_c=0.60",
                   "M=100", "A=0.05", "T_test=37.7", "RH_test=90", "s=0.2"};

// The arguments with some replaced (KEY=VALUE) or removed (KEY alone).
Args with(Args base, const Args& changes) {
    for (const auto& c : changes) {
        const auto eq = c.find('=');
        const std::string key = c.substr(0, eq == std::string::npos ? c.size() : eq) + "=";
        std::erase_if(base, [&](const std::string& a) { return a.rfind(key, 0) == 0; });
        if (eq != std::string::npos) base.push_back(c);
    }
    return base;
}

Args named(const char* name, const Args& args) {
    Args out{name};
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

class HyxtoolCalc : public ::testing::Test {
protected:
    hyx::testsupport::TempDir dir{"hyx-calc"};
};

TEST_F(HyxtoolCalc, HelpListsTheCalculators) {
    const auto r = e2e::hyxtool({"calc", "--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* name : {"heat-sorption", "dlp-slope", "aw-in-package", "shelf-life",
                             "wvtr-chamber", "wvtr-needed", "mixing-chi", "mixing-dlp"})
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
}

TEST_F(HyxtoolCalc, PackagingWorkedValues) {
    const auto shelf = calc(named("shelf-life", kShelf));
    ASSERT_EQ(shelf.r.exitCode, 0) << shelf.r.err;
    const auto j = shelf.json();
    EXPECT_NEAR(j["L"].get<double>(), 162.938, 5e-4);
    EXPECT_NEAR(j["L_hours"].get<double>(), 3910.512, 5e-4);
    EXPECT_DOUBLE_EQ(j["L_seconds"].get<double>(), j["L"].get<double>() * 86400);
    EXPECT_NEAR(j["tau"].get<double>(), 148.31, 5e-3);
    EXPECT_EQ(j["s"].get<double>(), 0.2);
    EXPECT_NEAR(j["P"].get<double>(), 0.85188, 5e-6);

    // The testing temperature and humidity default to 37.7 degC and 90 %.
    const auto inPackage = calc(named("aw-in-package", kInPackage)).json();
    EXPECT_NEAR(inPackage["aw"].get<double>(), 0.3824, 5e-5);
    EXPECT_NEAR(inPackage["tau"].get<double>(), 148.31, 5e-3);
    // A permeance instead of a WVTR.
    const auto byP =
        calc(named("aw-in-package", with(kInPackage, {"W", "P=0.85188015333803680"}))).json();
    EXPECT_NEAR(byP["aw"].get<double>(), inPackage["aw"].get<double>(), 1e-12);

    const auto chamber = calc(named("wvtr-chamber", kChamber)).json();
    EXPECT_NEAR(chamber["tau"].get<double>(), 51.04, 5e-3);
    EXPECT_NEAR(chamber["P"].get<double>(), 2.4755, 5e-5);
    EXPECT_NEAR(chamber["W"].get<double>(), 14.529, 5e-4);
    EXPECT_DOUBLE_EQ(chamber["tau_s"].get<double>(), chamber["tau"].get<double>() * 86400);
    const auto needed = calc(named("wvtr-needed", kNeeded)).json();
    EXPECT_NEAR(needed["P"].get<double>(), 0.38028, 5e-6);
    EXPECT_NEAR(needed["W"].get<double>(), 2.2320, 5e-5);

    const auto slope = calc({"dlp-slope", "b1=-4", "b2=0.5", "b3=-0.2", "a_i=0.30", "h=75"}).json();
    EXPECT_NEAR(slope["s"].get<double>(), 0.20091, 5e-6);
    EXPECT_DOUBLE_EQ(slope["alpha"].get<double>(), 100 * slope["s"].get<double>());
    // The same coefficients as a slope source of the shelf life.
    const auto fromCoef =
        calc(named("shelf-life", with(kShelf, {"s", "b1=-4", "b2=0.5", "b3=-0.2"}))).json();
    EXPECT_DOUBLE_EQ(fromCoef["s"].get<double>(), slope["s"].get<double>());

    // Numbers as the fields take them: exponents, signs and a bare point; no comma.
    const auto exp = calc(named("shelf-life", with(kShelf, {"M=1e2", "A=+.05", "T_amb=25."})));
    ASSERT_EQ(exp.r.exitCode, 0) << exp.r.err;
    EXPECT_EQ(exp.json()["L"], j["L"]);
    // Non-negative fields take 0 and fractions: no time in the package leaves the initial aw.
    const auto now = calc(named("aw-in-package", with(kInPackage, {"t=0"})));
    ASSERT_EQ(now.r.exitCode, 0) << now.r.err;
    EXPECT_DOUBLE_EQ(now.json()["aw"].get<double>(), 0.30);
    EXPECT_EQ(calc(named("aw-in-package", with(kInPackage, {"t=2.5"}))).r.exitCode, 0);

    // Text output without --format.
    Args text{"calc", "shelf-life"};
    text.insert(text.end(), kShelf.begin(), kShelf.end());
    const auto t = e2e::hyxtool(text);
    EXPECT_EQ(t.exitCode, 0);
    EXPECT_NE(t.out.find("L_hours: 3910.51"), std::string::npos) << t.out;
}

TEST_F(HyxtoolCalc, SlopeFromAnIsothermFile) {
    const std::string iso = writeIsotherm(dir, "food.isotherm", foodRows(1));
    const auto coef = *hyx::ImportIso(iso).dlpCoefficients();
    const auto fromFile = calc({"dlp-slope", "iso=" + iso, "a_i=0.3", "h=75"});
    ASSERT_EQ(fromFile.r.exitCode, 0) << fromFile.r.err;
    const double s = hyx::dlpSlope(coef[1], coef[2], coef[3], 0.3, 0.75).s;
    EXPECT_DOUBLE_EQ(fromFile.json()["s"].get<double>(), s);
    const auto shelf = calc(named("shelf-life", with(kShelf, {"s", "iso=" + iso}))).json();
    EXPECT_DOUBLE_EQ(shelf["s"].get<double>(), s);
    // Relative paths are taken from the working directory.
    const auto rel = std::filesystem::relative(iso, std::filesystem::current_path()).string();
    EXPECT_EQ(calc({"dlp-slope", "iso=" + rel, "a_i=0.3", "h=75"}).r.exitCode, 0);
}

struct Refusal {
    Args args;
    const char* message;
};

void expectRefusals(const std::vector<Refusal>& cases) {
    for (const auto& c : cases) {
        const auto r = calc(c.args).r;
        std::string call;
        for (const auto& a : c.args) call += a + " ";
        EXPECT_EQ(r.exitCode, 1) << call << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << call << "\n" << r.err;
    }
}

TEST_F(HyxtoolCalc, PackagingRefusals) {
    const std::string noDlp = writeIsotherm(dir, "nodlp.isotherm", {row(0.2, 3), row(0.4, 5)});
    const std::string food = writeIsotherm(dir, "food.isotherm", foodRows(1));
    const char* enter = "Please enter a value!";
    const char* invalid = "Invalid entry!";
    expectRefusals({
        {named("shelf-life", with(kShelf, {"M"})), enter},
        {named("shelf-life", with(kShelf, {"M="})), enter},
        {named("shelf-life", with(kShelf, {"M=12,5"})), invalid},
        {named("shelf-life", with(kShelf, {"M=1e3x"})), invalid},
        {named("shelf-life", with(kShelf, {"M=nan"})), invalid},
        // Check order: T_amb before A, and the slope after everything else.
        {named("shelf-life", with(kShelf, {"T_amb", "A=x"})), enter},
        {named("shelf-life", with(kShelf, {"A=x", "T_amb"})), enter},
        {named("shelf-life", with(kShelf, {"s", "RH_test=x"})), invalid},
        {named("shelf-life", with(kShelf, {"s"})), enter},
        {named("shelf-life", with(kShelf, {"patm=abc"})), invalid},
        {named("shelf-life", with(kShelf, {"h=30"})),
         "Invalid Data: Unable to calculate Shelf Life!"},
        {named("shelf-life", with(kShelf, {"a_c=0.2"})),
         "Negative result. Please check your input values."},
        {named("shelf-life", with(kShelf, {"s", "iso="})), enter},
        {named("shelf-life", with(kShelf, {"s", "iso=food.ISOTHERM"})), "Invalid File Type!"},
        {named("shelf-life", with(kShelf, {"s", "iso=food.txt"})), "Invalid File Type!"},
        {named("shelf-life", with(kShelf, {"s", "iso=" + dir.file("missing.isotherm")})),
         "missing.isotherm"},
        {named("aw-in-package", with(kInPackage, {"M=-1"})), invalid},
        {named("aw-in-package", with(kInPackage, {"T_test="})), enter},
        {named("aw-in-package", with(kInPackage, {"RH_test=-5"})), invalid},
        {named("aw-in-package", with(kInPackage, {"t=-1"})), invalid},
        {named("aw-in-package", with(kInPackage, {"W", "P=-0.5"})), invalid},
        {named("aw-in-package", with(kInPackage, {"W"})), enter},
        {named("aw-in-package", with(kInPackage, {"s", "iso=" + noDlp})),
         ("Isotherm " + noDlp + " has missing or bad DLP data!").c_str()},
        {named("aw-in-package", with(kInPackage, {"s", "iso=" + food, "h=101"})),
         ("Isotherm " + food + " has missing or bad DLP data!").c_str()},
        {named("aw-in-package", with(kInPackage, {"s", "W", "P=0.8", "iso=" + food, "h=101"})),
         "Invalid Humidity of Air"},
        {named("aw-in-package", with(kInPackage, {"s", "W", "P=0.8", "iso=" + food, "a_i=0"})),
         "Invalid Initial Water Activity"},
        {named("dlp-slope", {"b1=-4", "b2=0.5", "b3=-0.2", "a_i=0", "h=75"}),
         "Invalid Initial Water Activity"},
        {named("dlp-slope", {"b1=-4", "b2=0.5", "b3=-0.2", "a_i=0.3", "h=101"}),
         "Invalid Humidity of Air"},
        {named("dlp-slope", {"b1=-4", "b3=-0.2", "a_i=0.3", "h=75"}), enter},
        {named("dlp-slope", {"iso=" + noDlp, "a_i=0.3", "h=75"}), "nodlp.isotherm"},
        {named("wvtr-chamber", with(kChamber, {"a_f=0.30"})),
         "Invalid Data: Unable to calculate WVTR or Permeance!"},
        {named("wvtr-chamber", with(kChamber, {"t=0"})),
         "Invalid Data: Unable to calculate WVTR or Permeance!"},
        {named("wvtr-chamber", with(kChamber, {"a_i=x", "t="})), enter},
        {named("wvtr-needed", with(kNeeded, {"h=30"})),
         "Invalid Data: Unable to calculate WVTR or Permeance!"},
        {named("wvtr-needed", with(kNeeded, {"A"})), enter},
    });
}

TEST_F(HyxtoolCalc, UnreadableIsothermFilesAreRefusedWithTheirPath) {
    const std::pair<const char*, const char*> files[] = {
        {"garbage.isotherm", "not an object stream"},
        {"rows.isotherm", "(dp0\nS'data'\np1\nI5\ns."},  // "data" is not a list of rows
        {"empty.isotherm", ""},
    };
    for (const auto& [name, content] : files) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << content;
        for (const Args& args :
             {Args{"dlp-slope", "iso=" + path, "a_i=0.3", "h=75"},
              Args{"heat-sorption", "iso=" + path, "temps=25", "mc=5"},
              Args{"mixing-chi", "ingredient=a:0.3:1:" + path, "ingredient=b:0.5:1:" + path}}) {
            const auto r = calc(args).r;
            EXPECT_EQ(r.exitCode, 1) << args[0] << " " << name;
            EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
        }
    }
}

TEST_F(HyxtoolCalc, UsageErrorsExitTwo) {
    const std::string food = writeIsotherm(dir, "food.isotherm", foodRows(1));
    const std::vector<Args> cases{
        {"calc"},
        {"calc", "no-such-calculator"},
        {"calc", "shelf-life", "mass=100"},
        {"calc", "shelf-life", "M=100", "M=100"},
        {"calc", "shelf-life", "M"},
        {"calc", "shelf-life", "=5"},
        {"calc", "shelf-life", "m=100"},  // keys are case-sensitive
        {"calc", "shelf-life", "M=1", "--format", "xml"},
        {"calc", "shelf-life", "s=0.2", "b1=1"},
        {"calc", "shelf-life", "s=0.2", "iso=" + food},
        {"calc", "dlp-slope", "b2=1", "iso=" + food},
        {"calc", "aw-in-package", "W=5", "P=0.8"},
        {"calc", "heat-sorption", "pair=25:0.5", "iso=" + food},
        {"calc", "heat-sorption", "pair=25"},
        {"calc", "heat-sorption", "pair=25:0.5:1"},
        {"calc", "heat-sorption", "iso=" + food, "temps=25", "mc=5", "dir=2"},
        {"calc", "heat-sorption", "temps=25", "temps=30"},
        {"calc", "mixing-chi", "ingredient=a:0.3:100"},
        {"calc", "mixing-dlp", "ingredient=a"},
    };
    for (const auto& c : cases) {
        const auto r = e2e::hyxtool(c);
        std::string call;
        for (const auto& a : c) call += a + " ";
        EXPECT_EQ(r.exitCode, 2) << call << "\n" << r.err;
    }
}

TEST_F(HyxtoolCalc, HeatSorption) {
    const auto data =
        calc({"heat-sorption", "pair=25:0.5", "pair=35:0.55", "pair=45:0.6", "predict=30"});
    ASSERT_EQ(data.r.exitCode, 0) << data.r.err;
    const auto j = data.json();
    EXPECT_EQ(j["points"], nlohmann::json::parse("[[0.5,25.0],[0.55,35.0],[0.6,45.0]]"));
    EXPECT_LT(j["slope"].get<double>(), 0);
    EXPECT_DOUBLE_EQ(j["h"].get<double>(), j["h_over_r"].get<double>() * 8.314);
    const double hr = j["h_over_r"].get<double>();
    EXPECT_DOUBLE_EQ(j["aw_pred"].get<double>(), 0.55 * std::exp(-hr * (1.0 / 308 - 1.0 / 303)));
    // Pairs are taken as the window lists them, with four decimals.
    const auto listed =
        calc({"heat-sorption", "pair=25.123456:0.512345", "pair=35:0.55", "pair=45:0.6"});
    ASSERT_EQ(listed.r.exitCode, 0) << listed.r.err;
    EXPECT_EQ(listed.json()["points"][0], nlohmann::json::parse("[0.5123,25.1235]"));
    // Data that give no line are written as null in data mode.
    const auto flat = calc({"heat-sorption", "pair=25:0.5", "pair=25:0.55", "pair=25:0.6"});
    ASSERT_EQ(flat.r.exitCode, 0) << flat.r.err;
    EXPECT_TRUE(flat.json()["slope"].is_null());

    // Files at 25 and 35 degC, one near each temperature.
    Value::List warm = foodRows(0.9, 35.4);
    const std::string a = writeIsotherm(dir, "t25.isotherm", foodRows(1, 25));
    const std::string b = writeIsotherm(dir, "t35.isotherm", warm);
    const auto files = calc({"heat-sorption", "iso=" + a, "iso=" + b, "temps=25,35", "mc=6"});
    ASSERT_EQ(files.r.exitCode, 0) << files.r.err;
    // Closest to 6 %db: 6.02 at aw 0.43 in the first file; in the second 0.9 * 6.02 = 5.418,
    // not 0.9 * 7.40 = 6.66.
    EXPECT_EQ(files.json()["points"], nlohmann::json::parse("[[0.43,25.0],[0.43,35.0]]"));

    const char* enter = "Please enter a value!";
    expectRefusals({
        {{"heat-sorption", "pair=25:0.5", "pair=35:0.55"}, "Please enter at least 3 entries!"},
        {{"heat-sorption", "pair=25:0.5", "pair=35:x", "pair=45:0.6"}, "Invalid entry!"},
        {{"heat-sorption", "pair=:0.5", "pair=35:0.55"}, enter},
        {{"heat-sorption", "pair=25:0.5", "pair=35:0.55", "pair=45:0.6", "predict=x"},
         "Invalid entry!"},
        {{"heat-sorption", "temps=25", "mc=5"}, "Please enter a file!"},
        {{"heat-sorption", "iso=x.ISOTHERM", "temps=25", "mc=5"}, "Invalid File Type!"},
        {{"heat-sorption", "iso=" + a, "mc=5"}, "Please enter temperatures for file analysis!"},
        {{"heat-sorption", "iso=" + a, "temps=25,x", "mc=5"}, "Invalid entry!"},
        {{"heat-sorption", "iso=" + a, "temps=25"}, enter},
        {{"heat-sorption", "iso=" + a, "temps=60", "mc=5"},
         "No data exists that is near the given values."},
        {{"heat-sorption", "iso=" + a, "temps=25", "mc=5"},
         "Invalid Data: Not enough data to find linear regression!"},
        {{"heat-sorption", "iso=" + a, "temps=25,35", "mc=5", "dir=0"},
         "No data exists that is near the given values."},
    });
}

TEST_F(HyxtoolCalc, Mixing) {
    const std::string dry = writeIsotherm(dir, "dry.isotherm", foodRows(1));
    const std::string wet = writeIsotherm(dir, "we:t.isotherm", foodRows(1.6));  // colon in PATH
    const std::string high = writeIsotherm(
        dir, "high.isotherm", {row(0.8, 10), row(0.85, 12), row(0.9, 15), row(0.95, 20)});
    const std::string few = writeIsotherm(dir, "few.isotherm", {row(0.2, 3), row(0.5, 6)});
    const Args two{"ingredient=flour:0.25:100:" + dry, "ingredient=raisin:0.70:40:" + wet};

    const auto chi = calc(named("mixing-chi", two));
    ASSERT_EQ(chi.r.exitCode, 0) << chi.r.err;
    const auto c = chi.json();
    const double aw = c["aw"].get<double>();
    EXPECT_GT(aw, 0.25);
    EXPECT_LT(aw, 0.70);
    EXPECT_DOUBLE_EQ(aw, std::exp(-std::exp(-c["X"].get<double>())));
    ASSERT_EQ(c["final_mc"].size(), 2u);
    ASSERT_EQ(c["fractions"].size(), 2u);
    // The moisture balance holds: sum f_i final_i = M.
    double balance = 0;
    for (int i = 0; i < 2; ++i) {
        balance += c["fractions"][i].get<double>() * c["final_mc"][i].get<double>();
        const double im = c["initial_mc"][i].get<double>();
        EXPECT_DOUBLE_EQ(im, std::round(im * 1000) / 1000);  // three decimals, as listed
    }
    EXPECT_NEAR(balance, c["M"].get<double>(), 1e-9);

    const auto dlp = calc(named("mixing-dlp", two));
    ASSERT_EQ(dlp.r.exitCode, 0) << dlp.r.err;
    const auto d = dlp.json();
    EXPECT_GT(d["aw"].get<double>(), 0.25);
    EXPECT_LT(d["aw"].get<double>(), 0.70);
    EXPECT_EQ(d["B"].size(), 4u);

    const char* enter = "Please enter a value!";
    for (const char* name : {"mixing-chi", "mixing-dlp"}) {
        SCOPED_TRACE(name);
        expectRefusals({
            {{name}, "Please enter data to calculate"},
            {{name, two[0]}, "There must be at least 2 entries!"},
            {{name, two[0], "ingredient=flour:0.5:10:" + wet}, "Ingredient already exists!"},
            {{name, "ingredient=:x:y:z.txt", two[1]}, enter},
            {{name, "ingredient=a:x:y:z.txt", two[1]}, "Invalid File Type!"},
            {{name, "ingredient=a:x::" + dry, two[1]}, "Invalid entry!"},
            {{name, "ingredient=a:0.3::" + dry, two[1]}, enter},
            // Entries are judged in order before the count.
            {{name, "ingredient=a:0.3:1e:" + dry}, "Invalid entry!"},
            {{name, two[0], "ingredient=b:0.5:10:" + dir.file("missing.isotherm")},
             "missing.isotherm"},
        });
    }
    expectRefusals({
        {{"mixing-chi", two[0], "ingredient=h:0.40:10:" + high},
         "Invalid Data: No data found in water activity range!"},
        {{"mixing-dlp", two[0], "ingredient=f:0.4:10:" + few},
         ("Isotherm " + few + " has missing or bad DLP data!").c_str()},
    });
}

}  // namespace

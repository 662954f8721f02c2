// hyxtool calc for the prediction, glass-transition, chemical-stability and surface-area
// calculators: results, each refusal's exit status and message, and the order of the checks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim_process.h"
#include "tools/isotherm_file.h"

namespace {

using Json = nlohmann::json;

Json calcJson(std::vector<std::string> args) {
    args.insert(args.begin(), "calc");
    args.push_back("--format");
    args.push_back("json");
    const auto r = e2e::hyxtool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (r.exitCode != 0) return Json::object();
    return Json::parse(r.out);
}

// A refusal: exit status 1 and the message on standard error, or a usage error (status 2).
struct Refusal {
    std::vector<std::string> args;
    int exitCode;
    std::string message;  // for status 1
};

void expectRefusals(const std::vector<Refusal>& cases) {
    for (const auto& c : cases) {
        std::vector<std::string> args{"calc"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        const auto r = e2e::hyxtool(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << shown << "\n" << r.out << r.err;
        if (c.exitCode == 1) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n" << r.err;
        }
        EXPECT_TRUE(c.exitCode != 1 || r.out.empty()) << shown;
    }
}

// A typed-in isotherm: DDI unless told otherwise, moisture from the function of aw.
std::string writeIsotherm(const e2e::ScratchDir& dir, const std::string& name,
                          const std::vector<double>& aw, const std::function<double(double)>& wc,
                          bool ddi = true, std::vector<double> bet = {}) {
    std::vector<double> m;
    for (double a : aw) m.push_back(wc(a));
    hyx::IsothermFileData d;
    d.data = hyx::ImportManualData(aw, m, 25.0, ddi, true, {}, {});
    if (!bet.empty()) d.betCoef = hyx::coefficientsValue(bet);
    const std::string path = dir.file(name);
    hyx::CreateIsoFileNoAdd(path, d);
    return path;
}

std::vector<double> evenAw(std::size_t n) {
    std::vector<double> aw;
    for (std::size_t i = 0; i < n; ++i)
        aw.push_back(0.05 + 0.9 * static_cast<double>(i) / static_cast<double>(n));
    return aw;
}

double gab(double aw) {
    return 0.8 * 12 * 5.5 * aw / ((1 - 0.8 * aw) * (1 - 0.8 * aw + 9.6 * aw));
}

double chi(double aw) {
    return static_cast<float>(-std::log(-std::log(aw)));
}

}  // namespace

TEST(HyxtoolCalcFormulation, GroverAndNorrishPredictions) {
    auto g = calcJson({"grover", "humectant=Sucrose", "solid=10", "water=10"});
    EXPECT_DOUBLE_EQ(g["E0"].get<double>(), 1.0);
    EXPECT_NEAR(g["aw"].get<double>(), 0.9445, 1e-12);
    // 1 lbs of water is 453.6 g; the default humectant is Acids (Ei 2.5).
    g = calcJson({"grover", "water_unit=lbs", "solid=453.6", "water=1"});
    EXPECT_DOUBLE_EQ(g["E0"].get<double>(), 2.5);
    g = calcJson({"grover", "solid_unit=lbs", "solid=1", "water=907.2", "humectant=Sucrose"});
    EXPECT_DOUBLE_EQ(g["E0"].get<double>(), 0.5);
    EXPECT_TRUE(calcJson({"grover", "solid=1", "water=0"})["aw"].is_null());

    auto n = calcJson({"norrish", "humectant=Sucrose", "solid=342.2992", "water=1000"});
    EXPECT_NEAR(n["Xw"].get<double>(), 0.98230, 5e-6);
    EXPECT_NEAR(n["Xs"].get<double>(), 0.01770, 5e-6);
    EXPECT_NEAR(n["aw"].get<double>(), 0.98031, 5e-6);
    n = calcJson({"norrish", "humectant=a-Aminobutyric Acid", "solid=0", "water=5"});
    EXPECT_DOUBLE_EQ(n["aw"].get<double>(), 1.0);
    const auto alanine = calcJson({"norrish", "solid=89.0938", "water=1000"});
    const auto named = calcJson({"norrish", "humectant=Alanine", "solid=89.0938", "water=1000"});
    EXPECT_EQ(alanine, named);

    expectRefusals({
        {{"grover", "water=10"}, 1, "Please enter a value!"},
        {{"grover", "solid=", "water=10"}, 1, "Please enter a value!"},
        {{"grover", "solid=12,5", "water=10"}, 1, "Invalid entry!"},
        {{"grover", "solid=abc", "water=x"}, 1, "Invalid entry!"},
        {{"grover", "solid=1e3"}, 1, "Please enter a value!"},  // solid taken, water missing
        {{"norrish", "solid=5", "water=ten"}, 1, "Invalid entry!"},
        {{"grover", "humectant=Salt", "solid=1", "water=1"}, 2, ""},
        {{"grover", "humectant=sucrose", "solid=1", "water=1"}, 2, ""},
        {{"norrish", "humectant=Invert Sugar", "solid=1", "water=1"}, 2, ""},
        {{"grover", "solid_unit=kg", "solid=1", "water=1"}, 2, ""},
        {{"grover", "solid=1", "water=1", "solid=2"}, 2, ""},
        {{"grover", "solid=1", "water=1", "Water=2"}, 2, ""},
    });
}

TEST(HyxtoolCalcFormulation, HumectantToAdd) {
    auto g = calcJson({"grover-solute", "humectant=Sucrose", "water_unit=g", "water=1000",
                       "aw_cur=0.95", "aw_des=0.90"});
    EXPECT_NEAR(g["a"].get<double>(), 0.9474, 5e-5);
    EXPECT_NEAR(g["E0"].get<double>(), 0.918, 5e-4);
    EXPECT_NEAR(g["g"].get<double>(), 1000 * g["E0"].get<double>(), 1e-9);
    EXPECT_NEAR(g["kg"].get<double>(), g["g"].get<double>() / 1000, 1e-12);
    EXPECT_NEAR(g["lbs"].get<double>(), 2.20462262185 * g["kg"].get<double>(), 1e-12);
    EXPECT_NEAR(g["molal"].get<double>(), g["g"].get<double>() / g["E0"].get<double>(), 1e-9);
    // Water in pounds by default (453.592 g); the default humectant is Acids.
    g = calcJson({"grover-solute", "water=1", "aw_cur=0.95", "aw_des=0.90"});
    EXPECT_NEAR(g["g"].get<double>(), 453.592 * g["E0"].get<double>() / 2.5, 1e-9);
    // Raising the aw: nothing to add.
    g = calcJson({"grover-solute", "water=1", "aw_cur=0.8", "aw_des=0.9"});
    for (const char* k : {"g", "kg", "lbs", "molal"}) EXPECT_EQ(g[k].get<double>(), 0.0) << k;

    const auto n =
        calcJson({"norrish-solute", "humectant=Sucrose", "water=1", "aw_cur=0.98", "aw_des=0.95"});
    EXPECT_NEAR(n["a"].get<double>(), 0.95 / 0.98, 1e-15);
    EXPECT_NEAR(n["g"].get<double>(), 236.9645468083, 1e-6);
    EXPECT_NEAR(n["molal"].get<double>(), 1.52620105589, 1e-8);
    EXPECT_FALSE(n.contains("E0") && !n["E0"].is_null());
    EXPECT_NO_THROW(calcJson({"norrish-solute", "water_unit=g", "water=453.6", "aw_cur=0.98",
                              "aw_des=0.95"})["g"]
                        .get<double>());

    expectRefusals({
        {{"grover-solute", "water=1", "aw_cur=1.0", "aw_des=0.4"},
         1,
         "Invalid input: Unable to calculate"},
        {{"grover-solute", "humectant=Fat", "water=1", "aw_cur=0.95", "aw_des=0.9"},
         1,
         "Invalid input: Unable to calculate"},
        {{"grover-solute", "aw_cur=x", "aw_des=0.9"}, 1, "Please enter a value!"},  // water first
        {{"grover-solute", "water=1", "aw_cur=x", "aw_des="}, 1, "Invalid entry!"},
        {{"grover-solute", "water=1", "aw_cur=0.9"}, 1, "Please enter a value!"},
        {{"grover-solute", "water_unit=kg", "water=1", "aw_cur=0.9", "aw_des=0.8"}, 2, ""},
        {{"norrish-solute", "water=1", "aw_cur=0.55", "aw_des=0.5"},
         1,
         "Water activity is lower than 0.6, unable to accurately calculate Humectant to add."},
        {{"norrish-solute", "water=1", "aw_cur=0.9", "aw_des=0.5"},
         1,
         "Water activity is lower than 0.6, unable to accurately calculate Humectant to add."},
        {{"norrish-solute", "humectant=Sucrose", "water=1", "aw_cur=0.9", "aw_des=0.99"},
         1,
         "Negative result. Please check your data values."},
        {{"norrish-solute", "humectant=Acids", "water=1", "aw_cur=0.9", "aw_des=0.8"}, 2, ""},
    });
}

TEST(HyxtoolCalcFormulation, Recipes) {
    // Every row carries the recipe's water: the total is 100 g, not 200 g.
    auto r = calcJson(
        {"grover-recipe", "ingredient=Sucrose:50:100", "ingredient=Sodium Chloride:2.5:100"});
    ASSERT_EQ(r["rows"].size(), 2u);
    EXPECT_EQ(r["rows"][1]["ingredient"], "Sodium Chloride");
    EXPECT_DOUBLE_EQ(r["rows"][0]["ws"].get<double>(), 2.0);
    EXPECT_DOUBLE_EQ(r["rows"][1]["Ei"].get<double>(), 9.0);
    EXPECT_DOUBLE_EQ(r["rows"][1]["E0"].get<double>(), 0.225);
    EXPECT_DOUBLE_EQ(r["water"].get<double>(), 100.0);
    EXPECT_DOUBLE_EQ(r["solid"].get<double>(), 52.5);
    EXPECT_DOUBLE_EQ(r["E0"].get<double>(), 0.725);
    EXPECT_NEAR(r["aw"].get<double>(), 1.04 - 0.0725 + 0.0045 * 0.725 * 0.725, 1e-15);
    // Pounds are divided by 0.0022046; the totals take each row with three decimals.
    r = calcJson({"grover-recipe", "ingredient=Acids:0.1:1:lbs:lbs"});
    EXPECT_DOUBLE_EQ(r["rows"][0]["solid"].get<double>(), 0.1 / 0.0022046);
    EXPECT_DOUBLE_EQ(r["solid"].get<double>(), 45.360);
    EXPECT_DOUBLE_EQ(r["water"].get<double>(), 453.597);

    EXPECT_NEAR(calcJson({"ross", "aw=0.9,0.8"})["aw"].get<double>(), 0.72, 1e-15);
    EXPECT_DOUBLE_EQ(calcJson({"ross", "aw=0.9004,0.7996,1"})["aw"].get<double>(), 0.9 * 0.8);

    expectRefusals({
        {{"grover-recipe"}, 1, "Please enter data to calculate"},
        {{"grover-recipe", "ingredient=Sucrose:x:100"}, 1, "Invalid entry!"},
        {{"grover-recipe", "ingredient=Sucrose:10:100", "ingredient=Fat::100"},
         1,
         "Please enter a value!"},
        {{"grover-recipe", "ingredient=Sucrose:10"}, 2, ""},
        {{"grover-recipe", "ingredient=Sucrose:10:100:lbs"}, 2, ""},
        {{"grover-recipe", "ingredient=Sucrose:10:100:kg:g"}, 2, ""},
        {{"grover-recipe", "ingredient=Honey:10:100"}, 2, ""},
        {{"ross"}, 1, "Please enter data to calculate"},
        {{"ross", "aw="}, 1, "Please enter data to calculate"},
        {{"ross", "aw=0.9,x"}, 1, "Invalid entry!"},
        {{"ross", "aw=0.9,,0.8"}, 1, "Please enter a value!"},
        {{"ross", "aw=0.9", "aw=0.8"}, 2, ""},
    });
}

TEST(HyxtoolCalcFormulation, GlassTransition) {
    e2e::ScratchDir dir;
    const auto aw21 = evenAw(21);
    const std::string ok = writeIsotherm(dir, "ddi21.isotherm", aw21, gab);
    const auto j = calcJson({"glass-transition", "iso=" + ok});
    EXPECT_EQ(j["d1"].size(), 11u);
    ASSERT_EQ(j["d2"].size(), 1u);
    ASSERT_EQ(j["aw"].size(), 1u);
    EXPECT_DOUBLE_EQ(j["aw"][0].get<double>(), aw21[10]);

    // Moisture rising linearly with the row number: constant slope, no curvature.
    const std::string linear = writeIsotherm(dir, "linear.isotherm", evenAw(30),
                                             [](double aw) { return 2.0 + 20.0 * aw; });
    const auto lin = calcJson({"glass-transition", "iso=" + linear});
    ASSERT_EQ(lin["d2"].size(), 10u);
    for (const auto& v : lin["d2"]) EXPECT_NEAR(v.get<double>(), 0.0, 1e-5);
    for (const auto& v : lin["d1"]) EXPECT_NEAR(v.get<double>(), 20.0 * 0.9 / 30, 1e-5);

    const std::string dvs = writeIsotherm(dir, "dvs.isotherm", evenAw(30), gab, false);
    expectRefusals({
        {{"glass-transition", "iso=" + writeIsotherm(dir, "ddi20.isotherm", evenAw(20), gab)},
         1,
         "Invalid Data: Not enough data points in isotherm file to complete calculations!"},
        {{"glass-transition", "iso=" + writeIsotherm(dir, "ddi5.isotherm", evenAw(5), gab)},
         1,
         "Invalid Data: Not enough data points in isotherm file to complete calculations!"},
        {{"glass-transition", "iso=" + dvs}, 1, "Invalid file: Must contain DDI data!"},
        {{"glass-transition"}, 1, "Please enter a value!"},
        {{"glass-transition", "iso="}, 1, "Please enter a value!"},
        {{"glass-transition", "iso=" + dir.file("ddi21.ISOTHERM")}, 1, "Invalid File Type!"},
        {{"glass-transition", "iso=" + dir.file("missing.isotherm")}, 1, "missing.isotherm"},
        {{"glass-transition", "iso=" + ok, "iso=" + ok}, 2, ""},
    });
}

TEST(HyxtoolCalcFormulation, ChemicalStability) {
    // Half-lives of 40, 20, 10 and 20 days: Q10 = Qa = 2. Amounts halve as 100 * 0.5^(t/hl).
    auto cond = [](const char* aw, const char* t, double hl) {
        std::string times, amounts;
        for (int i = 0; i < 5; ++i) {
            times += (i ? "," : "") + std::to_string(5 * i);
            char buf[40];
            std::snprintf(buf, sizeof buf, "%s%.17g", i ? "," : "",
                          100 * std::pow(0.5, 5 * i / hl));
            amounts += buf;
        }
        return "cond=" + std::string(aw) + ":" + t + ":" + times + ":" + amounts;
    };
    const std::vector<std::string> conds{cond("0.4", "20", 40), cond("0.4", "30", 20),
                                         cond("0.5", "30", 10), cond("0.5", "20", 20)};
    std::vector<std::string> args{"chem-stability"};
    args.insert(args.end(), conds.begin(), conds.end());
    auto first = args;
    first.insert(first.end(), {"T=10", "aw=0.3", "left=50"});
    const auto j = calcJson(first);
    EXPECT_NEAR(j["Q10"].get<double>(), 2.0, 1e-9);
    EXPECT_NEAR(j["Qa"].get<double>(), 2.0, 1e-9);
    EXPECT_NEAR(j["L"].get<double>(), 160.0, 1e-7);  // the first condition is the reference
    ASSERT_EQ(j["conditions"].size(), 4u);
    EXPECT_DOUBLE_EQ(j["conditions"][2]["aw"].get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(j["conditions"][2]["T"].get<double>(), 30);
    EXPECT_NEAR(j["conditions"][2]["half_life"].get<double>(), 10.0, 1e-9);
    EXPECT_NEAR(j["conditions"][2]["slope"].get<double>(), -std::log(2.0) / 10, 1e-12);
    EXPECT_NEAR(j["conditions"][2]["r2"].get<double>(), 1.0, 1e-12);

    auto zero = first;
    zero.push_back("order=zero");
    const auto z = calcJson(zero);
    EXPECT_EQ(z["L"], j["L"]);
    EXPECT_EQ(z["Q10"], j["Q10"]);
    EXPECT_LT(z["conditions"][2]["slope"].get<double>(), -1.0);
    EXPECT_EQ(z["conditions"][2]["half_life"], j["conditions"][2]["half_life"]);

    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> a{"chem-stability"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    const std::string rest[] = {"T=25", "aw=0.5", "left=80"};
    expectRefusals({
        {with({"cond=0.4:20:1,2,3:9,8", rest[0], rest[1], rest[2]}), 1,
         "Time/Amount data lengths do not match!"},
        {with({"cond=0.4:20:1,2,1:9,8,7", rest[0], rest[1], rest[2]}), 1, "Duplicate time entry!"},
        {with({conds[0], "cond=0.40001:20.00004:1,2:9,8", rest[0], rest[1], rest[2]}), 1,
         "Aw/Temperature entry already exists!"},
        {with({"cond=0.4:20::", rest[0], rest[1], rest[2]}), 1, "Missing Time/Amount data!"},
        {with({conds[0], conds[1], rest[0], rest[1], rest[2]}), 1,
         "Invalid Data: There must be at least two water activity entries to complete "
         "calculations!"},
        {with({conds[0], conds[1], conds[2], rest[0], rest[1], rest[2]}), 1,
         "Invalid Data: There must be at least two temperature entries for each aw to complete "
         "calculations!"},
        // Conditions are judged before the other keys, and T before aw before left.
        {with({"cond=0.4:20:1,1:9,8"}), 1, "Duplicate time entry!"},
        {with({conds[0], conds[1], conds[2], conds[3], "aw=x"}), 1, "Please enter a value!"},
        {with({conds[0], conds[1], conds[2], conds[3], "T=1", "aw=x"}), 1, "Invalid entry!"},
        {with({conds[0], conds[1], "T=1", "aw=0.5", "left=x"}), 1, "Invalid entry!"},
        {with({"cond=0.4:20:1,x:9,8", rest[0], rest[1], rest[2]}), 1, "Invalid entry!"},
        {with({"cond=:20:1,2:9,8", rest[0], rest[1], rest[2]}), 1, "Please enter a value!"},
        {with({conds[0], "order=second", rest[0], rest[1], rest[2]}), 2, ""},
        {with({"cond=0.4:20:1,2", rest[0], rest[1], rest[2]}), 2, ""},
        {with({conds[0], conds[1], conds[2], conds[3], "T=1", "T=2", "aw=0.5", "left=5"}), 2, ""},
    });
}

TEST(HyxtoolCalcFormulation, SurfaceArea) {
    e2e::ScratchDir dir;
    const std::vector<double> aw{0.11, 0.23, 0.33, 0.43, 0.53, 0.64, 0.75, 0.85};
    const std::string path = writeIsotherm(
        dir, "chi.isotherm", aw, [](double a) { return 4.0 + chi(a); }, true, {14.2, 5.37});
    const auto c = calcJson({"surface-area", "iso=" + path});
    EXPECT_NEAR(c["slope"].get<double>(), 1.0, 1e-12);
    EXPECT_NEAR(c["area"].get<double>(), 64.952, 1e-9);
    EXPECT_EQ(calcJson({"surface-area", "method=chi", "iso=" + path}), c);
    const auto b = calcJson({"surface-area", "method=bet", "iso=" + path});
    EXPECT_DOUBLE_EQ(b["area"].get<double>(), 0.0537);
    EXPECT_FALSE(b.contains("slope"));

    const std::string noBet = writeIsotherm(dir, "nobet.isotherm", aw, gab);
    expectRefusals({
        {{"surface-area", "method=bet", "iso=" + noBet}, 1, ""},
        {{"surface-area"}, 1, "Please enter a value!"},
        {{"surface-area", "iso=" + dir.file("chi.txt")}, 1, "Invalid File Type!"},
        {{"surface-area", "method=langmuir", "iso=" + path}, 2, ""},
    });
}

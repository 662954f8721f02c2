// The tool forms without a window: the tool table, and the packaging forms judged, computed,
// rewritten and logged as their windows and `hyxtool calc` show them; the list calculators
// (mixing, chemical stability, recipes) with their add dialogs judged the same way.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/mixing_form.h"
#include "app/packaging_forms.h"
#include "app/prediction_forms.h"
#include "app/recipe_forms.h"
#include "app/stability_form.h"
#include "app/tool_table.h"
#include "temp_dir.h"
#include "tools/isotherm_file.h"
#include "tools/mixing.h"

using namespace hyx::app;

namespace {

// A file that cannot be opened comes back as an empty string, so a log that was not written shows
// up as a failed text search in the caller and not as a crash here.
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
    // Three layers, the later one winning: the form's own defaults, then the worked product, then
    // the caller's extra. The same thirteen values go in whatever the form, so a test needs to
    // name only what it changes, and a refusal in a test can come only from that change.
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
        // insert() reports false in second when the value is held already, so the first repeated
        // key, id or command fails here with the key of the entry that repeats it.
        EXPECT_TRUE(keys.insert(t.key).second) << t.key;
        EXPECT_TRUE(ids.insert(t.id).second) << t.key;
        EXPECT_TRUE(commands.insert(t.command).second) << t.key;
        EXPECT_FALSE(t.title.empty()) << t.key;
        // Titles are compared and shown as finished text, so no format placeholder may be left in
        // one.
        EXPECT_EQ(t.title.find("%s"), std::string::npos) << t.title;
        // This compares addresses, not contents: the lookup must return the table's own entry. The
        // loop variable has to stay a reference, since a copy would have another address and fail
        // for every tool.
        EXPECT_EQ(toolByKey(t.key), &t);
        // An entry may come without a form, and calling its empty factory would throw. Where there
        // is one, the form it makes must offer at least one field.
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
    // The message after an assertion is evaluated only when the assertion fails, so out.failure is
    // read only when it holds something. The same pattern is used throughout these tests.
    ASSERT_TRUE(out.ok()) << out.failure->message;
    // data carries the unrounded number and values the text for the field, so the two are checked
    // apart. The tolerance is half a unit of the fourth decimal, the last one shown.
    EXPECT_NEAR(out.data["aw"].get<double>(), 0.3824, 5e-5);
    EXPECT_EQ(out.values["aw"], "0.3824");
    EXPECT_EQ(out.values["M"], "100.00000000");  // eight decimals
    EXPECT_EQ(out.values["T_amb"], "25.00");     // two
    EXPECT_EQ(out.values["W"], "5.0000");        // four
    EXPECT_EQ(out.values["s"], "0.2000");        // the slope typed in, four
    EXPECT_EQ(out.values["P"], "");              // the permeance row was not chosen
    const std::string text = readFile(log.path());
    // The log keeps the entry as typed: "WVTR: 5" ends at the line break, while the field itself
    // has been rewritten to 5.0000.
    EXPECT_NE(text.find("Saving data...\nUse WVTR: True\nUse File Data: False\nWVTR: 5\n"),
              std::string::npos);
    EXPECT_NE(text.find("Result Aw: \n"), std::string::npos);  // the result before this one
    EXPECT_NE(text.find("Aw: 0.3824\n"), std::string::npos);

    const ShelfLifeForm shelf;
    out = shelf.calculate(product(shelf, {{"a_c", "0.60"}, {"unit", "Hours"}}), nullptr);
    ASSERT_TRUE(out.ok());
    // data["L"] stays in days although Hours is chosen; only the shown text is converted. The
    // figure agrees with the 0.3824 above: ln((0.75 - 0.30) / (0.75 - 0.60)) = ln 3, so 162.94
    // days means a time constant of about 148.3 days, and 0.75 - 0.45 * exp(-30 / 148.3) = 0.3824.
    EXPECT_NEAR(out.data["L"].get<double>(), 162.94, 5e-3);
    EXPECT_EQ(out.values["L"], ShelfLifeForm::shown(out.data["L"].get<double>(), "Hours"));
    // 1.5 days of 86400 seconds each make 129600, with four decimals.
    EXPECT_EQ(ShelfLifeForm::shown(1.5, "Seconds"), "129600.0000");

    // The slope from DLP coefficients: typed ones stay as typed in the chamber window.
    const PackageConductForm chamber;
    // With the coefficients chosen as the source, the slope field is neither checked nor
    // rewritten, so the "x" in it does no harm. The slope really used has to be read from
    // data["s"], while the coefficients that were used are rewritten to four decimals.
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
        // A reference to the base class, so that one table can hold different forms and still
        // reach each one's own calculate(). The forms are declared before the table and outlive
        // it.
        const PackagingForm& form;
        FormValues change;
        std::string field, message;
    };
    const std::string enter = "Please enter a value!", invalid = "Invalid entry!";
    // Cases with two bad entries pin the order of the checks, as T_amb before A. The file type
    // test minds upper and lower case. The shelf life refusals follow from ln((h - a_i) / (h -
    // a_c)): with h at 30 % the air is no damper than the initial 0.30, so 0.60 is never reached;
    // with a_c at 0.2 the ratio is 0.45 / 0.55, whose logarithm is negative. An initial water
    // activity of 0 has no logarithm, which the DLP polynomial needs.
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
        // This must be an ASSERT: the lines below read through out.failure, which is empty when
        // the calculation succeeds. It also ends the whole test, so later cases do not run after
        // such a miss.
        ASSERT_TRUE(out.failure) << c.message;
        EXPECT_EQ(out.failure->field, c.field) << c.message;
        EXPECT_EQ(out.failure->message, c.message);
        // A refused packaging form hands out no numbers at all, unlike the prediction form further
        // down, which keeps those it could not show.
        EXPECT_TRUE(out.data.empty());
    }
    // A file that cannot be read: the window names it as bad DLP data, the reason says why.
    const FormOutcome out = shelf.calculate(product(shelf, {{"a_c", "0.6"},
                                                            {"source", slope_source::kFile},
                                                            {"iso", "/nowhere/food.isotherm"}}),
                                            nullptr);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.failure->message, "Isotherm /nowhere/food.isotherm has missing or bad DLP data!");
    // rfind with position 0 can match only at the start, so this is a prefix test. What follows
    // the colon is left open.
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
    // Equal weights of sucrose and water give E0 = 1, and 1.04 - 0.1 + 0.0045 = 0.9445, shown with
    // three decimals.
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
    // Still "1" and not "1.0000": the refusal came before the rewriting. The Grover case below
    // expects the rewritten form, which tells the two orders apart.
    EXPECT_EQ(out.values["water"], "1");
    EXPECT_TRUE(out.data.empty());
    const AddedSoluteForm groverAmount(PredictionMethod::Grover);
    v = groverAmount.defaults();
    v["water"] = "1";
    v["aw_cur"] = "1.0";
    // Grover's curve 1.04 - 0.1 E + 0.0045 E^2 has its lowest point near 0.484, at E = 11.1. A
    // wanted 0.4 lies below it, so the quadratic has no real solution and no amount can be given.
    v["aw_des"] = "0.4";
    out = groverAmount.calculate(v, nullptr);
    ASSERT_TRUE(out.failure);
    EXPECT_EQ(out.values["water"], "1.0000");
    v["aw_cur"] = "0.95";
    v["aw_des"] = "0.90";
    v["unit"] = "kg";
    out = groverAmount.calculate(v, nullptr);
    ASSERT_TRUE(out.ok());
    // The data does not depend on the chosen unit: shown() turns it into the unit and number of
    // decimals asked for, and the next line checks that grams are the plain data["g"].
    EXPECT_EQ(out.values["amount"], AddedSoluteForm::shown(out.data, "kg", 4));
    EXPECT_EQ(AddedSoluteForm::shown(out.data, "g", 3), fixed(out.data["g"].get<double>(), 3));
}

namespace {

// An isotherm whose moisture is a straight line in chi: m0 at aw0, rising by slope per unit
// chi, with DLP coefficients of the same line.
std::string chiIsotherm(const hyx::testsupport::TempDir& dir, const std::string& name, double aw0,
                        double m0, double slope) {
    const std::vector<double> aws{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    const double chi0 = hyx::chiOf(aw0);
    std::vector<double> mc;
    // Each moisture is set from the distance in chi to the anchor point, so the curve passes
    // exactly through m0 at aw0. For the flour, 5 at aw 0.3, which is the initial moisture the
    // dialog must find.
    for (double a : aws) mc.push_back(m0 + slope * (hyx::chiOf(a) - chi0));
    hyx::IsothermFileData d;
    d.data = hyx::ImportManualData(aws, mc, 25.0, true, true, {}, {});
    // The slope changes sign because the DLP polynomial runs in ln(-ln aw), which falls as aw
    // rises, while chiOf rises with it. The square and cubic terms are zero, so both descriptions
    // give the same line and the two mixing methods can be held to one answer.
    d.dlpCoef = hyx::coefficientsValue({m0 - slope * chi0, -slope, 0, 0});
    const std::string path = dir.file(name);
    hyx::CreateIsoFileNoAdd(path, d);
    return path;
}

}  // namespace

TEST(MixingForm, IngredientsJudgedInTheDialogsOrderThenTheListCalculated) {
    hyx::testsupport::TempDir dir;
    const std::string flour = chiIsotherm(dir, "flour.isotherm", 0.3, 5, 2);
    const std::string raisin = chiIsotherm(dir, "raisin.isotherm", 0.6, 10, 3);
    const std::string bad = dir.file("bad.isotherm");
    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // the text is on disk before a form reads it.
    std::ofstream(bad) << "not an object stream";
    const MixingForm chi(MixingMethod::Chi);
    std::vector<MixingRow> rows;
    // Only an accepted ingredient joins rows. The list is passed in as well because a new name is
    // judged against those already held, so the order of the calls matters.
    auto add = [&](FormValues v) {
        auto e = chi.ingredient(v, rows);
        if (e.row) rows.push_back(*e.row);
        return e;
    };
    ASSERT_TRUE(add({{"name", "flour"}, {"file", flour}, {"aw", "0.3"}, {"mass", "100"}}).row);
    EXPECT_NEAR(rows[0].initialMc, 5, 1e-4);
    const std::string invalid = Words::text("ERR_VALIDATE_INVALID");
    // Most entries also carry a later bad field, which pins the order name, file, aw, mass. A
    // water activity of 1 is refused because chi takes the logarithm of -ln(1) = 0. The last entry
    // uses another file under the name flour: the name alone makes a duplicate.
    const struct {
        FormValues v;
        std::string field, message;
    } refusals[] = {
        {{{"name", ""}, {"file", "x.txt"}, {"aw", "x"}}, "name", "Please enter a value!"},
        {{{"name", "a"}, {"file", "x.txt"}, {"aw", "x"}}, "file", "Invalid File Type!"},
        {{{"name", "a"}, {"file", flour}, {"aw", "1"}, {"mass", "x"}}, "aw", invalid},
        {{{"name", "a"}, {"file", flour}, {"aw", "0.5"}, {"mass", "-1"}}, "mass", ""},
        {{{"name", "a"}, {"file", bad}, {"aw", "0.5"}, {"mass", "1"}}, "", "bad.isotherm"},
        {{{"name", "flour"}, {"file", raisin}, {"aw", "0.6"}, {"mass", "1"}},
         "",
         "Ingredient already exists!"},
    };
    for (const auto& r : refusals) {
        const auto e = chi.ingredient(r.v, rows);
        ASSERT_FALSE(e.row) << r.field;
        EXPECT_EQ(e.failure->field, r.field);
        // The expected text is searched for within the message, since the unreadable file needs
        // only to be named in it.
        EXPECT_NE(e.failure->message.find(r.message), std::string::npos) << e.failure->message;
    }
    // Refused before a second ingredient, then the worked mixture: both lines straight in chi,
    // so both methods settle at aw 0.48348.
    EXPECT_EQ(chi.calculate(rows, nullptr).failure->message, "There must be at least 2 entries!");
    ASSERT_TRUE(add({{"name", "raisin"}, {"file", raisin}, {"aw", "0.6"}, {"mass", "100"}}).row);
    const CalcLog log(dir.file("log.dat"));
    // The masses are taken as wet: 100 g at 5 % moisture (dry basis) holds 95.24 g of solids, and
    // 100 g at 10 % holds 90.91 g. With chi as -ln(-ln aw), aw 0.3 is -0.186 and 0.6 is 0.672.
    // Weighting them by slope times solids, 190.5 and 272.7, gives 0.319, which is aw 0.48348.
    const FormOutcome out = chi.calculate(rows, &log);
    ASSERT_TRUE(out.ok()) << out.failure->message;
    EXPECT_EQ(out.values.at("final_aw"), "0.4835");
    EXPECT_EQ(out.data["names"], nlohmann::ordered_json::parse(R"(["flour","raisin"])"));
    // Series are numbered from 0 in list order, so this is the raisin, with the nine points
    // written to its file.
    EXPECT_EQ(out.series.at("isotherm.1.x").size(), 9u);
    EXPECT_EQ(out.series.at("chi.0.x").size(), out.series.at("chi.0.y").size());
    const std::string text = readFile(log.path());
    EXPECT_NE(text.find("Final Aw: 0.4835\n"), std::string::npos) << text;
    EXPECT_NE(text.find("flour\t" + out.values.at("final_mc.0")), std::string::npos) << text;

    const FormOutcome dlp = MixingForm(MixingMethod::Dlp).calculate(rows, nullptr);
    ASSERT_TRUE(dlp.ok()) << dlp.failure->message;
    // The same 0.48348, but this method shows three decimals where the chi method shows four.
    EXPECT_EQ(dlp.values.at("final_aw"), "0.483");
    EXPECT_EQ(dlp.data["B"].size(), 4u);
    EXPECT_FALSE(dlp.series.at("combined.x").empty());
    EXPECT_EQ(MixingForm(MixingMethod::Dlp).calculate({}, nullptr).failure->message,
              "Please enter data to calculate");
}

TEST(ChemicalStabilityForm, DialogsCalculationAndLog) {
    using Form = ChemicalStabilityForm;
    // Half-lives of 40, 20, 10 and 20 days: Q10 = Qa = 2 and 160 days to 50 % at 10 C, aw 0.3.
    const struct {
        const char *aw, *t;
        // In days. Ten degrees more halves it at either water activity (40 to 20, 20 to 10), and
        // so does 0.1 more aw at either temperature. From 40 days at aw 0.4 and 20 C, going down
        // to 10 C doubles it to 80 and down to aw 0.3 to 160; 50 % left is just one half-life.
        double halfLife;
    } tests[] = {{"0.4", "20", 40}, {"0.4", "30", 20}, {"0.5", "30", 10}, {"0.5", "20", 20}};
    std::vector<StabilityRow> rows;
    std::optional<FormFailure> failure;
    for (const auto& c : tests) {
        std::vector<TimeAmountEntry> pairs;
        // Five points at 0 to 20 days, lying on an exact first-order decay. 5 * i is a whole
        // number but is divided by a double, so nothing is cut off: day 10 with a half-life of 40
        // gives 100 * 0.5^0.25 = 84.09. std::to_string keeps six decimals, hence the small
        // tolerances later.
        for (int i = 0; i < 5; ++i) {
            const auto p = Form::timeAmount(
                {{"time", std::to_string(5 * i)},
                 {"amount", std::to_string(100 * std::pow(0.5, 5 * i / c.halfLife))}},
                failure);
            ASSERT_TRUE(p) << failure->message;
            pairs.push_back(*p);
        }
        const auto row =
            Form::condition({{"aw", c.aw}, {"temperature", c.t}}, pairs, rows, failure);
        ASSERT_TRUE(row) << failure->message;
        rows.push_back(*row);
    }
    // The dialogs' refusals: a field's check, the condition held already, no pairs.
    EXPECT_FALSE(Form::timeAmount({{"time", "1"}, {"amount", "x"}}, failure));
    EXPECT_EQ(failure->field, "amount");
    // The result is the index of the pair with that time: 10 is the second one, so 1.
    EXPECT_EQ(Form::sameTime({{5, 1}, {10, 2}}, 10), 1);
    // 0.40001 counts as the 0.4 already held at 20 C, so conditions are not compared digit for
    // digit.
    EXPECT_FALSE(
        Form::condition({{"aw", "0.40001"}, {"temperature", "20"}}, {{1, 2}}, rows, failure));
    EXPECT_EQ(failure->message, "Aw/Temperature entry already exists!");
    EXPECT_FALSE(Form::condition({{"aw", "0.6"}, {"temperature", "20"}}, {}, rows, failure));
    EXPECT_EQ(failure->message, "Missing Time/Amount data!");

    hyx::testsupport::TempDir dir;
    const CalcLog log(dir.file("log.dat"));
    const Form form;
    FormValues v = form.defaults();
    v["T"] = "10";
    v["aw"] = "0.3";
    v["left"] = "";
    EXPECT_EQ(form.calculate(v, rows, &log).failure->field, "left");
    v["left"] = "50";
    FormOutcome out = form.calculate(v, rows, &log);
    ASSERT_TRUE(out.ok()) << out.failure->message;
    EXPECT_EQ(out.values["shelf"], "160.000");
    EXPECT_EQ(out.values["q10"], "2.000");
    EXPECT_EQ(out.values["qa"], "2.000");
    EXPECT_EQ(out.values["T"], "10.000");
    EXPECT_EQ(out.data["conditions"].size(), 4u);
    const std::string text = readFile(log.path());
    EXPECT_NE(text.find("Temperature Of Interest: 10\n"), std::string::npos) << text;
    // The conditions are logged nested: water activity, then temperature, then the list of times.
    EXPECT_NE(text.find("0.4000: {20.0000: ([0.0000, 5.0000"), std::string::npos) << text;
    EXPECT_NE(text.find("Shelf Life: 160.000\nQ10: 2.000\nQa: 2.000\n"), std::string::npos);
    // Fewer than two water activities cannot give Qa; the fits are drawn in the order chosen.
    const std::vector<StabilityRow> one(rows.begin(), rows.begin() + 2);
    EXPECT_NE(form.calculate(v, one, nullptr).failure->message.find("two water activity"),
              std::string::npos);
    const FormOutcome fits = Form::fits(rows, Words::text("FIRST_ORDER"));
    EXPECT_EQ(fits.values.at("fit.2.r2"), "1.000");
    // Row 2 has the half-life of 10 days, so its last point, day 20, has 25 % left. A first-order
    // fit draws the logarithm of the amount, ln 25 = 3.219.
    EXPECT_NEAR(fits.series.at("points.2.y").back(), std::log(100 * std::pow(0.5, 2.0)), 1e-4);
    // The fitted line begins at -1, one day before the first point.
    EXPECT_EQ(fits.series.at("line.0.x").front(), -1);
}

TEST(RecipeForms, RowsJudgedAndTotalsOfTheWorkedRecipes) {
    std::optional<FormFailure> failure;
    // Every Grover row carries the recipe's water: the total is 100 g, not 200 g.
    std::vector<GroverRecipeLine> grover;
    // The first element spells out std::pair so that the list's type can be deduced; the plain
    // braces after it are then converted to the same type.
    for (const auto& [name, solid] : {std::pair{"Sucrose", "50"}, {"Sodium Chloride", "2.5"}}) {
        auto row = GroverRecipeForm::ingredient({{"name", name},
                                                 {"solid", solid},
                                                 {"water", "100"},
                                                 {"solid_unit", "g"},
                                                 {"water_unit", "g"}},
                                                failure);
        ASSERT_TRUE(row) << failure->message;
        grover.push_back(*row);
    }
    hyx::testsupport::TempDir dir;
    const CalcLog log(dir.file("log.dat"));
    // E0 adds Ei times solid over water for each row: 1 * 50 / 100 + 9 * 2.5 / 100 = 0.725.
    FormOutcome out = GroverRecipeForm::calculate(grover, &log);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.values["solid"], "52.500");
    EXPECT_EQ(out.values["water"], "100.000");
    EXPECT_EQ(out.values["e0"], "0.725");
    EXPECT_EQ(out.values["aw"], fixed(1.04 - 0.0725 + 0.0045 * 0.725 * 0.725, 3));
    EXPECT_EQ(GroverRecipeForm::cells(grover[1])[4], "9.000");  // Ei
    // An empty list is refused but still logged, with blank totals, so the log is read again
    // afterwards.
    out = GroverRecipeForm::calculate({}, &log);
    EXPECT_EQ(out.failure->message, "Please enter data to calculate");
    EXPECT_EQ(out.values["aw"], "");
    EXPECT_NE(readFile(log.path()).find("Total E0: \nTotal Aw: \n"), std::string::npos);

    const std::string invalid = Words::text("ERR_VALIDATE_INVALID");
    const struct {
        const char *solid, *water, *field;
        std::string message;
    } refused[] = {{"x", "1", "solid", "Invalid entry!"},
                   {"0", "1", "solid", invalid},  // would divide by zero
                   {"1", "0", "water", invalid},
                   {"1", "", "water", "Please enter a value!"}};
    for (const auto& r : refused) {
        EXPECT_FALSE(GroverRecipeForm::ingredient(
            {{"name", "Sucrose"}, {"solid", r.solid}, {"water", r.water}}, failure));
        EXPECT_EQ(failure->field, r.field);
        EXPECT_EQ(failure->message, r.message);
    }

    // Ross: pounds become grams; the recipe's aw is the product of its parts'.
    auto ross = RossRecipeForm::ingredient(
        {{"name", "a"}, {"solid", "1"}, {"solid_unit", "lbs"}, {"water", "x"}, {"aw", "0.9"}},
        failure);
    EXPECT_FALSE(ross);
    EXPECT_EQ(failure->field, "water");
    // Zero water is accepted here, though the Grover dialog refuses it: this recipe does not
    // divide by the water.
    ross = RossRecipeForm::ingredient(
        {{"name", "a"}, {"solid", "1"}, {"solid_unit", "lbs"}, {"water", "0"}, {"aw", "0.9"}},
        failure);
    ASSERT_TRUE(ross);
    // One pound comes to about 453.6 g. The exact comparison holds the form to this very factor.
    EXPECT_DOUBLE_EQ(ross->solid, 1 / 0.0022046);
    EXPECT_EQ(RossRecipeForm::cells(*ross)[3], "0.000");
    // The second row is built directly, without the dialog's checks, to get one with no solid.
    const std::vector<RossRecipeRow> parts{*ross, {"b", "", 0, 1, 0.8}};
    EXPECT_EQ(RossRecipeForm::cells(parts[1])[3], "N/A");  // no solid
    // 0.9 * 0.8 = 0.72: the amounts carry no weight in the total, however unequal the parts are.
    EXPECT_EQ(RossRecipeForm::calculate(parts, nullptr).values["total"], "0.720");
    EXPECT_EQ(RossRecipeForm::calculate({}, nullptr).failure->message,
              "Please enter data to calculate");
}

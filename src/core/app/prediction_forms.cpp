/*
 * Turns the typed fields of the two water-activity calculators into numbers, runs the Grover or
 * the Norrish model on them and writes the answer back as text. Both calculations take the same
 * path: a FormRun wraps the values, the inputs are logged as typed, the numbers are checked, the
 * model runs, and then the data and the result field are filled. The method chosen at construction
 * decides the list of names offered, the table searched and the model called, so the three stay in
 * step. Bad numbers end in a failed outcome, while an unknown name leaves as an exception.
 */
#include "app/prediction_forms.h"

#include <cmath>

#include "tools/aw_prediction.h"

namespace hyx::app {

namespace {

using C = FieldCheck;

const std::string& word(const char* key) {
    return Words::text(key);
}

// The match is exact: any other text, even an empty one, counts as grams. The pounds choice
// offered by the forms therefore has to read "lbs".
MassUnit unitOf(const std::string& text) {
    return text == "lbs" ? MassUnit::Pounds : MassUnit::Grams;
}

std::vector<std::string> humectants(PredictionMethod m) {
    return m == PredictionMethod::Grover ? groverNames() : norrishNames();
}

// The first name is preselected, so the list for the method must not be empty.
FormField humectantField(PredictionMethod m) {
    auto names = humectants(m);
    return {"humectant", word("HUMECTANT_NAME"), "", names.front(), names};
}

}  // namespace

std::string PredictionFormBase::methodName() const {
    return word(method_ == PredictionMethod::Grover ? "GROVER" : "NORRISH");
}

// The call to fields() is virtual, so each form gets its own starting values. Result fields are
// included and start as empty text.
FormValues PredictionFormBase::defaults() const {
    FormValues v;
    for (const auto& f : fields()) v[f.key] = f.value;
    return v;
}

std::vector<FormField> AwPredictionForm::fields() const {
    const std::vector<std::string> units{word("SELECT_G"), word("SELECT_LBS")};
    return {humectantField(method_),
            {"solid_unit", "Solid Units", "", units[0], units},
            {"solid", word("OF_SOLID"), "The amount of solid", ""},
            {"water_unit", "H2O Units", "", units[0], units},
            {"water", word("OF_WATER"), "The amount of water", ""},
            {"aw", word("AW"), "", ""}};
}

FormOutcome AwPredictionForm::calculate(const FormValues& values, const CalcLog* log) const {
    FormRun c(values);
    if (log)
        log->saving({{"Name of Humectant: ", c.value("humectant")},
                     {"Solid Units: ", c.value("solid_unit")},
                     {"Amount solid: ", c.value("solid")},
                     {"H2O Units: ", c.value("water_unit")},
                     {"Amount H2O: ", c.value("water")}});
    // Both checked before either is rewritten.
    const double solid = c("solid", C::Number);
    const double water = c("water", C::Number);
    // Finishing moves the run away, so nothing may touch c afterwards. On this path the fields
    // keep the text as typed.
    if (!c.ok()) return std::move(c).finish();
    // Only the field text is rounded: 2.5 is shown as 2.5000, while the model below still receives
    // the number as parsed.
    c.set("solid", fixed(solid, 4));
    c.set("water", fixed(water, 4));
    const MassUnit solidUnit = unitOf(c.value("solid_unit"));
    const MassUnit waterUnit = unitOf(c.value("water_unit"));
    const std::string& h = c.value("humectant");
    double aw = 0;
    if (method_ == PredictionMethod::Grover) {
        const auto* ingredient = findGroverIngredient(h);
        if (!ingredient) throw std::invalid_argument("unknown Grover ingredient " + h);
        const auto p = predictGrover(*ingredient, solid, solidUnit, water, waterUnit);
        // Filled before the check for a finite result, so a failed run still carries these
        // numbers.
        c.data() = {{"aw", p.aw}, {"E0", p.e0}};
        aw = p.aw;
    } else {
        const auto* humectant = findNorrishHumectant(h);
        if (!humectant) throw std::invalid_argument("unknown Norrish humectant " + h);
        const auto p = predictNorrish(*humectant, solid, solidUnit, water, waterUnit);
        c.data() = {{"aw", p.aw}, {"Xw", p.xw}, {"Xs", p.xs}};
        aw = p.aw;
    }
    // No water (and no solid) leaves nothing to compute.
    if (!std::isfinite(aw)) {
        // Norrish runs share this message, despite its name.
        c.fail(prediction_messages::groverInvalid);
        return std::move(c).finish();
    }
    c.set("aw", fixed(aw, 3));
    if (log) log->results({{"Aw: ", c.value("aw")}});
    return std::move(c).finish();
}

// Water starts in pounds here, whereas the prediction form starts in grams. The texts of the
// "unit" choices double as keys into the result data, so changing one means changing the key
// written by calculate.
std::vector<FormField> AddedSoluteForm::fields() const {
    return {
        humectantField(method_),
        {"aw_cur", word("CURR_AW"), "The current water activity for the humectant", ""},
        {"water_unit", "H2O Units", "", word("SELECT_LBS"), {word("SELECT_LBS"), word("SELECT_G")}},
        {"water", word("OF_WATER"), "The amount of water present", ""},
        {"aw_des", word("DESIRED_AW"), "The desired water activity for the humectant", ""},
        {"amount", word("HUMECTANT_ADD"), "", ""},
        {"unit",
         "Humectant units",
         "",
         word("SELECT_G"),
         {word("SELECT_G"), word("SELECT_KG"), word("SELECT_LBS"), word("SELECT_MOLAL")}}};
}

// Converts nothing: the data already holds the amount in every unit, and the unit text picks the
// entry. An unknown unit gives empty text, and an entry that is not a number is passed on as NAN.
std::string AddedSoluteForm::shown(const nlohmann::ordered_json& data, const std::string& unit,
                                   int decimals) {
    if (!data.contains(unit)) return {};
    const auto& v = data[unit];
    return resultText(v.is_number() ? v.get<double>() : NAN, decimals);
}

FormOutcome AddedSoluteForm::calculate(const FormValues& values, const CalcLog* log) const {
    FormRun c(values);
    if (log)
        log->saving({{"Name of Humectant: ", c.value("humectant")},
                     {"H2O Units: ", c.value("water_unit")},
                     {"Amount Water: ", c.value("water")},
                     {"Current Aw: ", c.value("aw_cur")},
                     {"Desired Aw: ", c.value("aw_des")}});
    // Checked first, rewritten only once the calculation is under way.
    const double water = c("water", C::Number);
    const double current = c("aw_cur", C::Number);
    const double desired = c("aw_des", C::Number);
    if (!c.ok()) return std::move(c).finish();
    // Kept as a lambda because it runs from two places, after a successful calculation and in the
    // error handler. It uses the numbers parsed above, so the model's input is not affected by the
    // rounding.
    const auto rewrite = [&] {
        c.set("water", fixed(water, 4));
        c.set("aw_cur", fixed(current, 4));
        c.set("aw_des", fixed(desired, 4));
    };
    const MassUnit waterUnit = unitOf(c.value("water_unit"));
    const std::string& h = c.value("humectant");
    SoluteAmount r;
    // Only PredictionError becomes a failed outcome with its own message; the exception for an
    // unknown name passes through to the caller.
    try {
        if (method_ == PredictionMethod::Grover) {
            const auto* ingredient = findGroverIngredient(h);
            if (!ingredient) throw std::invalid_argument("unknown Grover ingredient " + h);
            r = groverSoluteToAdd(*ingredient, water, waterUnit, current, desired);
        } else {
            const auto* humectant = findNorrishHumectant(h);
            if (!humectant) throw std::invalid_argument("unknown Norrish humectant " + h);
            r = norrishSoluteToAdd(*humectant, water, waterUnit, current, desired);
        }
    } catch (const PredictionError& e) {
        // Only Norrish's low-aw refusal comes before the fields are rewritten.
        if (std::string(e.what()) != prediction_messages::norrishLowAw) rewrite();
        c.fail(e.what());
        return std::move(c).finish();
    }
    rewrite();
    if (method_ == PredictionMethod::Grover)
        c.data() = {{"a", r.a},          {"E0", r.e0},      {"g", r.grams},
                    {"kg", r.kilograms}, {"lbs", r.pounds}, {"molal", r.molal}};
    else
        c.data() = {
            {"a", r.a}, {"g", r.grams}, {"kg", r.kilograms}, {"lbs", r.pounds}, {"molal", r.molal}};
    // Grover: four decimals, or three for a negative amount (E0 below 0 or the water typed
    // negative); Norrish: three decimals.
    const bool negative = method_ == PredictionMethod::Grover && r.e0 * water < 0;
    const int decimals = method_ == PredictionMethod::Grover && !negative ? 4 : 3;
    // Reads the data filled just above, so it has to come after it.
    c.set("amount", shown(c.data(), c.value("unit"), decimals));
    if (log)
        log->results(
            {{"Humectant to Add: ", c.value("amount")}, {"Humectant units: ", c.value("unit")}});
    return std::move(c).finish();
}

}  // namespace hyx::app

/*
 * Turns the text of the add dialogs into numeric recipe rows, and a list of such rows into totals,
 * log entries and unrounded data. For both recipe kinds, ingredient() judges one dialog through a
 * FormRun and gives a row or a failure, cells() renders a row as text, and calculate() works on
 * the rows collected so far. The methods keep no state, so the caller holds the list between
 * calls. A Grover row already carries its derived figures, which calculate() hands on to the
 * totals without reading a dialog again.
 */
#include "app/recipe_forms.h"

#include <cmath>

#include "tools/aw_prediction.h"

namespace hyx::app {

namespace {

using C = FieldCheck;

const std::string& word(const char* key) {
    return Words::text(key);
}

std::vector<std::string> units() {
    return {word("SELECT_G"), word("SELECT_LBS")};
}

MassUnit unitOf(const std::string& text) {
    // Only the exact text "lbs" gives pounds; every other text, an empty one included, is taken as
    // grams.
    return text == "lbs" ? MassUnit::Pounds : MassUnit::Grams;
}

GroverRecipeRow toTools(const GroverRecipeLine& l) {
    // The values are matched by position, so their order has to follow the declaration of
    // GroverRecipeRow.
    return {l.name, l.solid, l.water, l.ws, l.ei, l.e0, l.aw};
}

}  // namespace

std::vector<FormField> RossRecipeForm::ingredientFields() {
    return {{"name", word("INGREDIENT"), "Name of ingredient", ""},
            {"source", word("SOURCE"), "The source of the ingredient", ""},
            {"solid_unit", "", "", units()[0], units()},
            {"solid", word("OF_SOLID"), "The amount of solid used", ""},
            {"water_unit", "", "", units()[0], units()},
            {"water", word("OF_WATER"), "The amount of water used", ""},
            {"aw", word("AW"), "The water activity for the ingredient", ""}};
}

std::optional<RossRecipeRow> RossRecipeForm::ingredient(const FormValues& values,
                                                        std::optional<FormFailure>& failure) {
    FormRun c(values);
    const auto solid = c.number("solid", C::Number);
    const auto water = c.number("water", C::Number);
    const auto aw = c.number("aw", C::Number);
    // Assigned on success too, so a failure the caller kept from an earlier attempt is
    // overwritten. The numbers may be dereferenced only after the ok() check that follows.
    failure = c.failure();
    if (!c.ok()) return std::nullopt;
    // The pound amount is divided by the constant, which therefore holds pounds per gram and not
    // grams per pound.
    auto grams = [&](double amount, const char* unit) {
        return unitOf(c.value(unit)) == MassUnit::Pounds
                   ? amount / prediction_units::recipeGramsPerLbsDivisor
                   : amount;
    };
    return RossRecipeRow{c.value("name"), c.value("source"), grams(*solid, "solid_unit"),
                         grams(*water, "water_unit"), *aw};
}

std::vector<std::string> RossRecipeForm::cells(const RossRecipeRow& r) {
    // The ratio is worked out here because the row does not store it: 10 g of solid with 5 g of
    // water gives 0.5. Zero solid is not refused for Ross, so this column goes through resultText
    // while the others use fixed.
    return {r.name,         fixed(r.solid, 3), fixed(r.water, 3), resultText(r.water / r.solid, 3),
            fixed(r.aw, 3), r.source};
}

FormOutcome RossRecipeForm::calculate(const std::vector<RossRecipeRow>& rows, const CalcLog* log) {
    FormRun c(FormValues{});
    // The table is logged before the check for rows, so a refused empty list still leaves its
    // headings and a blank total in the log.
    if (log) {
        std::vector<std::vector<std::string>> table;
        for (const auto& r : rows) {
            auto t = cells(r);
            table.push_back({t[0] + "\t", t[1], t[2], t[3], t[4], t[5]});
        }
        log->savingTable({"Ingreditent", "g of solid", "g of H2O", "Water/g solid", "Aw", "Source"},
                         table);
    }
    if (rows.empty()) {
        if (log) log->results({{"Total Aw: ", ""}});
        c.fail(prediction_messages::enterData);
        return std::move(c).finish();
    }
    // Only the aw of each row enters the result; the amounts of solid and water are listed but do
    // not weight it. Two rows with 0.9 and 0.8 give 0.72.
    std::vector<double> aws;
    for (const auto& r : rows) aws.push_back(r.aw);
    const double aw = rossAw(aws);
    c.set("total", fixed(aw, 3));
    // The data keeps the full value, while "total" holds the text rounded to three decimals.
    c.data() = {{"aw", aw}};
    if (log) log->results({{"Total Aw: ", c.value("total")}});
    return std::move(c).finish();
}

std::vector<FormField> GroverRecipeForm::ingredientFields() {
    const auto names = groverNames();
    return {{"name", "Ingredient", "", names.front(), names},
            {"solid_unit", "", "", units()[0], units()},
            {"solid", "of Solid", "The amount of solid", ""},
            {"water_unit", "", "", units()[0], units()},
            {"water", "of Water", "The amount of water", ""}};
}

std::optional<GroverRecipeLine> GroverRecipeForm::ingredient(const FormValues& values,
                                                             std::optional<FormFailure>& failure) {
    FormRun c(values);
    const auto solid = c.number("solid", C::Number);
    const auto water = c.number("water", C::Number);
    // Each amount is tested for presence first, because a field that failed its number check has
    // no value to compare. With both amounts at 0 only the solid is reported.
    if (solid && *solid == 0)
        c.fail(word("ERR_VALIDATE_INVALID"), "solid");
    else if (water && *water == 0)
        c.fail(word("ERR_VALIDATE_INVALID"), "water");
    failure = c.failure();
    if (!c.ok()) return std::nullopt;
    const auto* ingredient = findGroverIngredient(c.value("name"));
    // An unknown name is thrown and not returned as a failure: the dialog offers just the names
    // from groverNames(), so a wrong one can only come from a caller that builds the values
    // itself.
    if (!ingredient) throw std::invalid_argument("unknown Grover ingredient " + c.value("name"));
    // The amounts go in as typed together with their units, unlike the Ross form, which converts
    // to grams itself.
    const GroverRecipeRow r = groverRecipeRow(*ingredient, *solid, unitOf(c.value("solid_unit")),
                                              *water, unitOf(c.value("water_unit")));
    return GroverRecipeLine{r.name, r.solid, r.water, r.ws, r.ei, r.e0, r.aw};
}

std::vector<std::string> GroverRecipeForm::cells(const GroverRecipeLine& r) {
    return {r.name,         fixed(r.solid, 3),   fixed(r.water, 3),  resultText(r.ws, 3),
            fixed(r.ei, 3), resultText(r.e0, 3), resultText(r.aw, 3)};
}

FormOutcome GroverRecipeForm::calculate(const std::vector<GroverRecipeLine>& rows,
                                        const CalcLog* log) {
    FormRun c(FormValues{});
    if (log) {
        std::vector<std::vector<std::string>> table;
        for (const auto& r : rows) {
            auto t = cells(r);
            table.push_back({t[0] + "\t\t", t[1] + "\t", t[2], t[3], t[4], t[5], t[6] + "\t"});
        }
        log->savingTable(
            {"Ingreditent", "g of solid", "g of H2O", "Water/g solid", "Ei", "E0", "Aw"}, table);
    }
    // These keys are set in both branches below, so the log lines can read every total whether or
    // not there are rows.
    const char* keys[] = {"solid", "water", "ws", "e0", "aw"};
    if (rows.empty()) {
        for (const char* k : keys) c.set(k, "");
    } else {
        std::vector<GroverRecipeRow> in;
        for (const auto& r : rows) in.push_back(toTools(r));
        const GroverRecipeTotals t = groverRecipeTotals(in);
        c.set("solid", resultText(t.solid, 3));
        c.set("water", resultText(t.water, 3));
        c.set("ws", resultText(t.ws, 3));
        c.set("e0", resultText(t.e0, 3));
        c.set("aw", resultText(t.aw, 3));
        // An ordered array of objects keeps the keys in the order written here. The numbers are
        // the rows' own, without the rounding that cells() applies.
        auto list = nlohmann::ordered_json::array();
        for (const auto& r : rows)
            list.push_back({{"ingredient", r.name},
                            {"solid", r.solid},
                            {"water", r.water},
                            {"ws", r.ws},
                            {"Ei", r.ei},
                            {"E0", r.e0},
                            {"aw", r.aw}});
        c.data() = {{"rows", list}, {"solid", t.solid}, {"water", t.water},
                    {"ws", t.ws},   {"E0", t.e0},       {"aw", t.aw}};
    }
    if (log)
        log->results({{"Total Solid: ", c.value("solid")},
                      {"Total Water: ", c.value("water")},
                      {"Total Water/g Solid: ", c.value("ws")},
                      {"Total E0: ", c.value("e0")},
                      {"Total Aw: ", c.value("aw")}});
    // The refusal comes last, after the blank totals have been set and logged.
    if (rows.empty()) c.fail(prediction_messages::enterData);
    return std::move(c).finish();
}

}  // namespace hyx::app

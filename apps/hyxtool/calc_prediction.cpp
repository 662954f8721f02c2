// hyxtool calc: water activity prediction (Grover, Norrish, Ross), the humectant to add to
// reach a desired aw, and the Grover recipe.
#include <string>
#include <vector>

#include "calc_core_refusal.h"
#include "calc_inputs.h"
#include "tools/aw_prediction.h"

namespace hyxtool::calc {

namespace {

using hyx::MassUnit;

const std::vector<std::string> kUnits{"g", "lbs"};

MassUnit unitOf(const std::string& text) {
    return text == "lbs" ? MassUnit::Pounds : MassUnit::Grams;
}

MassUnit unitKey(const Inputs& in, const std::string& key, const char* whenMissing) {
    return unitOf(in.choice(key, whenMissing));
}

const hyx::GroverIngredient& groverIngredient(const Inputs& in) {
    return *hyx::findGroverIngredient(in.choice("humectant", "Acids"));
}

const hyx::NorrishHumectant& norrishHumectant(const Inputs& in) {
    return *hyx::findNorrishHumectant(in.choice("humectant", "Alanine"));
}

// The amounts of the prediction windows, judged in their order: solid, then water.
struct Amounts {
    MassUnit solidUnit, waterUnit;
    double solid, water;
};

Amounts amounts(const Inputs& in) {
    const MassUnit solidUnit = unitKey(in, "solid_unit", "g");
    const MassUnit waterUnit = unitKey(in, "water_unit", "g");
    const double solid = in.number("solid");
    return {solidUnit, waterUnit, solid, in.number("water")};
}

// The fields of the amount windows, judged in their order: water, current aw, desired aw.
struct SoluteInputs {
    MassUnit waterUnit;
    double water, current, desired;
};

SoluteInputs soluteInputs(const Inputs& in) {
    const MassUnit waterUnit = unitKey(in, "water_unit", "lbs");
    const double water = in.number("water");
    const double current = in.number("aw_cur");
    return {waterUnit, water, current, in.number("aw_des")};
}

Json runGrover(const Inputs& in) {
    const auto& ingredient = groverIngredient(in);
    const Amounts a = amounts(in);
    const auto p = hyx::predictGrover(ingredient, a.solid, a.solidUnit, a.water, a.waterUnit);
    return {{"aw", p.aw}, {"E0", p.e0}};
}

Json runNorrish(const Inputs& in) {
    const auto& humectant = norrishHumectant(in);
    const Amounts a = amounts(in);
    const auto p = hyx::predictNorrish(humectant, a.solid, a.solidUnit, a.water, a.waterUnit);
    return {{"aw", p.aw}, {"Xw", p.xw}, {"Xs", p.xs}};
}

Json runGroverSolute(const Inputs& in) {
    const auto& ingredient = groverIngredient(in);
    const SoluteInputs i = soluteInputs(in);
    const auto s = refusingOn<hyx::PredictionError>([&] {
        return hyx::groverSoluteToAdd(ingredient, i.water, i.waterUnit, i.current, i.desired);
    });
    return {{"a", s.a},          {"E0", s.e0},      {"g", s.grams},
            {"kg", s.kilograms}, {"lbs", s.pounds}, {"molal", s.molal}};
}

Json runNorrishSolute(const Inputs& in) {
    const auto& humectant = norrishHumectant(in);
    const SoluteInputs i = soluteInputs(in);
    const auto s = refusingOn<hyx::PredictionError>([&] {
        return hyx::norrishSoluteToAdd(humectant, i.water, i.waterUnit, i.current, i.desired);
    });
    return {{"a", s.a}, {"g", s.grams}, {"kg", s.kilograms}, {"lbs", s.pounds}, {"molal", s.molal}};
}

// ingredient=NAME:SOLID:WATER[:SOLID_UNIT:WATER_UNIT]; each row judged as the add dialog
// judges it (solid, then water) before the list is calculated.
Json runGroverRecipe(const Inputs& in) {
    std::vector<hyx::GroverRecipeRow> rows;
    for (const auto& value : in.all("ingredient")) {
        const auto f = in.fields(value, "ingredient");
        const double solid = parseNumber(f[1]);
        const double water = parseNumber(f[2]);
        const MassUnit solidUnit = f.size() > 3 ? unitOf(f[3]) : MassUnit::Grams;
        const MassUnit waterUnit = f.size() > 4 ? unitOf(f[4]) : MassUnit::Grams;
        rows.push_back(hyx::groverRecipeRow(*hyx::findGroverIngredient(f[0]), solid, solidUnit,
                                            water, waterUnit));
    }
    const auto totals =
        refusingOn<hyx::PredictionError>([&] { return hyx::groverRecipeTotals(rows); });
    Json list = Json::array();
    for (const auto& r : rows)
        list.push_back({{"ingredient", r.name},
                        {"solid", r.solid},
                        {"water", r.water},
                        {"ws", r.ws},
                        {"Ei", r.ei},
                        {"E0", r.e0},
                        {"aw", r.aw}});
    return {{"rows", list},    {"solid", totals.solid}, {"water", totals.water},
            {"ws", totals.ws}, {"E0", totals.e0},       {"aw", totals.aw}};
}

// aw=A,A,...: no value at all is an empty ingredient list.
Json runRoss(const Inputs& in) {
    std::vector<double> aws;
    if (!in.text("aw").empty()) aws = in.numberList("aw");
    return {{"aw", refusingOn<hyx::PredictionError>([&] { return hyx::rossAw(aws); })}};
}

const char* kPredictionKeys =
    "[humectant=NAME] [solid_unit=g|lbs] [water_unit=g|lbs] "
    "solid=AMOUNT water=AMOUNT";
const char* kSoluteKeys =
    "[humectant=NAME] [water_unit=lbs|g] water=AMOUNT aw_cur=AW "
    "aw_des=AW";

Register groverCalc{
    {.name = "grover",
     .summary = "Grover: aw of one humectant in water",
     .keys = kPredictionKeys,
     .single = {"humectant", "solid_unit", "water_unit", "solid", "water"},
     .choices = {{"humectant", hyx::groverNames()}, {"solid_unit", kUnits}, {"water_unit", kUnits}},
     .run = runGrover}};

Register norrishCalc{{.name = "norrish",
                      .summary = "Norrish: aw of one humectant in water",
                      .keys = kPredictionKeys,
                      .single = {"humectant", "solid_unit", "water_unit", "solid", "water"},
                      .choices = {{"humectant", hyx::norrishNames()},
                                  {"solid_unit", kUnits},
                                  {"water_unit", kUnits}},
                      .run = runNorrish}};

Register groverSoluteCalc{{.name = "grover-solute",
                           .summary = "Grover: humectant to add to lower the aw",
                           .keys = kSoluteKeys,
                           .single = {"humectant", "water_unit", "water", "aw_cur", "aw_des"},
                           .choices = {{"humectant", hyx::groverNames()}, {"water_unit", kUnits}},
                           .run = runGroverSolute}};

Register norrishSoluteCalc{{.name = "norrish-solute",
                            .summary = "Norrish: humectant to add to lower the aw",
                            .keys = kSoluteKeys,
                            .single = {"humectant", "water_unit", "water", "aw_cur", "aw_des"},
                            .choices = {{"humectant", hyx::norrishNames()}, {"water_unit", kUnits}},
                            .run = runNorrishSolute}};

Register groverRecipeCalc{
    {.name = "grover-recipe",
     .summary = "Grover: aw of a recipe of ingredients in its water",
     .keys = "ingredient=NAME:SOLID:WATER[:g|lbs:g|lbs] ...",
     .repeatable = {"ingredient"},
     .groups = {{"ingredient",
                 {.fieldCounts = {3, 5},
                  .fieldChoices = {{0, hyx::groverNames()}, {3, kUnits}, {4, kUnits}}}}},
     .run = runGroverRecipe}};

Register rossCalc{{.name = "ross",
                   .summary = "Ross: aw of a mixture from the aw of its parts",
                   .keys = "aw=A,A,...",
                   .single = {"aw"},
                   .run = runRoss}};

}  // namespace

}  // namespace hyxtool::calc

// hyxtool calc: water activity prediction (Grover, Norrish, Ross), the humectant to add to
// reach a desired aw, and the Grover recipe.
#include <optional>
#include <string>
#include <vector>

#include "app/prediction_forms.h"
#include "app/recipe_forms.h"
#include "calc_inputs.h"
#include "tools/aw_prediction.h"

namespace hyxtool::calc {

namespace {

const std::vector<std::string> kUnits{"g", "lbs"};

// The form's fields from the arguments: a key given is its text, a key left out keeps the
// window's starting text (the first humectant, the window's units).
template <typename Form>
Json runForm(const Inputs& in, hyx::app::PredictionMethod m) {
    const Form form(m);
    hyx::app::FormValues v = form.defaults();
    for (auto& [key, text] : v)
        if (in.has(key)) text = in.text(key);
    return formResult(form.calculate(v, nullptr));
}

Json runGrover(const Inputs& in) {
    return runForm<hyx::app::AwPredictionForm>(in, hyx::app::PredictionMethod::Grover);
}

Json runNorrish(const Inputs& in) {
    return runForm<hyx::app::AwPredictionForm>(in, hyx::app::PredictionMethod::Norrish);
}

Json runGroverSolute(const Inputs& in) {
    return runForm<hyx::app::AddedSoluteForm>(in, hyx::app::PredictionMethod::Grover);
}

Json runNorrishSolute(const Inputs& in) {
    return runForm<hyx::app::AddedSoluteForm>(in, hyx::app::PredictionMethod::Norrish);
}

// ingredient=NAME:SOLID:WATER[:SOLID_UNIT:WATER_UNIT]; each row judged as the add dialog
// judges it before the list is calculated.
Json runGroverRecipe(const Inputs& in) {
    using Form = hyx::app::GroverRecipeForm;
    std::vector<hyx::app::GroverRecipeLine> rows;
    for (const auto& value : in.all("ingredient")) {
        const auto f = in.fields(value, "ingredient");
        std::optional<hyx::app::FormFailure> failure;
        const auto row = Form::ingredient({{"name", f[0]},
                                           {"solid", f[1]},
                                           {"water", f[2]},
                                           {"solid_unit", f.size() > 3 ? f[3] : "g"},
                                           {"water_unit", f.size() > 4 ? f[4] : "g"}},
                                          failure);
        if (!row) throw CalcRefusal(failure->message);
        rows.push_back(*row);
    }
    return formResult(Form::calculate(rows, nullptr));
}

// aw=A,A,...: no value at all is an empty ingredient list.
Json runRoss(const Inputs& in) {
    std::vector<hyx::app::RossRecipeRow> rows;
    if (!in.text("aw").empty())
        for (double aw : in.numberList("aw")) rows.push_back({"", "", 0, 0, aw});
    return formResult(hyx::app::RossRecipeForm::calculate(rows, nullptr));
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

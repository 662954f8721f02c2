// hyxtool calc: ingredient mixing by the chi and the DLP method.
#include <string>
#include <vector>

#include "app/mixing_form.h"
#include "calc_inputs.h"

namespace hyxtool::calc {

namespace {

// The ingredients in the order given, each judged as the add dialog judges it, then the list
// calculated as the window calculates it.
Json runMixing(const Inputs& in, hyx::app::MixingMethod method) {
    const hyx::app::MixingForm form(method);
    std::vector<hyx::app::MixingRow> rows;
    for (const auto& value : in.all("ingredient")) {
        const auto f = in.fields(value, "ingredient");
        auto entry =
            form.ingredient({{"name", f[0]}, {"aw", f[1]}, {"mass", f[2]}, {"file", f[3]}}, rows);
        if (!entry.row)
            throw CalcRefusal(entry.failure->reason.empty() ? entry.failure->message
                                                            : entry.failure->reason);
        rows.push_back(std::move(*entry.row));
    }
    return formResult(form.calculate(rows, nullptr));
}

Json runMixingChi(const Inputs& in) {
    return runMixing(in, hyx::app::MixingMethod::Chi);
}

Json runMixingDlp(const Inputs& in) {
    return runMixing(in, hyx::app::MixingMethod::Dlp);
}

const std::map<std::string, GroupShape> kIngredient{
    {"ingredient", {.fieldCounts = {4}, .lastTakesRest = true}}};

Register chiCalc{{.name = "mixing-chi",
                  .summary = "final aw and moisture of mixed dry ingredients (chi method)",
                  .keys = "ingredient=NAME:AW:MASS:PATH ...",
                  .repeatable = {"ingredient"},
                  .groups = kIngredient,
                  .run = runMixingChi}};

Register dlpCalc{{.name = "mixing-dlp",
                  .summary = "final aw and moisture of mixed dry ingredients (DLP method)",
                  .keys = "ingredient=NAME:AW:MASS:PATH ...",
                  .repeatable = {"ingredient"},
                  .groups = kIngredient,
                  .run = runMixingDlp}};

}  // namespace

}  // namespace hyxtool::calc

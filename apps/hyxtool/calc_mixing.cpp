// hyxtool calc: ingredient mixing by the chi and the DLP method.
#include <cmath>
#include <string>

#include "calc_core_refusal.h"
#include "calc_inputs.h"
#include "tools/lm_fit.h"
#include "tools/mixing.h"
#include "tools/shown_decimals.h"

namespace hyxtool::calc {

namespace {

struct Ingredient {
    hyx::MixingIngredient listed;  // the list's three-decimal values
    std::string path;              // as given
    hyx::IsothermFileData iso;
};

// The ingredients in the order given, each judged as the add dialog judges it: name, file,
// initial aw, mass; then the file is read and the initial moisture computed; then a name
// already in the list is refused.
std::vector<Ingredient> ingredients(const Inputs& in, bool chiMethod) {
    std::vector<Ingredient> list;
    for (const auto& value : in.all("ingredient")) {
        const auto f = in.fields(value, "ingredient");
        Ingredient ing;
        ing.listed.name = f[0];
        if (ing.listed.name.empty()) throw CalcRefusal(enterValue());
        ing.path = checkIsothermPath(f[3]);
        const double aw = parseNumber(f[1]);
        const double mass = parseNumber(f[2]);
        ing.iso = readIsotherm(ing.path);
        // The chi method lists what its line gives; the DLP method refuses a file it cannot fit.
        const double mc = chiMethod ? hyx::chiInitialMoisture(ing.iso.rows(), aw)
                                    : refusingOn<hyx::MixingError>([&] {
                                          return hyx::ingredientInitialMoisture(ing.iso.rows(), aw,
                                                                                false, ing.path);
                                      });
        for (const auto& other : list)
            if (other.listed.name == ing.listed.name)
                throw CalcRefusal("Ingredient already exists!");
        ing.listed.aw = hyx::roundedAsShown(aw, 3);
        ing.listed.mass = hyx::roundedAsShown(mass, 3);
        ing.listed.initialMc = hyx::roundedAsShown(mc, 3);
        list.push_back(std::move(ing));
    }
    if (list.empty()) throw CalcRefusal("Please enter data to calculate");
    if (list.size() == 1) throw CalcRefusal("There must be at least 2 entries!");
    return list;
}

std::vector<hyx::MixingIngredient> listed(const std::vector<Ingredient>& list) {
    std::vector<hyx::MixingIngredient> out;
    for (const auto& i : list) out.push_back(i.listed);
    return out;
}

Json commonJson(const std::vector<Ingredient>& list) {
    Json names = Json::array();
    std::vector<double> mc;
    for (const auto& i : list) {
        names.push_back(i.listed.name);
        mc.push_back(i.listed.initialMc);
    }
    return {{"names", names}, {"initial_mc", numbers(mc)}};
}

Json runMixingChi(const Inputs& in) {
    const auto list = ingredients(in, true);
    std::vector<const hyx::Value::List*> rows;
    for (const auto& i : list) rows.push_back(&i.iso.rows());
    hyx::ChiMixing r;
    try {
        r = hyx::mixByChi(listed(list), rows);
    } catch (const hyx::MixingError& e) {
        throw CalcRefusal(e.what());
    }
    const Json common = commonJson(list);
    return {{"aw", r.aw},
            {"X", r.chi},
            {"M", r.averageMc},
            {"fractions", numbers(r.fractions)},
            {"initial_mc", common["initial_mc"]},
            {"final_mc", numbers(r.finalMc)},
            {"s", numbers(r.slopes)},
            {"b", numbers(r.intercepts)},
            {"names", common["names"]}};
}

Json runMixingDlp(const Inputs& in) {
    const auto list = ingredients(in, false);
    std::vector<std::vector<double>> coefficients;
    for (const auto& i : list) {
        coefficients.push_back(refusingOn<hyx::MixingError>(
            [&] { return hyx::mixingDlpCoefficients(i.iso, i.path); }));
    }
    const hyx::DlpMixing r = hyx::mixByDlp(listed(list), coefficients);
    const Json common = commonJson(list);
    return {{"aw", r.aw},
            {"M", r.averageMc},
            {"fractions", numbers(r.fractions)},
            {"B", numbers(r.combined)},
            {"initial_mc", common["initial_mc"]},
            {"final_mc", numbers(r.finalMc)},
            {"names", common["names"]}};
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

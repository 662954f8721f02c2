// hyxtool calc heat-sorption: the temperature effect on water activity, from typed
// temperature/aw pairs or from isotherm files measured at several temperatures.
#include <string>
#include <vector>

#include "app/heat_sorption_form.h"
#include "calc_inputs.h"

namespace hyxtool::calc {

namespace {

using Form = hyx::app::HeatSorptionForm;

// An entry judged as its add dialog judges it: its listed cells, or the dialog's refusal.
std::vector<std::string> listed(const hyx::app::ListEntry& e) {
    if (!e.ok()) throw CalcRefusal(e.failure->message);
    return e.cells;
}

// The lists filled as the window's add dialogs fill them, then Calculate and, given a
// temperature, Predict as the window runs them.
Json runHeatSorption(const Inputs& in) {
    hyx::app::HeatSorptionInputs inputs;
    inputs.useFiles = !in.has("pair");
    for (const auto& value : in.all("pair")) {
        const auto f = in.fields(value, "pair");
        const auto cells = listed(Form::pair({{"temperature", f[0]}, {"aw", f[1]}}));
        inputs.pairs.emplace_back(cells[0], cells[1]);
    }
    if (inputs.useFiles) {
        for (const auto& path : in.all("iso"))
            inputs.files.push_back(listed(Form::file({{"file", path}}))[0]);
        // A comma list, each temperature judged as the temperature dialog judges it.
        const std::string temps = in.text("temps");
        for (std::size_t from = 0; !temps.empty();) {
            const std::size_t comma = temps.find(',', from);
            const std::string t = temps.substr(from, comma - from);
            inputs.temperatures.push_back(listed(Form::temperature({{"temperature", t}}))[0]);
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        inputs.moisture = in.text("mc");
        inputs.direction = in.choice("dir", "1") == "1" ? 1 : 0;
    }
    Form form;
    Json out = formResult(form.calculate(inputs, nullptr));
    if (in.has("predict")) {
        const auto predicted = form.predict({{"predict_at", in.text("predict")}}, nullptr);
        out.update(formResult(predicted));
    }
    return out;
}

Register heatCalc{{.name = "heat-sorption",
                   .summary = "heat of sorption from aw at several temperatures; predicted aw",
                   .keys = "(pair=T:AW ... | iso=PATH ... temps=T,T,... mc=% [dir=1|0]) "
                           "[predict=T]",
                   .single = {"temps", "mc", "dir", "predict"},
                   .repeatable = {"pair", "iso"},
                   .choices = {{"dir", {"1", "0"}}},
                   .groups = {{"pair", {.fieldCounts = {2}}}},
                   .alternatives = {{{"pair"}, {"iso"}}},
                   .run = runHeatSorption}};

}  // namespace

}  // namespace hyxtool::calc

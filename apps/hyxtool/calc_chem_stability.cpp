// hyxtool calc chem-stability: rate fits of test conditions, Q10, Qa and the shelf life at a
// storage condition.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/stability_form.h"
#include "calc_inputs.h"
#include "tools/chemical_stability.h"

namespace hyxtool::calc {

namespace {

namespace msg = hyx::stability_messages;
using Form = hyx::app::ChemicalStabilityForm;

// A comma list in which no text at all is an empty list.
std::vector<std::string> items(std::string_view text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    while (true) {
        const auto comma = text.find(',');
        out.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return out;
        text.remove_prefix(comma + 1);
    }
}

[[noreturn]] void refuse(const hyx::app::FormFailure& failure) {
    throw CalcRefusal(failure.message);
}

// cond=AW:T:TIMES:AMOUNTS, judged as the condition dialog judges it: the lists' lengths, then
// each time/amount pair as it is added (numbers, a time given twice), then the aw and
// temperature fields, the condition held already, and a condition without pairs.
hyx::app::StabilityRow condition(const std::vector<std::string>& f,
                                 const std::vector<hyx::app::StabilityRow>& held) {
    const auto times = items(f[2]);
    const auto amounts = items(f[3]);
    if (times.size() != amounts.size()) throw CalcRefusal(msg::lengthsDiffer);
    std::vector<hyx::app::TimeAmountEntry> pairs;
    std::optional<hyx::app::FormFailure> failure;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const auto p =
            Form::timeAmount({{"time", times[i]}, {"amount", amounts[i]}}, failure, false);
        if (!p) refuse(*failure);
        if (Form::sameTime(pairs, p->time) >= 0) throw CalcRefusal(msg::duplicateTime);
        pairs.push_back(*p);
    }
    const auto c = Form::condition({{"aw", f[0]}, {"temperature", f[1]}}, pairs, held, failure);
    if (!c) refuse(*failure);
    return *c;
}

Json runChemStability(const Inputs& in) {
    std::vector<hyx::app::StabilityRow> conditions;
    for (const auto& value : in.all("cond"))
        conditions.push_back(condition(in.fields(value, "cond"), conditions));
    const Form form;
    hyx::app::FormValues v = form.defaults();
    for (const char* key : {"T", "aw", "left"}) v[key] = in.text(key);
    v["order"] =
        hyx::app::Words::text(in.choice("order", "first") == "zero" ? "ZERO_ORDER" : "FIRST_ORDER");
    return formResult(form.calculate(v, conditions, nullptr));
}

Register chemStabilityCalc{
    {.name = "chem-stability",
     .summary = "shelf life, Q10 and Qa from degradation tests",
     .keys = "cond=AW:T:TIMES:AMOUNTS ... T=C aw=AW left=% [order=first|zero]",
     .single = {"T", "aw", "left", "order"},
     .repeatable = {"cond"},
     .choices = {{"order", {"first", "zero"}}},
     .groups = {{"cond", {.fieldCounts = {4}}}},
     .run = runChemStability}};

}  // namespace

}  // namespace hyxtool::calc

// hyxtool calc chem-stability: rate fits of test conditions, Q10, Qa and the shelf life at a
// storage condition.
#include <string>
#include <string_view>
#include <vector>

#include "calc_core_refusal.h"
#include "calc_inputs.h"
#include "tools/chemical_stability.h"

namespace hyxtool::calc {

namespace {

namespace msg = hyx::stability_messages;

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

// cond=AW:T:TIMES:AMOUNTS, judged as the condition dialog judges it: the lists' lengths, then
// each time/amount pair as it is added (numbers, a time given twice), then the aw and
// temperature fields, the condition held already, and a condition without pairs.
void addCondition(hyx::StabilityData& data, const std::vector<std::string>& f) {
    const auto times = items(f[2]);
    const auto amounts = items(f[3]);
    if (times.size() != amounts.size()) throw CalcRefusal(msg::lengthsDiffer);
    hyx::StabilityCondition c;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double t = parseNumber(times[i]);
        const double amount = parseNumber(amounts[i]);
        for (double held : c.times)
            if (held == t) throw CalcRefusal(msg::duplicateTime);
        c.times.push_back(t);
        c.amounts.push_back(amount);
    }
    c.aw = parseNumber(f[0]);
    c.temperature = parseNumber(f[1]);
    refusingOn<hyx::ChemicalStabilityError>([&] { data.add(std::move(c)); });
}

Json runChemStability(const Inputs& in) {
    hyx::StabilityData data;
    for (const auto& value : in.all("cond")) addCondition(data, in.fields(value, "cond"));
    const double temperature = in.number("T");
    const double aw = in.number("aw");
    const double left = in.number("left");
    const auto order =
        in.choice("order", "first") == "zero" ? hyx::KineticOrder::Zero : hyx::KineticOrder::First;
    const auto r = refusingOn<hyx::ChemicalStabilityError>(
        [&] { return hyx::chemicalStability(data, temperature, aw, left, order); });
    Json conditions = Json::array();
    for (const auto& c : r.conditions)
        conditions.push_back({{"aw", c.aw},
                              {"T", c.temperature},
                              {"slope", c.slope},
                              {"intercept", c.intercept},
                              {"r2", c.r2},
                              {"half_life", c.halfLife}});
    return {{"L", r.shelfLife}, {"Q10", r.q10}, {"Qa", r.qa}, {"conditions", conditions}};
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

/*
 * Judges the dialogs for time/amount pairs and test conditions, fits each condition for drawing,
 * and calculates shelf life, Q10 and Qa from the whole list. Pairs accepted by timeAmount() are
 * handed to condition(), whose rows the caller collects and passes to fits() and calculate(). Rows
 * are turned back into a StabilityData whenever they need checking or calculating, so its add()
 * applies the same rules at both points. The form itself stores none of this between calls.
 */
#include "app/stability_form.h"

#include <algorithm>
#include <cmath>

#include "tools/chemical_stability.h"
#include "tools/shown_decimals.h"

namespace hyx::app {

namespace {

using C = FieldCheck;

StabilityCondition toCondition(const StabilityRow& r) {
    return {r.aw, r.temperature, r.times, r.amounts};
}

// The collected data as the log writes it: one line per aw, its temperatures with their times
// and amounts.
CalcLog::Lines conditionLines(const std::vector<StabilityRow>& conditions) {
    // A vector searched in order keeps the aw groups as first met. Two conditions at aw 0.5, for
    // 25 and 35 degrees, share one line: "0.5000: " followed by "{25.0000: ([times], [amounts]),
    // 35.0000: ([times], [amounts])}".
    std::vector<std::pair<double, std::string>> byAw;
    for (const auto& c : conditions) {
        auto it =
            std::find_if(byAw.begin(), byAw.end(), [&](const auto& e) { return e.first == c.aw; });
        // The iterator is taken anew from insert, since growing the vector can invalidate the old
        // one.
        if (it == byAw.end()) it = byAw.insert(byAw.end(), {c.aw, ""});
        std::string list = it->second.empty() ? "" : ", ";
        list += fixed(c.temperature, 4) + ": ([";
        for (std::size_t i = 0; i < c.times.size(); ++i)
            list += (i ? ", " : "") + fixed(c.times[i], 4);
        list += "], [";
        for (std::size_t i = 0; i < c.amounts.size(); ++i)
            list += (i ? ", " : "") + fixed(c.amounts[i], 4);
        it->second += list + "])";
    }
    CalcLog::Lines lines;
    for (const auto& [aw, text] : byAw) lines.push_back({fixed(aw, 4) + ": ", "{" + text + "}"});
    return lines;
}

}  // namespace

std::vector<FormField> ChemicalStabilityForm::fields() const {
    return {
        {"T", Words::text("INTEREST_TEMP"), "Temperature of Interest", ""},
        {"aw", Words::text("INTEREST_AW"), "Aw of Interest", ""},
        {"left", Words::text("LEFT_AT_SHELF"), "Percentage left at the end of the Shelf Life", ""},
        {"order",
         Words::text("SELECT_KINETIC"),
         "",
         Words::text("FIRST_ORDER"),
         {Words::text("FIRST_ORDER"), Words::text("ZERO_ORDER")}},
        {"shelf", "Shelf Life (days)", "", ""},
        {"q10", Words::text("Q_10"), "", ""},
        {"qa", Words::text("Q_A"), "", ""}};
}

FormValues ChemicalStabilityForm::defaults() const {
    FormValues v;
    // Taking the defaults from fields() keeps the two in step: the order starts as first order and
    // the other fields start blank.
    for (const auto& f : fields()) v[f.key] = f.value;
    return v;
}

bool ChemicalStabilityForm::firstOrder(const std::string& order) {
    // Only the zero order label selects zero order; any other text, an empty one included, means
    // first order.
    return order != Words::text("ZERO_ORDER");
}

std::optional<TimeAmountEntry> ChemicalStabilityForm::timeAmount(
    const FormValues& values, std::optional<FormFailure>& failure, bool asListed) {
    FormRun c(values);
    const auto t = c.number("time", C::Number);
    const auto a = c.number("amount", C::Number);
    failure = c.failure();
    if (!c.ok()) return std::nullopt;
    if (!asListed) return TimeAmountEntry{*t, *a};
    // Rounding here makes later calculations use the figures the list displays: 1.23456 is held as
    // 1.2346.
    return TimeAmountEntry{roundedAsShown(*t, 4), roundedAsShown(*a, 4)};
}

// The comparison is exact, so times that look alike in the list match only if both were rounded by
// timeAmount(): 1.00001 and 1.00002 are then both held as 1. The first match wins.
long ChemicalStabilityForm::sameTime(const std::vector<TimeAmountEntry>& pairs, double time) {
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].time == time) return static_cast<long>(i);
    return -1;
}

std::optional<StabilityRow> ChemicalStabilityForm::condition(
    const FormValues& values, const std::vector<TimeAmountEntry>& pairs,
    const std::vector<StabilityRow>& others, std::optional<FormFailure>& failure) {
    FormRun c(values);
    const auto aw = c.number("aw", C::Number);
    const auto t = c.number("temperature", C::Number);
    failure = c.failure();
    if (!c.ok()) return std::nullopt;
    StabilityCondition cond{*aw, *t, {}, {}};
    for (const auto& p : pairs) {
        cond.times.push_back(p.time);
        cond.amounts.push_back(p.amount);
    }
    // The checks of the collected data: a condition held already, no pairs.
    StabilityData data;
    try {
        // The held conditions are replayed into a fresh StabilityData so that its add() can
        // compare the new one against them. The object is dropped afterwards; the caller's list is
        // not changed here.
        for (const auto& h : others) data.add(toCondition(h));
        data.add(cond);
    } catch (const ChemicalStabilityError& e) {
        failure = FormFailure{{}, e.what(), {}, false};
        return std::nullopt;
    }
    // The row is read back from the data and not from the input, so the caller gets the values as
    // StabilityData keeps them.
    const auto& held = data.conditions().back();
    return StabilityRow{held.aw, held.temperature, held.times, held.amounts};
}

FormOutcome ChemicalStabilityForm::fits(const std::vector<StabilityRow>& conditions,
                                        const std::string& order) {
    FormRun c(FormValues{});
    const bool first = firstOrder(order);
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        const auto& row = conditions[i];
        const ConditionFit fit =
            fitCondition(toCondition(row), first ? KineticOrder::First : KineticOrder::Zero);
        const std::string n = "fit." + std::to_string(i) + ".";
        c.set(n + "aw", fixed(row.aw, 3));
        c.set(n + "temperature", fixed(row.temperature, 3));
        c.set(n + "regression", resultText(fit.slope, 3) + "x+" + resultText(fit.intercept, 3));
        c.set(n + "r2", resultText(fit.r2, 3));
        // First order fits a straight line to the natural logarithm, so the points are converted
        // to lie on the same scale as that line: an amount of 100 is drawn at about 4.605. Zero
        // order draws the amounts as they are.
        std::vector<double> y = row.amounts;
        if (first)
            for (double& v : y) v = std::log(v);
        c.series()["points." + std::to_string(i) + ".x"] = row.times;
        c.series()["points." + std::to_string(i) + ".y"] = y;
        // Indexing creates both line series before the check for times, so a condition without
        // times gets empty lines. That check must stay ahead of the minimum and maximum, which
        // cannot be dereferenced for an empty list.
        auto& lx = c.series()["line." + std::to_string(i) + ".x"];
        auto& ly = c.series()["line." + std::to_string(i) + ".y"];
        if (row.times.empty()) continue;
        const auto [lo, hi] = std::minmax_element(row.times.begin(), row.times.end());
        // Each x is computed from k and not by adding 0.1 repeatedly, which would pile up rounding
        // errors; the 1e-9 keeps the last point from being lost to them. Times from 0 to 7 give 91
        // points, from -1 to 8.
        for (int k = 0; *lo - 1 + 0.1 * k <= *hi + 1 + 1e-9; ++k) {
            lx.push_back(*lo - 1 + 0.1 * k);
            ly.push_back(fit.slope * lx.back() + fit.intercept);
        }
    }
    return std::move(c).finish();
}

FormOutcome ChemicalStabilityForm::calculate(const FormValues& values,
                                             const std::vector<StabilityRow>& conditions,
                                             const CalcLog* log) const {
    FormRun c(values);
    const double temperature = c("T", C::Number);
    const double aw = c("aw", C::Number);
    const double percent = c("left", C::Number);
    // The three numbers are usable only past this check, and a refused field ends the run before
    // anything is logged.
    if (!c.ok()) return std::move(c).finish();
    if (log) {
        CalcLog::Lines in{{"Temperature Of Interest: ", c.value("T")},
                          {"Aw Of Interest: ", c.value("aw")},
                          {"% Left at end of Shelf Life: ", c.value("left")}};
        for (auto& line : conditionLines(conditions)) in.push_back(std::move(line));
        log->saving(in);
    }
    ChemicalStabilityResult r;
    try {
        // Both add() and the calculation can throw ChemicalStabilityError, so both sit inside the
        // try. The inputs are already in the log by then, even if no results follow.
        StabilityData data;
        for (const auto& row : conditions) data.add(toCondition(row));
        r = chemicalStability(
            data, temperature, aw, percent,
            firstOrder(c.value("order")) ? KineticOrder::First : KineticOrder::Zero);
    } catch (const ChemicalStabilityError& e) {
        c.fail(e.what());
        return std::move(c).finish();
    }
    // The inputs are rewritten to three decimals only after success; the calculation above used
    // them unrounded.
    c.set("T", fixed(temperature, 3));
    c.set("aw", fixed(aw, 3));
    c.set("left", fixed(percent, 3));
    c.set("shelf", resultText(r.shelfLife, 3));
    c.set("q10", resultText(r.q10, 3));
    c.set("qa", resultText(r.qa, 3));
    auto fitted = nlohmann::ordered_json::array();
    for (const auto& f : r.conditions)
        fitted.push_back({{"aw", f.aw},
                          {"T", f.temperature},
                          {"slope", f.slope},
                          {"intercept", f.intercept},
                          {"r2", f.r2},
                          {"half_life", f.halfLife}});
    // The data carries the unrounded results along with the fit of each condition, for callers
    // that need more than the displayed text.
    c.data() = {{"L", r.shelfLife}, {"Q10", r.q10}, {"Qa", r.qa}, {"conditions", fitted}};
    if (log)
        log->results({{"Shelf Life: ", c.value("shelf")},
                      {"Q10: ", c.value("q10")},
                      {"Qa: ", c.value("qa")}});
    return std::move(c).finish();
}

}  // namespace hyx::app

// The chemical stability calculator as a form over a list of test conditions: the time/amount
// dialog and the condition dialog are judged here, the conditions' fits are drawn from here,
// and Calculate gives the shelf life, Q10 and Qa. Calculate's field keys are the command
// line's: T, aw, left and the choice order. `hyxtool calc chem-stability` judges its cond
// arguments with the same dialogs' checks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/tool_form.h"

namespace hyx::app {

// One test condition as the list holds it (aw and temperature at four decimals).
struct StabilityRow {
    double aw = 0, temperature = 0;
    std::vector<double> times, amounts;
};

struct TimeAmountEntry {
    double time = 0, amount = 0;
};

class ChemicalStabilityForm : public ToolForm {
public:
    std::string logTitle() const override { return "Chemical Stability"; }
    std::vector<FormField> fields() const;
    FormValues defaults() const override;
    // Calculate without conditions (the window always has its list: see below).
    FormOutcome calculate(const FormValues& values, const CalcLog* log) const override {
        return calculate(values, {}, log);
    }
    // Checks T, aw and left, then the conditions' data; results shelf, q10 and qa (three
    // decimals, "N/A" when they cannot be computed); data L, Q10, Qa and conditions.
    FormOutcome calculate(const FormValues& values, const std::vector<StabilityRow>& conditions,
                          const CalcLog* log) const;

    // The time/amount dialog (keys time, amount): both numbers, held at four decimals as the
    // window lists them (asListed) or as given (the command line).
    static std::optional<TimeAmountEntry> timeAmount(const FormValues& values,
                                                     std::optional<FormFailure>& failure,
                                                     bool asListed = true);
    // The condition dialog (keys aw, temperature) with its pairs: numbers, then the condition
    // held already among others, then no pairs.
    static std::optional<StabilityRow> condition(const FormValues& values,
                                                 const std::vector<TimeAmountEntry>& pairs,
                                                 const std::vector<StabilityRow>& others,
                                                 std::optional<FormFailure>& failure);
    // The index of a pair with this time, or -1.
    static long sameTime(const std::vector<TimeAmountEntry>& pairs, double time);

    // The fits drawn in the window, in the order chosen ("First Order" or "Zero Order"):
    // values "fit.<i>.aw|temperature|regression|r2"; series "points.<i>.x|y" (amounts, or
    // their logarithm for first order) and "line.<i>.x|y" (the fitted line from a day before
    // the first time to a day after the last).
    static FormOutcome fits(const std::vector<StabilityRow>& conditions, const std::string& order);
    static bool firstOrder(const std::string& order);
};

}  // namespace hyx::app

// Chemical stability: the decay of a compound measured at several water activities and
// temperatures, fitted per test condition (first or zero order), the temperature and water
// activity coefficients Q10 and Qa from the first-order half-lives, and the shelf life at a
// storage condition. Times are in days, amounts in any positive unit, temperatures in deg C.
#pragma once

#include <stdexcept>
#include <vector>

#include "support/error.h"

namespace hyx {

class ChemicalStabilityError : public HyxError {
public:
    using HyxError::HyxError;
};

namespace stability_messages {
inline constexpr const char* lengthsDiffer = "Time/Amount data lengths do not match!";
inline constexpr const char* duplicateTime = "Duplicate time entry!";
inline constexpr const char* conditionExists = "Aw/Temperature entry already exists!";
inline constexpr const char* missingData = "Missing Time/Amount data!";
inline constexpr const char* tooFewAws =
    "Invalid Data: There must be at least two water activity entries to complete calculations!";
inline constexpr const char* tooFewTemperatures =
    "Invalid Data: There must be at least two temperature entries for each aw to complete "
    "calculations!";
}  // namespace stability_messages

enum class KineticOrder { First, Zero };

// One test condition; aw and temperature are held with four decimals.
struct StabilityCondition {
    double aw = 0;
    double temperature = 0;
    std::vector<double> times;
    std::vector<double> amounts;
};

// The collected test data in the order entered.
class StabilityData {
public:
    // Checks a condition as the add dialog does, in this order: list lengths, a time given
    // twice, a condition (aw and temperature at four decimals) held already, no pairs. Throws
    // ChemicalStabilityError with the message; adds the condition (aw and temperature rounded)
    // otherwise.
    void add(StabilityCondition condition);
    const std::vector<StabilityCondition>& conditions() const { return conditions_; }
    bool empty() const { return conditions_.empty(); }

private:
    std::vector<StabilityCondition> conditions_;
};

struct ConditionFit {
    double aw = 0;
    double temperature = 0;
    double slope = 0;  // of ln(amount) (first order) or amount (zero order) against time
    double intercept = 0;
    double r2 = 0;
    double halfLife = 0;  // days, from the first-order rate whatever the order shown
};

// The regression of one condition in the chosen order.
ConditionFit fitCondition(const StabilityCondition& c, KineticOrder order);

struct ChemicalStabilityResult {
    double shelfLife = 0;  // days
    double q10 = 0;
    double qa = 0;
    std::vector<ConditionFit> conditions;  // in the order entered
};

// Shelf life at (temperature, aw) until percentLeft % remain, from the first condition
// entered. Throws ChemicalStabilityError tooFewAws or tooFewTemperatures. Values that cannot
// be computed (a condition with one time, amounts that do not decay) come out as NaN.
ChemicalStabilityResult chemicalStability(const StabilityData& data, double temperature, double aw,
                                          double percentLeft, KineticOrder order);

}  // namespace hyx

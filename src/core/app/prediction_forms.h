// The water-activity prediction calculators as forms: the aw of one humectant in water and the
// humectant to add to lower a product's aw, each by Grover or by Norrish. Field keys are the
// command line's keys: humectant, solid_unit, solid, water_unit, water (prediction); humectant,
// water_unit, water, aw_cur, aw_des and the result unit "unit" (amount).
#pragma once

#include <string>
#include <vector>

#include "app/tool_form.h"

namespace hyx::app {

enum class PredictionMethod { Grover, Norrish };

class PredictionFormBase : public ToolForm {
public:
    explicit PredictionFormBase(PredictionMethod m) : method_(m) {}
    virtual std::vector<FormField> fields() const = 0;
    FormValues defaults() const override;
    PredictionMethod method() const { return method_; }

protected:
    std::string methodName() const;
    PredictionMethod method_;
};

// "<method> - Water Activity Prediction of Humectant". Result field: aw (three decimals); data
// aw and E0 (Grover) or aw, Xw and Xs (Norrish). No water leaves nothing to compute: the run
// fails with "Invalid input: Unable to calculate" and data keeps the numbers (not finite).
class AwPredictionForm : public PredictionFormBase {
public:
    using PredictionFormBase::PredictionFormBase;
    std::string logTitle() const override { return methodName() + " Aw Prediction"; }
    std::vector<FormField> fields() const override;
    FormOutcome calculate(const FormValues& values, const CalcLog* log) const override;
};

// "<method> - Prediction of Added Solute to Lower Water Activity". Result field: amount, in
// the unit of the choice "unit"; data a, E0 (Grover), g, kg, lbs and molal.
class AddedSoluteForm : public PredictionFormBase {
public:
    using PredictionFormBase::PredictionFormBase;
    std::string logTitle() const override { return methodName() + " Calculate Solute to Lower Aw"; }
    std::vector<FormField> fields() const override;
    FormOutcome calculate(const FormValues& values, const CalcLog* log) const override;
    // The amount of a calculation's data in a unit ("g", "kg", "lbs", "molal").
    static std::string shown(const nlohmann::ordered_json& data, const std::string& unit,
                             int decimals);
};

}  // namespace hyx::app

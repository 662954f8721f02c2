// The calculators over one isotherm file as forms: the glass transition (a DDI isotherm and the
// smoothed second derivative of its moisture) and the surface area (chi or BET method). Field
// keys: iso (the file), and method for the surface area.
#pragma once

#include <string>
#include <vector>

#include "app/tool_form.h"

namespace hyx::app {

class IsothermFileForm : public ToolForm {
public:
    explicit IsothermFileForm(std::string isoPath = {}) : isoPath_(std::move(isoPath)) {}
    virtual std::vector<FormField> fields() const = 0;
    FormValues defaults() const override;

protected:
    std::string isoPath_;
};

// Series "aw" and "moisture" (every row) and "d2_aw" and "d2" (the second derivative); data d1,
// d2 and aw (of the second series). Nothing is logged after the calculation.
class GlassTransitionForm : public IsothermFileForm {
public:
    using IsothermFileForm::IsothermFileForm;
    std::string logTitle() const override { return "Glass Transition"; }
    std::vector<FormField> fields() const override;
    FormOutcome calculate(const FormValues& values, const CalcLog* log) const override;
};

// Result field "area" (four decimals, N/A when it cannot be computed); data area (and slope by
// the chi method). Series: by chi "chi", "chi_moisture", "aw", "moisture"; by BET "aw",
// "moisture" and "bet".
class SurfaceAreaForm : public IsothermFileForm {
public:
    using IsothermFileForm::IsothermFileForm;
    std::string logTitle() const override { return "Surface Area"; }
    std::vector<FormField> fields() const override;
    FormOutcome calculate(const FormValues& values, const CalcLog* log) const override;
    static bool isBet(const std::string& method);
};

}  // namespace hyx::app

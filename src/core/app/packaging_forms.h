// The four packaging calculators as forms: water activity in a package, shelf life, the WVTR
// measured in an environmental chamber and the WVTR a wanted shelf life needs, with the slope
// source they share. Field keys are the command line's keys (M, A, T_amb, h, a_i, ...); the
// choices are "by" (W or P, the WVTR row or the permeance row) and "source" (s, b or iso: the
// slope typed in, the DLP coefficients b1 b2 b3, or an isotherm file).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/tool_form.h"

namespace hyx::app {

// The slope source: "source" picks s, the coefficients b1 b2 b3 or the isotherm file iso.
namespace slope_source {
inline constexpr const char* kTyped = "s";
inline constexpr const char* kCoefficients = "b";
inline constexpr const char* kFile = "iso";
// The fields of the box "Please enter a slope, DLP coefficients (b1,b2,b3), or an Isotherm
// file"; iso starts with isoPath.
std::vector<FormField> fields(const std::string& isoPath);
// b1..b3 of the chosen source: the typed coefficients (each rewritten with 4 decimals) or
// the file's dlpCoef. A file that cannot be read, or has no usable DLP fit, fails the run with
// "Isotherm PATH has missing or bad DLP data!" (the reason names what went wrong).
std::optional<std::array<double, 3>> coefficients(FormRun& run);
// The slope: typed (rewritten with 4 decimals) or the DLP slope between aInitial and h
// (fraction); a slope that cannot be computed fails the run with its message.
std::optional<double> slope(FormRun& run, double aInitial, double h);
struct Slope {
    double alpha = 0;  // percent per aw
    double s = 0;      // g/g
};
std::optional<Slope> dlpSlope(FormRun& run, const std::array<double, 3>& b, double aInitial,
                              double h);
}  // namespace slope_source

class PackagingForm : public ToolForm {
public:
    explicit PackagingForm(std::string isoPath = {}) : isoPath_(std::move(isoPath)) {}
    // Every field of the window, in the order the window shows them.
    virtual std::vector<FormField> fields() const = 0;
    FormValues defaults() const override;

protected:
    std::string isoPath_;
};

// Calculate Water Activity in a Package. Result field: aw.
class AwInPackageForm : public PackagingForm {
public:
    using PackagingForm::PackagingForm;
    std::string logTitle() const override { return "Calculate Aw in Package"; }
    std::vector<FormField> fields() const override;
    FormOutcome calculate(const FormValues& values, const CalcLog* log) const override;
};

// Calculate Shelf Life of Product in Package. Result field: L in the unit of the choice
// "unit" ("Days", "Hours" or "Seconds"); data holds L in days.
class ShelfLifeForm : public PackagingForm {
public:
    using PackagingForm::PackagingForm;
    std::string logTitle() const override { return "Calculate Shelf Life"; }
    std::vector<FormField> fields() const override;
    FormOutcome calculate(const FormValues& values, const CalcLog* log) const override;
    static const std::vector<std::string>& units();
    // A shelf life in days as shown in a unit of units().
    static std::string shown(double days, const std::string& unit);
};

// Calculate Package WVTR Using Environmental Chamber and an Isotherm. Results: W and P.
class PackageConductForm : public PackagingForm {
public:
    using PackagingForm::PackagingForm;
    std::string logTitle() const override { return "Calculate Package WVTR"; }
    std::vector<FormField> fields() const override;
    FormOutcome calculate(const FormValues& values, const CalcLog* log) const override;
};

// Calculate Package WVTR to Give Specific Shelf Life. Results: W and P.
class PackageConductNeededForm : public PackagingForm {
public:
    using PackagingForm::PackagingForm;
    std::string logTitle() const override { return "Calcuate Package WVTR Needed"; }
    std::vector<FormField> fields() const override;
    FormOutcome calculate(const FormValues& values, const CalcLog* log) const override;
};

}  // namespace hyx::app

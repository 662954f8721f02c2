// Mixing dry ingredients of different water activities: the water activity they settle at and
// each one's final moisture content, by the chi method (straight lines of moisture against
// chi = -ln(-ln aw)) or the DLP method (the DLP models averaged by dry-mass fraction).
// Moisture contents are percent on the isotherm files' basis (dry basis).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "model/value.h"
#include "support/error.h"
#include "tools/isotherm_file.h"

namespace hyx {

class MixingError : public HyxError {
public:
    using HyxError::HyxError;
};

inline constexpr const char* kNoDataInAwRange =
    "Invalid Data: No data found in water activity range!";

// chi = -ln(-ln aw), held as a 32-bit float.
double chiOf(double aw);

struct ChiLine {
    double slope = 0;  // moisture per unit chi, as fitted (may be negative)
    double intercept = 0;
    std::size_t points = 0;
};

// The straight line of moisture (row position 19) on chi over an isotherm's rows whose aw
// (position 3) lies in [lowAw, highAw]; when the first row is a DVS reading (type 5), only
// its equilibration and end rows (types 4 and 6) count. Rows without numbers are skipped.
// No row in range gives points == 0 and NaN slope and intercept.
ChiLine chiLine(const Value::List& rows, double lowAw, double highAw);

// Initial moisture of an ingredient at aw when it is added to the list.
// Chi method: |slope| chi(aw) + intercept of the line over the isotherm's whole aw range.
double chiInitialMoisture(const Value::List& rows, double aw);
// DLP method: the DLP model fitted to all rows (aw against moisture). Throws FitError when it
// cannot be fitted.
double dlpInitialMoisture(const Value::List& rows, double aw);

// The ingredient list as Calculate reads it: the listed (three-decimal) values.
struct MixingIngredient {
    std::string name;
    double aw = 0;
    double mass = 0;       // g
    double initialMc = 0;  // percent dry basis
};

struct DryBasis {
    std::vector<double> fractions;  // dry-mass fractions, 32-bit
    double averageMc = 0;           // M = sum f_i m_i
};
DryBasis dryMassFractions(const std::vector<MixingIngredient>& ingredients);

struct ChiMixing {
    double aw = 0;
    double chi = 0;  // final chi X
    double averageMc = 0;
    std::vector<double> fractions;
    std::vector<double> finalMc;
    std::vector<double> slopes;  // |slope| of each chi line
    std::vector<double> intercepts;
};
// rows[i] are the isotherm rows of ingredient i. Throws MixingError kNoDataInAwRange when an
// ingredient's isotherm has no row between the smallest and largest initial aw.
ChiMixing mixByChi(const std::vector<MixingIngredient>& ingredients,
                   const std::vector<const Value::List*>& rows);

struct DlpMixing {
    double aw = 0;  // equilibrium aw, strictly inside (0, 1)
    double averageMc = 0;
    std::vector<double> fractions;
    std::vector<double> combined;  // B0..B3, 32-bit
    std::vector<double> finalMc;
};
// coefficients[i] is the dlpCoef (b0..b3) of ingredient i's file.
DlpMixing mixByDlp(const std::vector<MixingIngredient>& ingredients,
                   const std::vector<std::vector<double>>& coefficients);

// A point of the mixing charts.
struct MixingPoint {
    double x = 0, y = 0;
};

// An ingredient's isotherm as the charts plot it, (aw, moisture): for an isotherm whose first
// row is a DVS reading or an equilibration point (type 5 or 4), only its equilibration and end
// rows (types 4 and 6); otherwise every row with both numbers.
std::vector<MixingPoint> plottedIsotherm(const Value::List& rows);
// The rows chiLine fits over, as (chi, moisture) points in row order.
std::vector<MixingPoint> chiLinePoints(const Value::List& rows, double lowAw, double highAw);
// The combined DLP curve at aw = 0.10, 0.11, ..., 0.99 without the aw above maxAw.
std::vector<MixingPoint> combinedDlpCurve(const std::vector<double>& combined, double maxAw);

// The initial moisture the add dialog lists for an ingredient of this isotherm at aw. Throws
// MixingError: by the DLP method "Isotherm PATH has missing or bad DLP data!" when the model
// cannot be fitted; by the chi method kNoDataInAwRange when the isotherm has no line.
double ingredientInitialMoisture(const Value::List& rows, double aw, bool chiMethod,
                                 const std::string& path);
// b0..b3 of an ingredient's file; throws MixingError "Isotherm PATH has missing or bad DLP
// data!" when the file has none or b0 is not a number.
std::vector<double> mixingDlpCoefficients(const IsothermFileData& iso, const std::string& path);

}  // namespace hyx

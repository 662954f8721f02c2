// The temperature effect on water activity (Clausius-Clapeyron): ln aw against 1000 / T(K) at
// one moisture content is a straight line whose slope gives the heat of sorption, and from
// it the water activity at another temperature. T(K) = T(degC) + 273; R = 8.314 J/(mol K).
#pragma once

#include <stdexcept>
#include <vector>

#include "model/value.h"
#include "support/error.h"

namespace hyx {

class TemperatureEffectError : public HyxError {
public:
    using HyxError::HyxError;
};

inline constexpr const char* kEnterThreeEntries = "Please enter at least 3 entries!";
inline constexpr const char* kEnterFile = "Please enter a file!";
inline constexpr const char* kEnterTemperatures = "Please enter temperatures for file analysis!";
inline constexpr const char* kNoDataNearValues = "No data exists that is near the given values.";
inline constexpr const char* kNoRegression =
    "Invalid Data: Not enough data to find linear regression!";

struct SorptionPoint {
    double aw = 0;
    double celsius = 0;
};

// The points one isotherm file gives at moisture content mc, temperatures temps (degC, in that
// order) and direction (1 adsorption, 0 desorption): for each temperature the rows within 1 degC
// (strictly) of it in that direction take that temperature; DVS equilibration points (method
// 1, type 4) and DDI rows (method 0) form a group per temperature. From each non-empty DVS
// group, then each non-empty DDI group, in temperature order, the row whose moisture is
// closest to mc (the first of equals) gives one point.
std::vector<SorptionPoint> isothermSorptionPoints(const Value::List& rows, double mc,
                                                  const std::vector<double>& temps, int direction);

struct HeatOfSorption {
    double slope = 0;  // of ln aw on 1000 / T(K)
    double intercept = 0;
    double rSquared = 0;
    double hOverR = 0;  // K, 1000 * slope
    double heat = 0;    // J/mol, hOverR * 8.314
    // True when slope, intercept and R squared are all numbers.
    bool valid() const;
};

// The least-squares line through the points (x = 1000 / (T + 273), y = ln aw, as 32-bit
// floats). Fewer than two points or a single temperature give NaN.
HeatOfSorption heatOfSorption(const std::vector<SorptionPoint>& points);

// aw at celsius from the point (aw2, t2): aw2 exp(-(H/R) (1/(273 + t2) - 1/(273 + celsius))).
// Not limited to 1.
double predictWaterActivity(double hOverR, const SorptionPoint& second, double celsius);

}  // namespace hyx

// Glass transition: a DDI isotherm and the smoothed second derivative of its moisture content,
// from which the user reads where the curvature changes. The smoothing is the 11-point
// Savitzky-Golay first-derivative filter (quadratic fit, unit spacing) over the row sequence,
// applied twice; only the points with a full window are kept (no edge values).
#pragma once

#include <stdexcept>
#include <vector>

#include "model/value.h"
#include "support/error.h"

namespace hyx {

class GlassTransitionError : public HyxError {
public:
    using HyxError::HyxError;
};

namespace glass_messages {
inline constexpr const char* notDdi = "Invalid file: Must contain DDI data!";
inline constexpr const char* tooFewPoints =
    "Invalid Data: Not enough data points in isotherm file to complete calculations!";
}  // namespace glass_messages

// sum_{k=-5..5} k * y[i+k] / divisor for every i with a full window (5 <= i <= n-6), each
// kept as a 32-bit float; empty when n < 11.
std::vector<float> savitzkyGolayDerivative11(const std::vector<double>& y, double divisor);

struct GlassTransitionCurves {
    std::vector<double> aw;        // every row
    std::vector<double> moisture;  // every row
    std::vector<float> d1;         // first series: n - 10 values, value k at row k + 5
    std::vector<float> d2;         // second series: n - 20 values, value k at row k + 10
    std::vector<double> d2Aw;      // aw of rows 10 to n - 11
};

// The curves of an isotherm's rows. Throws GlassTransitionError notDdi when any row's method
// (position 9) is not 0, tooFewPoints with fewer than 21 rows; IsothermFileError when a row
// lacks its water activity or moisture.
GlassTransitionCurves glassTransition(const Value::List& rows);

}  // namespace hyx

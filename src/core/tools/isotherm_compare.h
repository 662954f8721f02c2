// The quantities the comparison of isotherm files plots: per file its rows' measured values,
// water potential and cumulative time, and the stored model values paired with the rows they
// were fitted to; the axis choices and their fallback orders.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hyx {

struct IsothermEntry {
    std::vector<double> aw, moisture, weight, temperature, mpa;
    std::vector<int> type;
    std::optional<std::vector<double>> cumSeconds;  // absent when the rows carry no times
    bool hasWeights = false;
    std::optional<std::vector<double>> dlp, gab, bet;
    bool dvs = false;  // the first row is a DVS reading or an equilibration point
};

// Reads an isotherm file (`GetSpecificData`). Throws IsothermFileError or ObjectStreamError.
IsothermEntry GetSpecificData(const std::string& fileName);

// Cumulative times from the first: cum_i = t_i - t_(i-1) + cum_(i-1), as 32-bit floats.
std::vector<double> CalcTimeInMin_start0(const std::vector<double>& times);

// Axis names offered, in the order of the choices; the initial choices.
const std::vector<std::string_view>& compareXAxes();
const std::vector<std::string_view>& compareYAxes();
inline constexpr std::string_view kCompareInitialX = "Cumulative Time (hr)";
inline constexpr std::string_view kCompareInitialY = "Water Activity";
// The next axis in the fallback order after `name`.
std::string nextXAxis(std::string_view name);
std::string nextYAxis(std::string_view name);

struct ComparisonSeries {
    std::vector<double> x, y;
};
enum class MissingAxis { None, X, Y };
// The points of one entry; `missing` says which chosen quantity the entry lacks (then the
// series is empty).
ComparisonSeries comparisonSeries(const IsothermEntry& entry, std::string_view x,
                                  std::string_view y, MissingAxis* missing);

inline constexpr const char* kMissingAxisData =
    "Missing data for this axis, switching to an axis that contains data.";

}  // namespace hyx

// What the temperature-effect window decides without the toolkit: the calculation log lines of
// its inputs and results, the points of a Calculate (typed pairs or isotherm files), the chart
// of ln aw against 1000 / T(K) with the regression line, and the prediction.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/calc_form.h"
#include "chart/plot_model.h"
#include "tools/temperature_effect.h"

namespace hyx::app {

inline constexpr const char* kHeatSorptionLogTitle = "Temperature Heat Sorption";
inline constexpr const char* kCalculateHeatFirst = "Please Calculate a Heat Sorption value!";

// The window's inputs when Calculate is pressed, as they are listed and typed.
struct HeatSorptionInputs {
    bool useFiles = true;
    std::vector<std::pair<std::string, std::string>> pairs;  // temperature (C), aw
    std::vector<std::string> files;
    std::vector<std::string> temperatures;  // specified temperatures (C)
    std::string moisture;                   // the moisture field's text
    int direction = 1;                      // 1 adsorption, 0 desorption
};

// "Saving data...", the mode, the moisture text, then each non-empty list ("No data entered"
// when all three are empty).
void logHeatSorptionInputs(const CalcLog& log, const HeatSorptionInputs& in);

// The points of a Calculate: the pairs in list order (data mode, at least three), or for each
// file in list order its points at moisture mc (file mode). Throws TemperatureEffectError
// with the message to show; a file that cannot be read throws its reader's error.
std::vector<SorptionPoint> heatSorptionPoints(const HeatSorptionInputs& in, double mc);

// The result lines written after a successful Calculate.
void logHeatSorptionResults(const CalcLog& log, const HeatOfSorption& h);

// "f(x) = <slope> x + <intercept>\nR^2 = <R squared>", four decimals each ("N/A" for a
// number that cannot be computed, here and in the logged results).
std::string regressionText(const HeatOfSorption& h);

// The chart: the points as circles (#3498db, white edge) and, given a fit, the regression line
// (#e74c3c) from min(x) - 1 to max(x) + 1 in steps of 0.1, labelled with regressionText on one
// line. Axis labels "1000/Temp(K-1)" and "ln(aw)".
chart::GraphicsList heatSorptionChart(const std::vector<SorptionPoint>& points,
                                      const std::optional<HeatOfSorption>& fit);

// "X: %f\nY: %f", the label of a clicked point.
std::string heatPointLabel(chart::PointD p);

}  // namespace hyx::app

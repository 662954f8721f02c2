// The temperature-effect calculator as a form over three lists: temperature/aw pairs typed in
// (data mode), or isotherm files measured at several temperatures with the temperatures to
// use, a moisture content and a sorption direction (file mode). Calculate gives the heat of
// sorption from the line of ln aw against 1000 / T(K); Predict gives the water activity at
// another temperature from that line. The window keeps the lists and draws; `hyxtool calc
// heat-sorption` judges its arguments as the add dialogs do and calculates alike.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/tool_form.h"
#include "chart/plot_model.h"

namespace hyx::app {

inline constexpr const char* kHeatSorptionLogTitle = "Temperature Heat Sorption";
inline constexpr const char* kCalculateHeatFirst = "Please Calculate a Heat Sorption value!";
inline constexpr const char* kFileNotSelected = "Invalid file: File not selected!";

// The window's inputs when Calculate is pressed, as they are listed and typed.
struct HeatSorptionInputs {
    bool useFiles = true;
    std::vector<std::pair<std::string, std::string>> pairs;  // temperature (C), aw
    std::vector<std::string> files;
    std::vector<std::string> temperatures;  // specified temperatures (C)
    std::string moisture;                   // the moisture field's text
    int direction = 1;                      // 1 adsorption, 0 desorption
};

// An add dialog's entry judged: the list's cells, or why not (failure.field names the
// dialog's field).
struct ListEntry {
    std::vector<std::string> cells;
    std::optional<FormFailure> failure;
    bool ok() const { return !failure; }
};

class HeatSorptionForm {
public:
    HeatSorptionForm();
    ~HeatSorptionForm();
    HeatSorptionForm(const HeatSorptionForm&) = delete;
    HeatSorptionForm& operator=(const HeatSorptionForm&) = delete;

    // "temperature" and "aw", numbers, listed with four decimals.
    static ListEntry pair(const FormValues& values);
    // "temperature", a number, listed with four decimals.
    static ListEntry temperature(const FormValues& values);
    // "file", an isotherm file name, listed as typed.
    static ListEntry file(const FormValues& values);
    // A listed number as its edit dialog starts (three decimals); other text as it stands.
    static std::string editText(const std::string& listed);

    // Calculate. Logs the inputs ("Saving data...", the mode, the moisture text, each
    // non-empty list, or "No data entered"), then judges in order: file mode the moisture
    // (rewritten with four decimals), the files, the temperatures, the points found near
    // them, the line; data mode at least three pairs. Values: "heat", the heat of sorption
    // (J/mol K) as shown. Data: points ([aw, degC]), slope, intercept, r2, h_over_r, h.
    // Series "points.x|y" (1000 / T(K), ln aw) and with a line "line.x|y", when the chart
    // changes: a file-mode calculation without a line shows its points alone. A calculation
    // that succeeds logs its results and becomes the line Predict uses.
    FormOutcome calculate(const HeatSorptionInputs& in, const CalcLog* log);

    // The chart the last calculation drew (empty axes before): the points as circles
    // (#3498db, white edge) and the regression line (#e74c3c) from min(x) - 1 to max(x) + 1
    // in steps of 0.1, labelled "f(x) = <slope> x + <intercept> R^2 = <R squared>" (four
    // decimals). Axis labels "1000/Temp(K-1)" and "ln(aw)".
    chart::GraphicsList chart() const;

    // Predict at "predict_at" (degC, rewritten with three decimals): "predicted", the water
    // activity as shown (three decimals), data aw_pred. Refused with kCalculateHeatFirst
    // until a calculation has succeeded. Logs the heat, the temperature and the prediction.
    FormOutcome predict(const FormValues& values, const CalcLog* log) const;

private:
    struct Line;
    std::unique_ptr<Line> fitted_;  // the last successful calculation
    std::unique_ptr<Line> drawn_;   // what the chart shows
};

// "X: %f\nY: %f", the label of a clicked point.
std::string heatPointLabel(chart::PointD p);

}  // namespace hyx::app

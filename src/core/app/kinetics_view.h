// What the Kinetics of Isotherm window shows, without the toolkit: the steps of the current
// test with every model fitted, the steps list, the results table of one step (the best model
// by AICc marked), its chart (readings, fitted curves, the best model's equilibrium line) and
// the results of every step as CSV for Copy and Export.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chart/plot_model.h"
#include "model/value.h"
#include "support/error.h"
#include "tools/kinetics.h"

namespace hyx {
class Progress;
}

namespace hyx::app {

inline constexpr const char* kKineticsTitle = "Kinetics of Isotherm";
// Shown when the command finds no document to analyse.
inline constexpr const char* kKineticsNoDocument = kKineticsNeedsDvs;

// True when the document holds a DVS reading (method DVS, data type 5); stops at the first.
bool hasDvsReadings(const Value& testDocument);

struct KineticsView {
    std::vector<KineticStepResult> steps;
    std::vector<KineticModel> models;
    double thicknessMm = 0;  // NaN: not given, no diffusion model
    bool hasMoisture = false;
};

// A test that cannot be analysed; the message is shown to the user.
class KineticsError : public HyxError {
public:
    using HyxError::HyxError;
};

// Every step of the test with the single and double exponential, and the diffusion model when
// a thickness (mm, above 0) is given. Throws one of our errors with the message shown
// (KineticsError: kKineticsNeedsDvs or a thickness not above 0; a record that cannot be read).
KineticsView analyzeKineticsDocument(const Value& testDocument, std::optional<double> thicknessMm);

// The same in two parts, for the window: the steps are read at once (with the same refusals),
// and the fits, the long part, run in the background on what was read.
struct KineticsInput {
    ValuePtr document;  // read again for the moisture settings; nobody changes it meanwhile
    std::vector<KineticStep> steps;
    std::optional<double> thicknessMm;
};
KineticsInput kineticsInput(ValuePtr testDocument, std::optional<double> thicknessMm);
// Reports "Fitting step N of M..." before each step and stops with the steps fitted so far
// once cancelled.
KineticsView fitKineticsInput(const KineticsInput& input, Progress& progress);

// The steps list: "Step", "Stage", "Direction", "aw", "Points", "Complete".
const std::vector<std::string>& kineticsStepColumns();
std::vector<std::vector<std::string>> kineticsStepRows(const KineticsView& view);

// The results table of one step, one row per model: "Model", "Best", "R²", "AICc",
// "Equilibrium (mg)", "95 % interval (mg)", "Moisture (%)", "Reached (%)", "Time to 99 %
// (min)", "Coefficients ± SE". A model that was not fitted shows its message in the
// coefficients column. "Best" holds "★" for the lowest AICc.
const std::vector<std::string>& kineticsResultColumns();
std::vector<std::vector<std::string>> kineticsResultRows(const KineticStepResult& step);

// Every step's results, one line per step and model, with a header line; numbers in full
// precision, undefined ones empty, fields quoted where they need it.
std::string kineticsCsv(const KineticsView& view);

// The chart of one step: readings (mg against minutes), each fitted model's curve over the
// step (and beyond it to its time to 99 % for an unfinished step), the best model's
// equilibrium as a dashed level line.
chart::GraphicsList kineticsChart(const KineticStepResult& step, double thicknessMm);
// Where the chart's curves end (minutes): the last reading, or for an unfinished step the best
// model's time to 99 % (at most ten times the readings' span).
double kineticsChartEnd(const KineticStepResult& step);
// The chart's time range: up to that end with a margin of 2 % on each side.
chart::Range kineticsXRange(const KineticStepResult& step);

}  // namespace hyx::app

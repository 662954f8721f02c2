// Sorption kinetics of a DVS test: the humidity steps of its records and, per step, fits of
// the weight against time with a single exponential, the double exponential (parallel
// exponential kinetics) and Fickian diffusion into a plane sheet exposed on one face.
// Time is in minutes from the step's first record, weights in mg, thickness in mm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"
#include "tools/curve_fit.h"

namespace hyx {

class Value;
struct ProcessedData;

enum class KineticModel { Exponential, Pek, Fick };

inline constexpr KineticModel kKineticModels[] = {KineticModel::Exponential, KineticModel::Pek,
                                                  KineticModel::Fick};

// "exponential", "pek", "fick".
const char* kineticModelName(KineticModel model);
// "Single exponential", "Double exponential (PEK)", "Fickian diffusion".
const char* kineticModelTitle(KineticModel model);
std::optional<KineticModel> kineticModelFromName(const std::string& name);
// The coefficients' names in order: w0 delta tau | w0 delta1 tau1 delta2 tau2 | w0 delta D.
const std::vector<std::string>& kineticCoefficientNames(KineticModel model);

inline constexpr const char* kKineticsNeedsDvs = "Kinetics needs DVS readings: this test has none.";
inline constexpr const char* kKineticsNeedsThickness =
    "The diffusion model needs the sample thickness (--thickness MM).";
inline constexpr const char* kKineticsThicknessPositive = "The thickness must be above 0 mm.";
// "There is no step N: the test has M steps."
std::string noSuchStepMessage(std::size_t step, std::size_t stepCount);
// "Too few points for this model: N given, M needed."
std::string tooFewPointsMessage(std::size_t given, std::size_t needed);

// One humidity step: consecutive DVS readings (method 1, data type 5) and the Equilibration
// Point or Endpoint record that closes it. Records of other methods or types lie outside
// every step and do not interrupt one. A run that no record closes is an unfinished step.
struct KineticStep {
    std::size_t number = 0;      // from 1
    std::int64_t stage = 0;      // stage index + 1 of the last record
    bool adsorption = true;      // sorption direction of the last record
    double aw = 0;               // water activity of the last record
    bool complete = false;       // closed by an Equilibration Point or Endpoint record
    std::vector<double> t;       // minutes since the step's first record
    std::vector<double> weight;  // mg
    std::size_t skipped = 0;     // records left out: weight negative or not a number
    std::size_t firstRecord = 0, lastRecord = 0;  // positions in the record list

    double duration() const;  // t of the last point; NaN without points
};

std::vector<KineticStep> kineticSteps(const std::vector<Record>& records);
// The steps of a test document's records. Throws ProcessingError for a record that cannot be
// parsed.
std::vector<KineticStep> kineticSteps(const Value& testDocument);

// Fickian uptake of a plane sheet exposed on one face: 1 - sum 8/((2n+1)^2 pi^2)
// exp(-(2n+1)^2 pi^2 x / 4), x = D t / L^2, to 1e-12 absolute; the short-time form for small x.
// 0 for x = 0, NaN for x < 0 or not a number.
double planeSheetUptake(double x);

// The model's weight at t minutes; thicknessMm is used by the diffusion model only.
double kineticModelValue(KineticModel model, const std::vector<double>& coef, double t,
                         double thicknessMm);

// The moisture content a weight corresponds to, as the grid computes it.
struct MoistureScale {
    std::optional<double> dryWeight;  // mg; absent when the test has no moisture settings
    bool wetBasis = true;
    double wetOffset = 0;  // subtracted from wet-basis values

    std::optional<double> moistureAt(double weight) const;
};
MoistureScale moistureScaleOf(const ProcessedData& processed);

struct KineticFit {
    KineticModel model = KineticModel::Exponential;
    std::string error;  // empty when fitted
    CurveFit fit;
    double equilibrium = 0;        // mg
    double equilibriumSe = 0;      // NaN when undefined
    double ciLow = 0, ciHigh = 0;  // 95 % interval; NaN when the se is undefined
    std::optional<double> equilibriumMc;
    double reached = 0;   // (last weight - w0) / (equilibrium - w0); NaN when equal
    double timeTo99 = 0;  // minutes; NaN when the curve never makes 99 %

    bool fitted() const { return error.empty(); }
};

// Fits one model to a step. A failure is returned in `error`, never thrown.
KineticFit fitKinetics(const KineticStep& step, KineticModel model, double thicknessMm,
                       const MoistureScale& moisture);

struct KineticStepResult {
    KineticStep step;
    std::vector<KineticFit> fits;  // in the order asked for
    int best = -1;                 // index into fits of the lowest AICc; -1 when none has one
};

// The models asked for at every step (or one step).
std::vector<KineticStepResult> analyzeKinetics(const std::vector<KineticStep>& steps,
                                               const std::vector<KineticModel>& models,
                                               double thicknessMm, const MoistureScale& moisture);

}  // namespace hyx

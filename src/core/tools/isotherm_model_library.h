// The isotherm model library: seventeen sorption-isotherm models fitted by least squares to
// the moisture content (percent) against water activity of the points "Calculate Models"
// uses, ranked by AICc, and the hysteresis area between the two branches.
// GAB, BET and DLP are the fits of isotherm_models.h (same points, start values and
// coefficients); the others are fitted to the moisture itself from start values of their
// linearised forms. Points are taken at single precision, as the stored isotherms are.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/curve_fit.h"
#include "tools/isotherm_models.h"

namespace hyx {

struct LibraryModelInfo {
    std::string name;                       // "GAB", "Oswin", ...
    std::string formula;                    // e.g. "a*(aw/(1-aw))^b"
    std::vector<std::string> coefficients;  // in order
    bool belowHalfOnly = false;             // fitted to the points with aw < 0.5 only (BET)
};

// The models in table order.
const std::vector<LibraryModelInfo>& libraryModels();

// Model m (index into libraryModels()) at one water activity; NaN where it is not defined.
double libraryModelValue(std::size_t m, const std::vector<double>& coef, double aw);

inline constexpr std::size_t kModelLibraryMinimumPoints = 3;
// "Model fitting needs at least 3 points; N given."
std::string tooFewModelPointsMessage(std::size_t given);

struct LibraryFit {
    std::size_t model = 0;  // index into libraryModels()
    std::size_t points = 0;
    std::string error;  // empty when fitted
    CurveFit fit;
    double rmse = 0;
    int rank = 0;  // from 1 by AICc; 0 when the fit has no AICc or failed

    bool fitted() const { return error.empty(); }
};

struct Hysteresis {
    double awFrom = 0, awTo = 0;
    double area = 0;  // integral of (desorption - adsorption) moisture over aw
};

struct ModelLibraryResult {
    std::size_t points = 0;
    std::vector<LibraryFit> models;  // ranked, then unranked fitted, then failed in table order
    std::optional<Hysteresis> hysteresis;
};

// Fits every model. Throws FitError(tooFewModelPointsMessage) for fewer than 3 points.
ModelLibraryResult fitModelLibrary(const ModelPoints& points);

// The area between the branches over the aw range both cover, each branch joined point to
// point in aw order (points at the same aw averaged); absent unless both branches have two
// distinct water activities that overlap.
std::optional<Hysteresis> hysteresisArea(const ModelPoints& points);

}  // namespace hyx

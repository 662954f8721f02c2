// Surface area of a sorbing solid from its isotherm, by the chi method (slope of moisture
// against chi = -ln(-ln aw), times the area of a water molecule layer) or from the BET
// monolayer moisture. Moisture is percent on the isotherm's basis; the area is in m2 per g
// of solid.
#pragma once

#include <optional>
#include <stdexcept>
#include <vector>

#include "support/error.h"
#include "tools/isotherm_file.h"

namespace hyx {

class SurfaceAreaError : public HyxError {
public:
    using HyxError::HyxError;
};

enum class SurfaceAreaMethod { Chi, BET };

struct ChiSurfaceArea {
    double area = 0;   // m2/g solid; NaN when fewer than two rows have a chi
    double slope = 0;  // moisture per unit chi
    double intercept = 0;
    std::vector<float> chi;        // the rows used, in file order (32-bit, as computed)
    std::vector<double> moisture;  // moisture of the same rows
};

// chi = -ln(-ln aw) of every row with 0 < aw < 1 (where chi is finite); area = slope / 100 *
// 3530 * 1.84. Throws IsothermFileError when a row lacks its water activity or moisture.
ChiSurfaceArea chiSurfaceArea(const Value::List& rows);

// m0 / 100 from the file's BET coefficients (c, m0). Throws SurfaceAreaError when the file
// holds no BET coefficients.
double betSurfaceArea(const IsothermFileData& file);
// The BET curve c m0 aw / ((1 - aw)(1 - c ln(1 - aw))) drawn beside the isotherm.
double betSurfaceCurve(double c, double m0, double aw);

}  // namespace hyx

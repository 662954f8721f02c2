// The water activity and moisture content of every row of an isotherm, in file order, for the
// tools that read an isotherm as a curve (glass transition, surface area).
#pragma once

#include <vector>

#include "model/value.h"

namespace hyx {

struct IsothermSeries {
    std::vector<double> aw;        // position 3
    std::vector<double> moisture;  // position 19, percent on the file's basis
};

// Throws IsothermFileError when a row is not a list or lacks either number.
IsothermSeries isothermSeries(const Value::List& rows);

}  // namespace hyx

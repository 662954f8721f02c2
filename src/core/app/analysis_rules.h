// When the Tools menu offers the analyses of the current document: the kinetics for a test with
// DVS readings, the model library for a document that can give points a model can use. They
// read the current document's records (codes only, stopping early), never the instrument.
#pragma once

#include "app/command.h"

namespace hyx::app {

bool currentHasDvsReadings(const CommandState& s);
bool currentHasModelPoints(const CommandState& s);

inline constexpr EnableRule WhenCurrentHasDvsReadings{"WhenCurrentHasDvsReadings",
                                                      currentHasDvsReadings};
inline constexpr EnableRule WhenCurrentHasModelPoints{"WhenCurrentHasModelPoints",
                                                      currentHasModelPoints};

}  // namespace hyx::app

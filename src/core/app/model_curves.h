// Model Curves (View menu): the DLP, GAB and BET models of every drawn document as smooth
// curves over its moisture points, when water activity is the principal axis. An isotherm
// document draws the models stored in its file; a test document's models are fitted from its
// equilibrium points as Calculate Models fits them (water activity as shown with four
// decimals, moisture with two), each model on its own, so a model that cannot be fitted is
// simply not drawn.
#pragma once

#include <map>
#include <string>

#include "model/series_builder.h"
#include "model/value.h"
#include "model/view_state.h"

namespace hyx::app {

// Steps of the curve between the lowest and highest water activity drawn.
inline constexpr int kModelCurveSteps = 200;

// Fills data.modelCurves for the drawn documents (nothing when view.modelCurves is off or
// the principal axis is not water activity). BET is drawn only below aw 0.5, where it is
// fitted. Never throws: a document whose models cannot be had gets no curves.
void addModelCurves(RefreshData& data, const std::map<std::string, ValuePtr>& openFiles,
                    const ViewState& view);

}  // namespace hyx::app

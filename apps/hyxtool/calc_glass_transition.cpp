// hyxtool calc glass-transition: the smoothed first and second derivatives of a DDI
// isotherm's moisture content.
#include <vector>

#include "calc_core_refusal.h"
#include "calc_inputs.h"
#include "tools/glass_transition.h"

namespace hyxtool::calc {

namespace {

Json floats(const std::vector<float>& values) {
    return numbers(std::vector<double>(values.begin(), values.end()));
}

Json runGlassTransition(const Inputs& in) {
    const hyx::IsothermFileData file = readIsotherm(in.text("iso"));
    const auto curves =
        refusingOn<std::runtime_error>([&] { return hyx::glassTransition(file.rows()); });
    return {{"d1", floats(curves.d1)}, {"d2", floats(curves.d2)}, {"aw", numbers(curves.d2Aw)}};
}

Register glassTransitionCalc{{.name = "glass-transition",
                              .summary = "smoothed derivatives of a DDI isotherm",
                              .keys = "iso=PATH",
                              .single = {"iso"},
                              .run = runGlassTransition}};

}  // namespace

}  // namespace hyxtool::calc

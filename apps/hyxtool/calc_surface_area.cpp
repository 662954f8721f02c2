// hyxtool calc surface-area: the surface area of a solid from its isotherm, by the chi method
// or from the BET monolayer.
#include "calc_core_refusal.h"
#include "calc_inputs.h"
#include "tools/surface_area.h"

namespace hyxtool::calc {

namespace {

Json runSurfaceArea(const Inputs& in) {
    const bool chi = in.choice("method", "chi") == "chi";
    const hyx::IsothermFileData file = readIsotherm(in.text("iso"));
    return refusingOn<std::runtime_error>([&]() -> Json {
        if (!chi) return {{"area", hyx::betSurfaceArea(file)}};
        const auto r = hyx::chiSurfaceArea(file.rows());
        return {{"area", r.area}, {"slope", r.slope}};
    });
}

Register surfaceAreaCalc{{.name = "surface-area",
                          .summary = "surface area of a solid from its isotherm (chi or BET)",
                          .keys = "[method=chi|bet] iso=PATH",
                          .single = {"method", "iso"},
                          .choices = {{"method", {"chi", "bet"}}},
                          .run = runSurfaceArea}};

}  // namespace

}  // namespace hyxtool::calc

// hyxtool calc surface-area: the surface area of a solid from its isotherm, by the chi method
// or from the BET monolayer.
#include "app/isotherm_file_forms.h"
#include "calc_inputs.h"

namespace hyxtool::calc {

namespace {

Json runSurfaceArea(const Inputs& in) {
    const hyx::app::SurfaceAreaForm form;
    const bool chi = in.choice("method", "chi") == "chi";
    return formResult(
        form.calculate({{"method", hyx::app::Words::text(chi ? "METHOD_CHI" : "METHOD_BET")},
                        {"iso", in.text("iso")}},
                       nullptr));
}

Register surfaceAreaCalc{{.name = "surface-area",
                          .summary = "surface area of a solid from its isotherm (chi or BET)",
                          .keys = "[method=chi|bet] iso=PATH",
                          .single = {"method", "iso"},
                          .choices = {{"method", {"chi", "bet"}}},
                          .run = runSurfaceArea}};

}  // namespace

}  // namespace hyxtool::calc

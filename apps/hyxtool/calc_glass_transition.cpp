// hyxtool calc glass-transition: the smoothed first and second derivatives of a DDI
// isotherm's moisture content.
#include <vector>

#include "app/isotherm_file_forms.h"
#include "calc_inputs.h"

namespace hyxtool::calc {

namespace {

Json runGlassTransition(const Inputs& in) {
    const hyx::app::GlassTransitionForm form;
    return formResult(form.calculate({{"iso", in.text("iso")}}, nullptr));
}

Register glassTransitionCalc{{.name = "glass-transition",
                              .summary = "smoothed derivatives of a DDI isotherm",
                              .keys = "iso=PATH",
                              .single = {"iso"},
                              .run = runGlassTransition}};

}  // namespace

}  // namespace hyxtool::calc

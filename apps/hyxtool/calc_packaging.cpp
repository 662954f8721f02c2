// hyxtool calc: the packaging calculators (water activity in a package, shelf life, WVTR from a
// chamber test, WVTR for a wanted shelf life) and the DLP slope they share.
#include <cmath>
#include <string>

#include "app/packaging_forms.h"
#include "calc_inputs.h"

namespace hyxtool::calc {

namespace {

const std::vector<std::vector<std::string>> kSlopeSources{{"s"}, {"b1", "b2", "b3"}, {"iso"}};
const char* kSlopeKeys = "(s=S | b1=B1 b2=B2 b3=B3 | iso=PATH)";

// The form's fields from the arguments: a key given is its text, a key left out keeps the
// window's starting text. The slope source is the one whose keys are given (the slope s when
// none is).
hyx::app::FormValues formValues(const hyx::app::PackagingForm& form, const Inputs& in) {
    hyx::app::FormValues v = form.defaults();
    for (auto& [key, text] : v)
        if (in.has(key)) text = in.text(key);
    namespace src = hyx::app::slope_source;
    v["source"] = in.has("iso")                                  ? src::kFile
                  : in.has("b1") || in.has("b2") || in.has("b3") ? src::kCoefficients
                                                                 : src::kTyped;
    return v;
}

template <typename Form>
Json runForm(const Inputs& in, hyx::app::FormValues extra = {}) {
    const Form form;
    hyx::app::FormValues v = formValues(form, in);
    for (auto& [key, text] : extra) v[key] = text;
    return formResult(form.calculate(v, nullptr));
}

// The slope source of the packaging windows on its own: the coefficients (typed or read), then
// a_i and h.
Json runDlpSlope(const Inputs& in) {
    const hyx::app::AwInPackageForm form;
    hyx::app::FormRun run(formValues(form, in));
    namespace src = hyx::app::slope_source;
    if (run.value("source") == src::kTyped) run.set("source", src::kCoefficients);
    const auto b = src::coefficients(run);
    const double aInitial = run("a_i", hyx::app::FieldCheck::Number);
    const double h = run("h", hyx::app::FieldCheck::Number) / 100.0;
    if (b && run.ok())
        if (const auto s = src::dlpSlope(run, *b, aInitial, h))
            run.data() = {{"s", s->s}, {"alpha", s->alpha}};
    return formResult(std::move(run).finish());
}

Json runAwInPackage(const Inputs& in) {
    return runForm<hyx::app::AwInPackageForm>(in, {{"by", in.has("P") ? "P" : "W"}});
}

Json runShelfLife(const Inputs& in) {
    return runForm<hyx::app::ShelfLifeForm>(in);
}

Json runWvtrChamber(const Inputs& in) {
    return runForm<hyx::app::PackageConductForm>(in);
}

Json runWvtrNeeded(const Inputs& in) {
    return runForm<hyx::app::PackageConductNeededForm>(in);
}

std::vector<std::string> withSlope(std::vector<std::string> keys) {
    keys.insert(keys.end(), {"s", "b1", "b2", "b3", "iso"});
    return keys;
}

Register dlpSlopeCalc{{.name = "dlp-slope",
                       .summary = "isotherm slope of DLP coefficients between a_i and h",
                       .keys = "(b1=B1 b2=B2 b3=B3 | iso=PATH) a_i=AW h=%",
                       .single = {"b1", "b2", "b3", "iso", "a_i", "h"},
                       .alternatives = {{{"b1", "b2", "b3"}, {"iso"}}},
                       .run = runDlpSlope}};

Register awInPackageCalc{
    {.name = "aw-in-package",
     .summary = "water activity of a product after t days in a package",
     .keys = std::string("[patm=kPa] M=g A=m2 a_i=AW T_amb=C h=% t=days "
                         "(W=g/m2/day [T_test=C] [RH_test=%] | P=PERMEANCE) ") +
             kSlopeKeys,
     .single =
         withSlope({"patm", "M", "A", "a_i", "T_amb", "h", "t", "W", "T_test", "RH_test", "P"}),
     .alternatives = {{{"W"}, {"P"}}, kSlopeSources},
     .run = runAwInPackage}};

Register shelfLifeCalc{
    {.name = "shelf-life",
     .summary = "shelf life of a packaged product until its critical water activity",
     .keys = std::string("[patm=kPa] M=g T_amb=C A=m2 W=g/m2/day h=% a_i=AW a_c=AW T_test=C "
                         "RH_test=% ") +
             kSlopeKeys,
     .single = withSlope({"patm", "M", "T_amb", "A", "W", "h", "a_i", "a_c", "T_test", "RH_test"}),
     .alternatives = {kSlopeSources},
     .run = runShelfLife}};

Register wvtrChamberCalc{
    {.name = "wvtr-chamber",
     .summary = "WVTR and permeance of a package from an environmental-chamber test",
     .keys = std::string("t=days h=% T_amb=C a_i=AW a_f=AW M=g [patm=kPa] A=m2 T_test=C "
                         "RH_test=% ") +
             kSlopeKeys,
     .single = withSlope({"t", "h", "T_amb", "a_i", "a_f", "M", "patm", "A", "T_test", "RH_test"}),
     .alternatives = {kSlopeSources},
     .run = runWvtrChamber}};

Register wvtrNeededCalc{
    {.name = "wvtr-needed",
     .summary = "WVTR and permeance a package needs for a wanted shelf life",
     .keys = std::string("L=days h=% T_amb=C T_test=C RH_test=% a_i=AW a_c=AW M=g [patm=kPa] "
                         "A=m2 ") +
             kSlopeKeys,
     .single = withSlope({"L", "h", "T_amb", "T_test", "RH_test", "a_i", "a_c", "M", "patm", "A"}),
     .alternatives = {kSlopeSources},
     .run = runWvtrNeeded}};

}  // namespace

}  // namespace hyxtool::calc

// hyxtool calc heat-sorption: the temperature effect on water activity, from typed
// temperature/aw pairs or from isotherm files measured at several temperatures.
#include <string>

#include "calc_inputs.h"
#include "tools/temperature_effect.h"

namespace hyxtool::calc {

namespace {

Json runHeatSorption(const Inputs& in) {
    std::vector<hyx::SorptionPoint> points;
    const bool dataMode = in.has("pair");
    if (dataMode) {
        for (const auto& value : in.all("pair")) {
            const auto f = in.fields(value, "pair");
            const double t = parseNumber(f[0]);
            points.push_back({parseNumber(f[1]), t});
        }
        if (points.size() < 3) throw CalcRefusal(hyx::kEnterThreeEntries);
    }
    std::vector<std::string> files;
    std::vector<double> temps;
    double mc = 0;
    int direction = 1;
    if (!dataMode) {
        for (const auto& path : in.all("iso")) files.push_back(checkIsothermPath(path));
        if (files.empty()) throw CalcRefusal(hyx::kEnterFile);
        if (in.text("temps").empty()) throw CalcRefusal(hyx::kEnterTemperatures);
        temps = in.numberList("temps");
        mc = in.number("mc");
        direction = in.choice("dir", "1") == "1" ? 1 : 0;
    }
    const std::optional<double> predict = in.optionalNumber("predict");

    if (!dataMode) {
        for (const auto& path : files) {
            const hyx::IsothermFileData iso = readIsotherm(path);
            for (const auto& p : hyx::isothermSorptionPoints(iso.rows(), mc, temps, direction))
                points.push_back(p);
        }
        if (points.empty()) throw CalcRefusal(hyx::kNoDataNearValues);
    }
    const hyx::HeatOfSorption h = hyx::heatOfSorption(points);
    if (!dataMode && !h.valid()) throw CalcRefusal(hyx::kNoRegression);

    Json list = Json::array();
    for (const auto& p : points) list.push_back(numbers({p.aw, p.celsius}));
    Json out{{"points", list},   {"slope", h.slope},     {"intercept", h.intercept},
             {"r2", h.rSquared}, {"h_over_r", h.hOverR}, {"h", h.heat}};
    if (predict) out["aw_pred"] = hyx::predictWaterActivity(h.hOverR, points.at(1), *predict);
    return out;
}

Register heatCalc{{.name = "heat-sorption",
                   .summary = "heat of sorption from aw at several temperatures; predicted aw",
                   .keys = "(pair=T:AW ... | iso=PATH ... temps=T,T,... mc=% [dir=1|0]) "
                           "[predict=T]",
                   .single = {"temps", "mc", "dir", "predict"},
                   .repeatable = {"pair", "iso"},
                   .choices = {{"dir", {"1", "0"}}},
                   .groups = {{"pair", {.fieldCounts = {2}}}},
                   .alternatives = {{{"pair"}, {"iso"}}},
                   .run = runHeatSorption}};

}  // namespace

}  // namespace hyxtool::calc

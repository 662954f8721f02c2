#include "tools/surface_area.h"

#include <cmath>

#include "tools/isotherm_series.h"
#include "tools/linear_regression.h"

namespace hyx {

ChiSurfaceArea chiSurfaceArea(const Value::List& rows) {
    const IsothermSeries series = isothermSeries(rows);
    ChiSurfaceArea out;
    std::vector<double> x;
    for (std::size_t i = 0; i < series.aw.size(); ++i) {
        // At aw 0 and 1 chi is infinite; those rows carry no slope information.
        const double aw = series.aw[i];
        if (!(aw > 0.0 && aw < 1.0)) continue;
        const float chi = static_cast<float>(-std::log(-std::log(aw)));
        if (!std::isfinite(chi)) continue;
        out.chi.push_back(chi);
        out.moisture.push_back(series.moisture[i]);
        x.push_back(chi);
    }
    const LinearFit fit = linearRegression(x, out.moisture);
    out.slope = fit.slope;
    out.intercept = fit.intercept;
    out.area = out.slope / 100.0 * 3530.0 * 1.84;
    return out;
}

double betSurfaceArea(const IsothermFileData& file) {
    const auto coef = file.betCoefficients();
    if (!coef || coef->size() < 2)
        throw SurfaceAreaError("Invalid file: no BET model in the isotherm file.");
    return (*coef)[1] / 100.0;
}

double betSurfaceCurve(double c, double m0, double aw) {
    return c * m0 * aw / ((1.0 - aw) * (1.0 - c * std::log(1.0 - aw)));
}

}  // namespace hyx

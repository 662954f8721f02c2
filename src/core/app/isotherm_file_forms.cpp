/*
 * Runs two calculations over one isotherm file, the glass transition curves and a surface area,
 * and packs each result as a form outcome. Both go the same way: a FormRun takes the field values,
 * the log gets its opening lines if there is one, readFile checks and loads the file, the numeric
 * tool runs on it, and finish() turns the run into the outcome. Errors the tools are expected to
 * throw are caught and recorded on the run, so the caller reads them from the outcome.
 */
#include "app/isotherm_file_forms.h"

#include <optional>

#include "tools/glass_transition.h"
#include "tools/isotherm_file.h"
#include "tools/isotherm_series.h"
#include "tools/surface_area.h"

namespace hyx::app {

namespace {

// The isotherm file of the field iso, or nothing after the run has stopped (a rejected name,
// or a file that cannot be read: the reason says why).
std::optional<IsothermFileData> readFile(FormRun& run) {
    auto path = run.text("iso", FieldCheck::IsothermFile);
    if (!path) return std::nullopt;
    try {
        IsothermFileData iso = ImportIso(*path);
        iso.rows();  // rows that are not a list make the file unreadable
        return iso;
    } catch (const std::exception& e) {
        // Both arguments carry the reason; the second also names the file.
        run.failContent(e.what(), "cannot read isotherm file " + *path + ": " + e.what());
    }
    return std::nullopt;
}

// The series hold doubles while the tools give some curves as floats. Widening adds no precision:
// 0.1f becomes about 0.1000000015.
std::vector<double> widened(const std::vector<float>& v) {
    return {v.begin(), v.end()};
}

}  // namespace

// Taken from the virtual fields(), so a form states its keys and starting values in one place.
FormValues IsothermFileForm::defaults() const {
    FormValues v;
    for (const auto& f : fields()) v[f.key] = f.value;
    return v;
}

std::vector<FormField> GlassTransitionForm::fields() const {
    return {{"iso", "File Name", "", isoPath_}};
}

FormOutcome GlassTransitionForm::calculate(const FormValues& values, const CalcLog* log) const {
    FormRun c(values);
    if (log) log->saving({{"File Name: ", c.value("iso")}});
    const auto iso = readFile(c);
    if (!iso) return std::move(c).finish();
    try {
        const GlassTransitionCurves curves = glassTransition(iso->rows());
        // The "aw" of the data goes with d2, whereas the "aw" of the series below goes with the
        // moisture curve.
        c.data() = {{"d1", widened(curves.d1)}, {"d2", widened(curves.d2)}, {"aw", curves.d2Aw}};
        c.series() = {{"aw", curves.aw},
                      {"moisture", curves.moisture},
                      {"d2_aw", curves.d2Aw},
                      {"d2", widened(curves.d2)}};
    } catch (const GlassTransitionError& e) {
        // Handlers are tried in order, so this error is matched before the general runtime error
        // and goes to fail, not failContent.
        c.fail(e.what());
    } catch (const std::runtime_error& e) {
        c.failContent(e.what());
    }
    return std::move(c).finish();
}

std::vector<FormField> SurfaceAreaForm::fields() const {
    return {{"method",
             "Method",
             "",
             Words::text("METHOD_CHI"),
             {Words::text("METHOD_CHI"), Words::text("METHOD_BET")}},
            {"iso", "File Name", "", isoPath_},
            {"area", "Total Surface Area (m2/g solid)", "", ""}};
}

// Exact comparison: an empty or unknown method counts as chi.
bool SurfaceAreaForm::isBet(const std::string& method) {
    return method == Words::text("METHOD_BET");
}

FormOutcome SurfaceAreaForm::calculate(const FormValues& values, const CalcLog* log) const {
    FormRun c(values);
    const bool bet = isBet(c.value("method"));
    if (log)
        log->saving(
            {{"Surface Area Method: ", c.value("method")}, {"File Name: ", c.value("iso")}});
    const auto iso = readFile(c);
    if (!iso) return std::move(c).finish();
    double result = 0;
    try {
        if (bet) {
            result = betSurfaceArea(*iso);  // no BET coefficients: fails
            c.data() = {{"area", result}};
        } else {
            const ChiSurfaceArea chi = chiSurfaceArea(iso->rows());
            result = chi.area;
            c.data() = {{"area", chi.area}, {"slope", chi.slope}};
            c.series() = {{"chi", widened(chi.chi)}, {"chi_moisture", chi.moisture}};
        }
    } catch (const std::runtime_error& e) {
        c.failContent(e.what());
        return std::move(c).finish();
    }
    // The isotherm's own curve for the charts; rows without both numbers draw nothing.
    try {
        // The area is already known here, so a failure in this block costs the charts their curves
        // but not the result.
        const IsothermSeries points = isothermSeries(iso->rows());
        c.series()["aw"] = points.aw;
        c.series()["moisture"] = points.moisture;
        if (bet) {
            // Dereferenced without a check because betSurfaceArea above has already failed when
            // there are no coefficients.
            const auto coef = *iso->betCoefficients();
            std::vector<double> curve;
            // One value per entry of points.aw, so "bet" and "aw" pair by index.
            for (double aw : points.aw) curve.push_back(betSurfaceCurve(coef[0], coef[1], aw));
            c.series()["bet"] = curve;
        }
    } catch (const std::runtime_error&) {
    }
    // Must come before the log line, which reads the area back from the run.
    c.set("area", resultText(result, 4));
    if (log) log->results({{"Total Surface Area: ", c.value("area")}});
    return std::move(c).finish();
}

}  // namespace hyx::app

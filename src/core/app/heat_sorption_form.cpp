/*
 * Fits a straight line of ln(aw) against 1000/T to get the heat of sorption, and predicts water
 * activity from it. calculate turns the inputs into points, fits them and leaves two results
 * behind: drawn_, which chart shows, and fitted_, which predict uses. They can differ, because
 * points without a usable line may be drawn while the earlier fit stays. predict therefore needs a
 * calculate that reached a fit before it.
 */
#include "app/heat_sorption_form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "tools/isotherm_file.h"
#include "tools/temperature_effect.h"

namespace hyx::app {

namespace {

using C = FieldCheck;

constexpr chart::Colour kPointColour{0x34, 0x98, 0xdb};
constexpr chart::Colour kLineColour{0xe7, 0x4c, 0x3c};

// Puts a point on the chart's axes: 25 degrees and aw 0.5 give x = 1000/298 = 3.3557 and y = ln
// 0.5 = -0.6931.
chart::PointD chartPoint(const SorptionPoint& p) {
    return {static_cast<float>(1000.0 / (p.celsius + 273.0)), static_cast<float>(std::log(p.aw))};
}

// Degenerate input (every point at one temperature) gives no line: "N/A".
std::string four(double v) {
    return resultText(v, 4);
}

// "f(x) = <slope> x + <intercept>\nR^2 = <R squared>".
std::string regressionText(const HeatOfSorption& h) {
    return "f(x) = " + four(h.slope) + " x + " + four(h.intercept) + "\nR^2 = " + four(h.rSquared);
}

// JSON has no NaN or infinity, so such a value is stored as null.
nlohmann::ordered_json number(double v) {
    return std::isfinite(v) ? nlohmann::ordered_json(v) : nlohmann::ordered_json(nullptr);
}

// Logs the texts as they were entered, before any check, so a refused calculation also leaves its
// inputs in the log.
void logInputs(const CalcLog& log, const HeatSorptionInputs& in) {
    log.saving({{"Use data", in.useFiles ? "False" : "True"},
                {"Use file", in.useFiles ? "True" : "False"},
                {"Moisture Content", in.moisture}});
    std::vector<std::string> lines;
    if (!in.pairs.empty()) {
        lines.push_back("Temperature\tAw");
        for (const auto& [t, aw] : in.pairs) lines.push_back(t + "\t" + aw);
    }
    if (!in.files.empty()) {
        lines.push_back("Files:");
        lines.insert(lines.end(), in.files.begin(), in.files.end());
    }
    if (!in.temperatures.empty()) {
        lines.push_back("Specified Temps:");
        lines.insert(lines.end(), in.temperatures.begin(), in.temperatures.end());
    }
    if (lines.empty()) lines.push_back("No data entered");
    log.lines(lines);
}

// The points of a Calculate: the pairs in list order (data mode, at least three), or for
// each file in list order its points at moisture mc (file mode). Nothing once refused.
std::vector<SorptionPoint> points(FormRun& c, const HeatSorptionInputs& in, double mc) {
    const std::string& invalid = Words::text("ERR_VALIDATE_INVALID");
    std::vector<SorptionPoint> out;
    if (!in.useFiles) {
        // After this refusal a list of one or two pairs leaves at the first pass of the loop; an
        // empty list returns the empty result. The caller has to ask c.ok() and not judge by the
        // points.
        if (in.pairs.size() < 3) c.fail(kEnterThreeEntries);
        for (const auto& [t, aw] : in.pairs) {
            const auto celsius = fieldNumber(t), a = fieldNumber(aw);
            if (!celsius || !a) c.fail(invalid);
            if (!c.ok()) return {};
            // The order turns round here: a pair holds temperature then aw, a SorptionPoint aw
            // then temperature.
            out.push_back({*a, *celsius});
        }
        return out;
    }
    if (in.files.empty()) c.fail(kEnterFile);
    if (in.temperatures.empty()) c.fail(kEnterTemperatures);
    std::vector<double> temps;
    for (const auto& t : in.temperatures) {
        const auto v = fieldNumber(t);
        if (!v) c.fail(invalid);
        if (!c.ok()) return {};
        temps.push_back(*v);
    }
    for (const auto& path : in.files) {
        // Stops at the first file that failed, so later files are not read.
        if (!c.ok()) return {};
        try {
            const IsothermFileData iso = ImportIso(path);
            for (const auto& p : isothermSorptionPoints(iso.rows(), mc, temps, in.direction))
                out.push_back(p);
        } catch (const std::exception& e) {
            c.failContent(e.what(), "cannot read isotherm file " + path + ": " + e.what());
        }
    }
    if (out.empty()) c.fail(kNoDataNearValues);
    // Points gathered before a failure are dropped, so a partial set never reaches the fit.
    return c.ok() ? out : std::vector<SorptionPoint>{};
}

// The callers format their cells before the outcome is known; on a refusal those cells are thrown
// away and only the failure is returned.
ListEntry listed(FormRun& c, std::vector<std::string> cells) {
    if (!c.ok()) return {{}, c.failure()};
    return {std::move(cells), std::nullopt};
}

}  // namespace

// One calculation's result. fit is empty when the points gave no regression that may be shown.
struct HeatSorptionForm::Line {
    std::vector<SorptionPoint> points;
    std::optional<HeatOfSorption> fit;
};

HeatSorptionForm::HeatSorptionForm() = default;
// Defaulted here and not in the header, because the owning pointers need the complete Line to
// delete it.
HeatSorptionForm::~HeatSorptionForm() = default;

ListEntry HeatSorptionForm::pair(const FormValues& values) {
    FormRun c(values);
    const double t = c("temperature", C::Number);
    const double aw = c("aw", C::Number);
    return listed(c, {fixed(t, 4), fixed(aw, 4)});
}

ListEntry HeatSorptionForm::temperature(const FormValues& values) {
    FormRun c(values);
    const double t = c("temperature", C::Number);
    return listed(c, {fixed(t, 4)});
}

// The empty text only fills the cell when no path was read; listed drops it on a refusal.
ListEntry HeatSorptionForm::file(const FormValues& values) {
    FormRun c(values);
    const auto path = c.text("file", C::IsothermFile);
    return listed(c, {path.value_or("")});
}

// Gives a listed number back for editing with 3 as the precision, against 4 in the list. Text that
// is not a number, such as a path, comes back unchanged.
std::string HeatSorptionForm::editText(const std::string& listed) {
    const auto v = fieldNumber(listed);
    return v ? fixed(*v, 3) : listed;
}

FormOutcome HeatSorptionForm::calculate(const HeatSorptionInputs& in, const CalcLog* log) {
    if (log) logInputs(*log, in);
    FormRun c({{"moisture", in.moisture}});
    // Moisture is read and checked in file mode only. The 0 of data mode is never used, since
    // points ignores it there.
    const double mc = in.useFiles ? c("moisture", C::Number, 4) : 0;
    std::vector<SorptionPoint> found;
    if (c.ok()) found = points(c, in, mc);
    // A refusal leaves before drawn_ and fitted_ are touched, so the earlier chart and prediction
    // stay usable.
    if (!c.ok()) return std::move(c).finish();

    const HeatOfSorption h = heatOfSorption(found);
    auto drawn = std::make_unique<Line>(Line{found, std::nullopt});
    // Only file mode refuses an invalid fit; its points are still drawn, without a line, and
    // fitted_ keeps its former value. In data mode the results are set all the same and appear as
    // "N/A", with null in the data.
    if (in.useFiles && !h.valid()) {
        c.fail(kNoRegression);
    } else {
        drawn->fit = h;
        c.set("heat", four(h.heat));
        auto list = nlohmann::ordered_json::array();
        for (const auto& p : found) list.push_back({number(p.aw), number(p.celsius)});
        // Holds the unrounded numbers, while the fields and the log get text made by four.
        c.data() = {{"points", list},
                    {"slope", number(h.slope)},
                    {"intercept", number(h.intercept)},
                    {"r2", number(h.rSquared)},
                    {"h_over_r", number(h.hOverR)},
                    {"h", number(h.heat)}};
        // A copy, because drawn itself is moved into drawn_ below.
        fitted_ = std::make_unique<Line>(*drawn);
        if (log)
            log->results({{"Slope", four(h.slope)},
                          {"Intercept", four(h.intercept)},
                          {"R-Squared", four(h.rSquared)},
                          {"Heat Sorption", four(h.heat)}});
    }
    // Has to precede chart(), which reads drawn_.
    drawn_ = std::move(drawn);
    const chart::GraphicsList shown = chart();
    // Relies on the order in which chart() adds its objects: the points first, even when there are
    // none, then the line if there is one. The series are taken from the chart itself, so they
    // match what is shown.
    for (std::size_t i = 0; i < shown.axes[0].objects.size(); ++i) {
        const char* name = i == 0 ? "points" : "line";
        for (const auto& p : shown.axes[0].objects[i]->line_groups[0]) {
            c.series()[std::string(name) + ".x"].push_back(p.x);
            c.series()[std::string(name) + ".y"].push_back(p.y);
        }
    }
    return std::move(c).finish();
}

chart::GraphicsList HeatSorptionForm::chart() const {
    chart::PlotGraphics axis;
    axis.xLabel = "1000/Temp(K-1)";
    axis.yLabel = "ln(aw)";
    axis.format = "%.2f";
    std::vector<chart::PointD> xy;
    if (drawn_)
        for (const auto& p : drawn_->points) xy.push_back(chartPoint(p));
    chart::MarkerAttributes dots;
    dots.colour = chart::kWhite;
    dots.fillcolour = kPointColour;
    dots.width = 1;
    dots.size = 1.5;
    dots.legend = "ln(aw)";
    axis.objects.push_back(std::make_shared<chart::PolyMarkersDeluxe>(
        std::vector<std::vector<chart::PointD>>{xy}, dots, 0, 0));
    const std::optional<HeatOfSorption> fit = drawn_ ? drawn_->fit : std::nullopt;
    // The test for points protects the dereferences below: minmax_element returns the end iterator
    // for an empty range.
    if (fit && fit->valid() && !xy.empty()) {
        auto [lo, hi] = std::minmax_element(xy.begin(), xy.end(),
                                            [](const auto& a, const auto& b) { return a.x < b.x; });
        std::vector<chart::PointD> line;
        // The line runs from one unit left of the points to one unit right, in steps of 0.1.
        // Points at 25 and 35 degrees have x = 3.3557 and 3.2468, so it goes from 2.2468 to
        // 4.3468, 22 points. Computing x from i avoids adding up rounding errors.
        const double from = lo->x - 1, to = hi->x + 1;
        for (int i = 0; from + 0.1 * i < to; ++i) {
            const double x = from + 0.1 * i;
            line.push_back({x, fit->slope * x + fit->intercept});
        }
        chart::MarkerAttributes pen;
        pen.marker = "none";
        pen.joined = true;
        pen.colour = kLineColour;
        pen.width = 2;
        std::string label = regressionText(*fit);
        // The regression text has two lines; the legend gets it as one.
        std::replace(label.begin(), label.end(), '\n', ' ');
        pen.legend = label;
        axis.objects.push_back(std::make_shared<chart::PolyMarkersDeluxe>(
            std::vector<std::vector<chart::PointD>>{line}, pen, 0, 1));
    }
    chart::GraphicsList list;
    list.axes.push_back(std::move(axis));
    return list;
}

FormOutcome HeatSorptionForm::predict(const FormValues& values, const CalcLog* log) const {
    FormRun c(values);
    if (!fitted_) {
        c.fail(kCalculateHeatFirst);
        return std::move(c).finish();
    }
    const auto t = c.number("predict_at", C::Number, 3);
    // Every successful calculation has two points or more.
    if (!t || fitted_->points.size() < 2) return std::move(c).finish();
    // The second point of the list is the reference passed along, so the order of the entries
    // matters here, though not for the fitted line.
    const double aw = predictWaterActivity(fitted_->fit->hOverR, fitted_->points[1], *t);
    c.set("predicted", resultText(aw, 3));
    c.data() = {{"aw_pred", number(aw)}};
    if (log) {
        log->results({{"Heat Sorption", four(fitted_->fit->heat)},
                      {"Prediction Temperature", c.value("predict_at")},
                      {"Predicted Aw", c.value("predicted")}});
        log->lines({""});
    }
    return std::move(c).finish();
}

// Six decimals each, as in X: 3.355705 and Y: -0.693147. snprintf cuts a text that would not fit
// the buffer.
std::string heatPointLabel(chart::PointD p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "X: %f\nY: %f", p.x, p.y);
    return buf;
}

}  // namespace hyx::app

/*
 * Turns a test document into what a kinetics window displays: fitted results, table rows, CSV text
 * and a chart, all as plain data. checkedSteps first reads and validates the steps, then fitSteps
 * fits them, either in one call or step by step under a Progress. The resulting KineticsView feeds
 * the row and CSV builders, while the chart functions work on one KineticStepResult at a time.
 * Undefined numbers travel as NaN and become empty text only when formatted. No state is kept
 * between calls apart from the constant column lists.
 */
#include "app/kinetics_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <stdexcept>

#include "export/table_workbook.h"
#include "model/processing.h"
#include "model/records.h"
#include "model/test_document.h"
#include "model/value.h"
#include "support/job.h"

namespace hyx::app {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr chart::Colour kReadingColour{0x00, 0x9b, 0x76};
constexpr chart::Colour kCurveColours[] = {
    {0x1f, 0x4e, 0xb4}, {0xd9, 0x5f, 0x02}, {0x75, 0x70, 0xb3}};

// Fixed-point text for table cells. NaN and infinity give an empty string, so an undefined result
// shows as a blank cell rather than "nan".
std::string fixed(double v, int decimals) {
    if (!std::isfinite(v)) return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Text with a number of significant digits, not decimals: 0.00123456789 at the default 6 gives
// "0.00123457". Non-finite values give an empty string, which coefficientsText uses to detect a
// missing standard error.
std::string general(double v, int digits = 6) {
    if (!std::isfinite(v)) return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

// 17 significant digits are enough for a double to be read back from the text unchanged, which the
// CSV relies on.
std::string full(double v) {
    return general(v, 17);
}

// Joins the coefficients as "name = value ± error", pairing names with fit.coef and fit.se by
// index, so the three must share one order. A model that was not fitted gives its error message
// instead, and a standard error that is not finite is shown as "?" so that the value itself still
// appears.
std::string coefficientsText(const KineticFit& fit) {
    if (!fit.fitted()) return fit.error;
    const auto& names = kineticCoefficientNames(fit.model);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) text += ", ";
        text += names[i] + " = " + general(fit.fit.coef[i]);
        const std::string se = general(fit.fit.se[i], 3);
        text += " ± " + (se.empty() ? std::string("?") : se);
    }
    return text;
}

// The colour follows the model's index in the step's fits and wraps after three, so index 3 would
// get the colour of index 0. The equilibrium line uses the same index to match its curve.
chart::MarkerAttributes curvePen(std::size_t i, const std::string& legend) {
    chart::MarkerAttributes pen;
    pen.marker = "none";
    pen.joined = true;
    pen.colour = kCurveColours[i % std::size(kCurveColours)];
    pen.fillcolour = pen.colour;
    pen.width = 2;
    pen.legend = legend;
    return pen;
}

}  // namespace

bool hasDvsReadings(const Value& testDocument) {
    const Value::List* list = nullptr;
    try {
        list = recordList(testDocument);
    } catch (const std::exception&) {
        return false;  // records of a form no file holds: nothing to offer
    }
    if (!list) return false;
    RecordFields fields;
    // Items that are not text, or that do not split into exactly kRecordFieldCount fields, are
    // passed over; that check also guards the indexed access to fields 8 and 9 below. The two
    // fields are compared as text, so "5" matches but "5.0" does not.
    for (const auto& item : *list) {
        if (!item || !item->isText()) continue;
        if (splitRecord(item->asText(), fields) != kRecordFieldCount) continue;
        if (fields[8] == "5" && fields[9] == "1") return true;
    }
    return false;
}

namespace {

std::vector<KineticStep> checkedSteps(const Value& testDocument,
                                      std::optional<double> thicknessMm) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // The thickness is checked before the document is read, so its message comes first when both
    // are at fault.
    if (thicknessMm && !(*thicknessMm > 0)) throw KineticsError(kKineticsThicknessPositive);
    std::vector<KineticStep> steps = kineticSteps(testDocument);
    if (steps.empty()) throw KineticsError(kKineticsNeedsDvs);
    return steps;
}

// Shared by the direct and the background route; progress may be null and then selects the single
// batch call. The steps are expected to come from checkedSteps, which has already refused an empty
// list and a bad thickness.
KineticsView fitSteps(const Value& testDocument, const std::vector<KineticStep>& steps,
                      std::optional<double> thicknessMm, Progress* progress) {
    KineticsView view;
    view.models = {KineticModel::Exponential, KineticModel::Pek};
    // The diffusion model takes part only with a thickness. Without one, thicknessMm becomes NaN,
    // which marks it as not given for later users of the view.
    if (thicknessMm) view.models.push_back(KineticModel::Fick);
    view.thicknessMm = thicknessMm.value_or(kNaN);
    // Stays at its default when the analysis below throws ProcessingError, and hasMoisture then
    // follows from whether a dry weight is present. Other exceptions are not caught here and reach
    // the caller.
    MoistureScale moisture;
    try {
        moisture = moistureScaleOf(analyzeFileData(testDocument));
    } catch (const ProcessingError&) {
        // Without moisture settings the kinetics stand; only the moisture is left out.
    }
    view.hasMoisture = moisture.dryWeight.has_value();
    if (!progress) {
        view.steps = analyzeKinetics(steps, view.models, view.thicknessMm, moisture);
        return view;
    }
    const long total = static_cast<long>(steps.size());
    // Cancelling is checked between steps, so a step already begun is finished and kept. The view
    // then holds fewer results than there are steps.
    for (long i = 0; i < total && !progress->cancelled(); ++i) {
        // The percentage counts finished steps: with i = 1 of 4 it reports 25 % and "Fitting step
        // 2 of 4...".
        progress->report(
            {100.0 * static_cast<double>(i) / static_cast<double>(total),
             "Fitting step " + std::to_string(i + 1) + " of " + std::to_string(total) + "...", i,
             total});
        // Passing a list of one step lets progress be reported and cancelling be noticed between
        // fits; front() relies on one result coming back for that one step.
        auto one = analyzeKinetics({steps[static_cast<std::size_t>(i)]}, view.models,
                                   view.thicknessMm, moisture);
        view.steps.push_back(std::move(one.front()));
    }
    return view;
}

}  // namespace

KineticsView analyzeKineticsDocument(const Value& testDocument, std::optional<double> thicknessMm) {
    return fitSteps(testDocument, checkedSteps(testDocument, thicknessMm), thicknessMm, nullptr);
}

KineticsInput kineticsInput(ValuePtr testDocument, std::optional<double> thicknessMm) {
    KineticsInput input;
    // The steps are read before the pointer is moved into the input, since testDocument is empty
    // after the move. The pointer is dereferenced here, so it must not be null.
    input.steps = checkedSteps(*testDocument, thicknessMm);
    input.document = std::move(testDocument);
    input.thicknessMm = thicknessMm;
    return input;
}

KineticsView fitKineticsInput(const KineticsInput& input, Progress& progress) {
    return fitSteps(*input.document, input.steps, input.thicknessMm, &progress);
}

const std::vector<std::string>& kineticsStepColumns() {
    static const std::vector<std::string> columns = {"Step", "Stage",  "Direction",
                                                     "aw",   "Points", "Complete"};
    return columns;
}

std::vector<std::vector<std::string>> kineticsStepRows(const KineticsView& view) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& r : view.steps) {
        const auto& s = r.step;
        // The count is that of the readings held in the step; skipped ones are added as a remark,
        // so 12 held and 3 skipped reads "12 (3 left out)".
        std::string points = std::to_string(s.t.size());
        if (s.skipped) points += " (" + std::to_string(s.skipped) + " left out)";
        rows.push_back({std::to_string(s.number), std::to_string(s.stage),
                        s.adsorption ? "Adsorption" : "Desorption", fixed(s.aw, 4), points,
                        s.complete ? "Yes" : "No, running"});
    }
    return rows;
}

const std::vector<std::string>& kineticsResultColumns() {
    static const std::vector<std::string> columns = {"Model",
                                                     "Best",
                                                     "R²",
                                                     "AICc",
                                                     "Equilibrium (mg)",
                                                     "95 % interval (mg)",
                                                     "Moisture (%)",
                                                     "Reached (%)",
                                                     "Time to 99 % (min)",
                                                     "Coefficients ± SE"};
    return columns;
}

std::vector<std::vector<std::string>> kineticsResultRows(const KineticStepResult& step) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < step.fits.size(); ++i) {
        const KineticFit& f = step.fits[i];
        std::vector<std::string> row = {kineticModelTitle(f.model),
                                        static_cast<int>(i) == step.best ? "★" : ""};
        if (f.fitted()) {
            // An interval without a finite lower bound leaves the cell blank instead of showing a
            // lone "to".
            const std::string ci = std::isfinite(f.ciLow)
                                       ? fixed(f.ciLow, 4) + " to " + fixed(f.ciHigh, 4)
                                       : std::string();
            // These seven cells follow the two already in the row and must keep the order of
            // kineticsResultColumns, with the coefficients added last as the tenth. Reached is
            // held as a fraction, so 0.985 becomes "98.5".
            row.insert(row.end(),
                       {fixed(f.fit.r2, 6), fixed(f.fit.aicc, 2), fixed(f.equilibrium, 4), ci,
                        f.equilibriumMc ? fixed(*f.equilibriumMc, 3) : std::string(),
                        fixed(100 * f.reached, 1), fixed(f.timeTo99, 1)});
        } else {
            // Pads the row with blanks up to the last column, so the error text from
            // coefficientsText lands under the coefficients heading and the row is as long as the
            // others.
            row.resize(kineticsResultColumns().size() - 1);
        }
        row.push_back(coefficientsText(f));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string kineticsCsv(const KineticsView& view) {
    std::vector<std::string> header = {"step",   "stage", "direction", "aw",   "complete",
                                       "points", "model", "best",      "error"};
    // The union of the models' coefficient names in order of first appearance. Models that share a
    // name share its column pair, so view.models has to cover every model found in the fits or its
    // coefficients get no column.
    std::vector<std::string> coefNames;
    for (KineticModel m : view.models)
        for (const auto& c : kineticCoefficientNames(m))
            if (std::find(coefNames.begin(), coefNames.end(), c) == coefNames.end())
                coefNames.push_back(c);
    for (const auto& c : coefNames) {
        header.push_back(c);
        header.push_back(c + "_se");
    }
    for (const char* h : {"sse", "r2", "aicc", "equilibrium", "equilibrium_se", "ci_low", "ci_high",
                          "equilibrium_mc", "reached", "time_to_99"})
        header.push_back(h);
    std::string out;
    // Appends one CSV record to out; appendCsvField deals with each field and the record ends in
    // CR LF.
    auto line = [&out](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i) out += ',';
            appendCsvField(out, cells[i]);
        }
        out += "\r\n";
    };
    line(header);
    for (const auto& r : view.steps) {
        for (std::size_t i = 0; i < r.fits.size(); ++i) {
            const KineticFit& f = r.fits[i];
            std::vector<std::string> cells = {std::to_string(r.step.number),
                                              std::to_string(r.step.stage),
                                              r.step.adsorption ? "Adsorption" : "Desorption",
                                              full(r.step.aw),
                                              r.step.complete ? "yes" : "no",
                                              std::to_string(r.step.t.size()),
                                              kineticModelName(f.model),
                                              static_cast<int>(i) == r.best ? "yes" : "",
                                              f.error};
            const auto& names = kineticCoefficientNames(f.model);
            for (const auto& c : coefNames) {
                // A model lacking this coefficient, or one not fitted, gets two blank cells so
                // that later columns stay aligned. The index j is used only when the name was
                // found.
                auto at = std::find(names.begin(), names.end(), c);
                const bool has = f.fitted() && at != names.end();
                const auto j = static_cast<std::size_t>(at - names.begin());
                cells.push_back(has ? full(f.fit.coef[j]) : "");
                cells.push_back(has ? full(f.fit.se[j]) : "");
            }
            if (f.fitted()) {
                // Must list the values in the same order as the header names from "sse" to
                // "time_to_99". A missing moisture goes through NaN to become an empty field.
                for (double v :
                     {f.fit.sse, f.fit.r2, f.fit.aicc, f.equilibrium, f.equilibriumSe, f.ciLow,
                      f.ciHigh, f.equilibriumMc.value_or(kNaN), f.reached, f.timeTo99})
                    cells.push_back(full(v));
            } else {
                // Fills the rest of the line with blanks, so a failed fit has as many fields as
                // the header; its message is already in the "error" column.
                cells.resize(header.size());
            }
            line(cells);
        }
    }
    return out;
}

double kineticsChartEnd(const KineticStepResult& step) {
    double end = step.step.t.empty() ? 0 : step.step.t.back();
    if (!step.step.complete && step.best >= 0) {
        // A running step: show where the best curve is heading.
        const double t99 = step.fits[static_cast<std::size_t>(step.best)].timeTo99;
        // With readings up to 30 min, a time to 99 % of 120 gives 120, while 500 is capped at 300.
        // The inner maximum of 1 lets a step whose readings end at 0 still extend, to 10 min at
        // most.
        if (std::isfinite(t99) && t99 > end) end = std::min(t99, 10 * std::max(end, 1.0));
    }
    return end;
}

chart::Range kineticsXRange(const KineticStepResult& step) {
    // At least one minute, so that the range keeps a width when the step has no readings or ends
    // at 0. An end of 100 gives -2 to 102.
    const double end = std::max(kineticsChartEnd(step), 1.0);
    return {-0.02 * end, 1.02 * end};
}

chart::GraphicsList kineticsChart(const KineticStepResult& step, double thicknessMm) {
    chart::PlotGraphics axis;
    axis.xLabel = "Time (min)";
    axis.yLabel = "Weight (mg)";
    axis.format = "%.2f";
    std::vector<chart::PointD> readings;
    // Weights are taken by the index of the times, so weight needs at least as many entries as t.
    for (std::size_t i = 0; i < step.step.t.size(); ++i)
        readings.push_back({step.step.t[i], step.step.weight[i]});
    const double end = kineticsChartEnd(step);
    for (std::size_t i = 0; i < step.fits.size(); ++i) {
        const KineticFit& f = step.fits[i];
        // With an end of 0 the 201 sample points would all fall on one time, so no curve is drawn.
        if (!f.fitted() || end <= 0) continue;
        std::vector<chart::PointD> curve;
        for (int k = 0; k <= 200; ++k) {
            const double t = end * k / 200.0;
            const double w = kineticModelValue(f.model, f.fit.coef, t, thicknessMm);
            // Points where the model gives no finite value are dropped and the remaining ones
            // joined.
            if (std::isfinite(w)) curve.push_back({t, w});
        }
        axis.objects.push_back(std::make_shared<chart::PolyMarkersDeluxe>(
            std::vector<std::vector<chart::PointD>>{std::move(curve)},
            curvePen(i, kineticModelTitle(f.model)), 0, 1 + static_cast<int>(i)));
    }
    if (step.best >= 0 && end > 0) {
        const KineticFit& f = step.fits[static_cast<std::size_t>(step.best)];
        chart::MarkerAttributes pen = curvePen(static_cast<std::size_t>(step.best), "Equilibrium");
        pen.width = 1;
        // Dashes: short joined pieces along the level.
        std::vector<std::vector<chart::PointD>> dashes;
        // Each dash is a point list of its own, so joining does not bridge the gaps. The line is
        // cut into 40 parts with the first half of each drawn: for an end of 100, from 0 to 1.25,
        // then 2.5 to 3.75.
        for (int k = 0; k < 40; ++k)
            dashes.push_back(
                {{end * k / 40.0, f.equilibrium}, {end * (k + 0.5) / 40.0, f.equilibrium}});
        axis.objects.push_back(
            std::make_shared<chart::PolyMarkersDeluxe>(std::move(dashes), pen, 0, 10));
    }
    // The readings last, so that no curve hides them.
    chart::MarkerAttributes dots;
    dots.colour = chart::kWhite;
    dots.fillcolour = kReadingColour;
    dots.size = 2.5;
    dots.legend = "Readings";
    axis.objects.push_back(std::make_shared<chart::PolyMarkersDeluxe>(
        std::vector<std::vector<chart::PointD>>{readings}, dots, 0, 0));
    chart::GraphicsList list;
    list.axes.push_back(std::move(axis));
    return list;
}

}  // namespace hyx::app

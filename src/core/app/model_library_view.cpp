/*
 * Turns grid rows into fitted isotherm models and formats the outcome as table rows, CSV, chart
 * and text. One struct carries the data: modelLibraryPoints fills its points, fitModelLibraryView
 * adds the result, and the formatting functions only read it. Fitting needs nothing but the
 * points, so it can run apart from the grid; modelLibraryView chains both steps. The table and the
 * chart both follow the order of result.models, so a ticked row number and a table row mean the
 * same model.
 */
#include "app/model_library_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "export/table_workbook.h"
#include "model/records.h"
#include "model/table_data.h"
#include "model/test_document.h"
#include "model/value.h"

namespace hyx::app {

namespace {

constexpr chart::Colour kAdsorptionColour{0x00, 0x9b, 0x76};
constexpr chart::Colour kDesorptionColour{0xc0, 0x39, 0x2b};
constexpr chart::Colour kCurveColours[] = {
    {0x1f, 0x4e, 0xb4}, {0xd9, 0x5f, 0x02}, {0x75, 0x70, 0xb3}, {0xe7, 0x29, 0x8a},
    {0x66, 0xa6, 0x1e}, {0xa6, 0x76, 0x1d}, {0x33, 0x33, 0x33}, {0x1b, 0x9e, 0xd7}};

// Writes up to the given number of significant digits: 0.000123456789 gives "0.000123457" with the
// default 6. NaN and infinity give empty text, which leaves a blank cell and which
// modelLibraryRows tests for.
std::string general(double v, int digits = 6) {
    if (!std::isfinite(v)) return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

std::string fixed(double v, int decimals) {
    if (!std::isfinite(v)) return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Returns NAN when no model has rank 1. The differences taken from it are then NAN too, and
// fixed() leaves their cells blank.
double bestAicc(const ModelLibraryView& view) {
    for (const auto& f : view.result.models)
        if (f.rank == 1) return f.fit.aicc;
    return NAN;
}

void appendLine(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ',';
        appendCsvField(out, cells[i]);
    }
    out += "\r\n";
}

}  // namespace

std::string modelLibraryNoDocumentText() {
    return tooFewModelPointsMessage(0);
}

// An empty table gives 0 to -1, the same empty range as the RowRange defaults, so last is below
// first when there is nothing to fit.
RowRange modelLibraryRange(const TableData& table, const GridSelection& selection) {
    if (const auto times = table.getSelectedTimes(selection))
        return {times->firstRow, times->lastRow};
    return {0, table.GetNumberRows() - 1};
}

ModelLibraryView modelLibraryPoints(const TableData& table, int first, int last,
                                    bool isothermDocument) {
    ModelLibraryView view;
    view.points = modelPoints(gridModelRows(table, first, last, isothermDocument));
    return view;
}

// Takes the view by value, so the fits work on their own copy or on one moved in, and the points
// come back together with the result.
ModelLibraryView fitModelLibraryView(ModelLibraryView view) {
    view.result = fitModelLibrary(view.points);
    return view;
}

std::string modelLibraryFittingText() {
    return "Fitting " + std::to_string(libraryModels().size()) + " models...";
}

ModelLibraryView modelLibraryView(const TableData& table, int first, int last,
                                  bool isothermDocument) {
    return fitModelLibraryView(modelLibraryPoints(table, first, last, isothermDocument));
}

// A cheap test to run before any fit. For an isotherm it counts list entries without looking into
// them; for a test it counts qualifying records. True therefore means that enough points are
// possible, and taking the points can still throw.
bool hasModelPoints(const Value& doc, bool isothermDocument) {
    const Value::List* list = nullptr;
    try {
        list = recordList(doc);
    } catch (const std::exception&) {
        return false;  // records of a form no file holds: nothing to offer
    }
    if (!list) return false;
    if (isothermDocument) return list->size() >= kModelLibraryMinimumPoints;
    // A test's points need its moisture settings and equilibrated readings: DDI readings or
    // the Equilibration Points and Endpoints of DVS steps.
    const auto set = [&](std::string_view key) {
        // A key that is present but holds None counts as not set.
        ValuePtr v = doc.get(key);
        return v && !v->isNone();
    };
    if (!set("dry_weight") && !set("init_mc_percent")) return false;
    std::size_t found = 0;
    RecordFields fields;
    for (const auto& item : *list) {
        if (!item || !item->isText()) continue;
        // The same fields buffer serves each record. The count is checked before fields 8 and 9
        // are read, so a record of another length is skipped and never indexed.
        if (splitRecord(item->asText(), fields) != kRecordFieldCount) continue;
        const bool ddi = fields[9] == "0";
        const bool closing = fields[8] == "4" || fields[8] == "6";
        // Both codes are compared as text. A record that meets both conditions still counts once,
        // and the short circuit raises found only for a record that qualifies.
        if ((ddi || closing) && ++found >= kModelLibraryMinimumPoints) return true;
    }
    return false;
}

const std::vector<std::string>& modelLibraryColumns() {
    static const std::vector<std::string> columns = {
        "Rank", "Model", "Points", "AICc", "ΔAICc", "R²", "RMSE", "Coefficients ± SE"};
    return columns;
}

std::vector<std::vector<std::string>> modelLibraryRows(const ModelLibraryView& view) {
    const double best = bestAicc(view);
    std::vector<std::vector<std::string>> rows;
    // Each fit refers to its model by index into libraryModels(), which supplies the name, the
    // coefficient names and the aw limit. A failed fit leaves the rank and number cells blank and
    // puts its error in the last column.
    for (const auto& f : view.result.models) {
        const auto& info = libraryModels()[f.model];
        std::string points = std::to_string(f.points);
        if (info.belowHalfOnly) points += " (aw < 0.5)";
        if (!f.fitted()) {
            rows.push_back({"", info.name, points, "", "", "", "", f.error});
            continue;
        }
        std::string coef;
        for (std::size_t i = 0; i < info.coefficients.size(); ++i) {
            if (i) coef += ", ";
            // An error that is not finite comes back as empty text and is shown as a question
            // mark, so a coefficient of 0.85 reads "0.85 ± ?".
            const std::string se = general(f.fit.se[i], 3);
            coef += info.coefficients[i] + " = " + general(f.fit.coef[i]) + " ± " +
                    (se.empty() ? std::string("?") : se);
        }
        // The fifth cell is the distance from the best model: with a best AICc of -12.5, a model
        // at -10.25 shows 2.25 and the best one shows 0.00. A rank of 0 or less is left blank.
        rows.push_back({f.rank > 0 ? std::to_string(f.rank) : "", info.name, points,
                        fixed(f.fit.aicc, 2), fixed(f.fit.aicc - best, 2), fixed(f.fit.r2, 5),
                        general(f.rmse, 4), coef});
    }
    return rows;
}

// Writes one line per coefficient and repeats the model's statistics on each, so a line can be
// read alone. Each line has to hold twelve cells in header order, also those of a failed model and
// of the hysteresis area.
std::string modelLibraryCsv(const ModelLibraryView& view) {
    std::string out;
    appendLine(out, {"rank", "model", "points", "formula", "coefficient", "value", "se", "sse",
                     "rmse", "r2", "aicc", "error"});
    // Seventeen significant digits are enough to read back the same double: 0.1 is written as
    // 0.10000000000000001.
    auto full = [](double v) { return general(v, 17); };
    for (const auto& f : view.result.models) {
        const auto& info = libraryModels()[f.model];
        const std::string rank = f.rank > 0 ? std::to_string(f.rank) : "";
        if (!f.fitted()) {
            appendLine(out, {rank, info.name, std::to_string(f.points), info.formula, "", "", "",
                             "", "", "", "", f.error});
            continue;
        }
        for (std::size_t i = 0; i < info.coefficients.size(); ++i)
            appendLine(out, {rank, info.name, std::to_string(f.points), info.formula,
                             info.coefficients[i], full(f.fit.coef[i]), full(f.fit.se[i]),
                             full(f.fit.sse), full(f.rmse), full(f.fit.r2), full(f.fit.aicc), ""});
    }
    if (view.result.hysteresis) {
        const auto& h = *view.result.hysteresis;
        appendLine(out, {"", "hysteresis", "", "aw " + full(h.awFrom) + " to " + full(h.awTo),
                         "area", full(h.area), "", "", "", "", "", ""});
    }
    return out;
}

chart::GraphicsList modelLibraryChart(const ModelLibraryView& view,
                                      const std::set<std::size_t>& ticked) {
    chart::PlotGraphics axis;
    axis.xLabel = "Aw";
    axis.yLabel = "Moisture Content (%)";
    axis.format = "%.2f";
    std::vector<chart::PointD> ads, des;
    // The limits start reversed, so that the first aw between 0 and 1 sets both. Without points lo
    // stays above hi, and the loop condition below then draws no curve.
    double lo = 1, hi = 0;
    for (std::size_t i = 0; i < view.points.aw.size(); ++i) {
        // A point without an entry in the adsorption flags counts as desorption; the size test
        // comes first so that the flags are not read past their end.
        const bool a = i < view.points.adsorption.size() && view.points.adsorption[i];
        (a ? ads : des).push_back({view.points.aw[i], view.points.wc[i]});
        lo = std::min(lo, view.points.aw[i]);
        hi = std::max(hi, view.points.aw[i]);
    }
    auto dots = [](chart::Colour c, const std::string& legend) {
        chart::MarkerAttributes d;
        d.colour = chart::kWhite;
        d.fillcolour = c;
        d.size = 2.5;
        d.legend = legend;
        return d;
    };
    std::size_t colour = 0;
    for (std::size_t row : ticked) {
        if (row >= view.result.models.size()) continue;
        const LibraryFit& f = view.result.models[row];
        if (!f.fitted()) continue;
        const auto& info = libraryModels()[f.model];
        // A model limited to aw below 0.5 is not drawn beyond it. With points from 0.2 to 0.9 its
        // curve ends at 0.5, and sample k = 100 lies at 0.35.
        const double top = info.belowHalfOnly ? std::min(hi, 0.5) : hi;
        std::vector<chart::PointD> curve;
        // Takes 201 samples, both ends included. The test top > lo skips points that share one aw,
        // and a limited model whose points all lie above 0.5.
        for (int k = 0; k <= 200 && top > lo; ++k) {
            const double a = lo + (top - lo) * k / 200.0;
            const double m = libraryModelValue(f.model, f.fit.coef, a);
            if (std::isfinite(m)) curve.push_back({a, m});
        }
        if (curve.empty()) continue;
        chart::MarkerAttributes pen;
        pen.marker = "none";
        pen.joined = true;
        // The counter moves on only for a curve that is drawn, so failed or empty ones use up no
        // colour. After eight curves the colours start again.
        pen.colour = kCurveColours[colour++ % std::size(kCurveColours)];
        pen.fillcolour = pen.colour;
        pen.width = 2;
        pen.legend = info.name;
        // The last argument starts at 2 because the adsorption and desorption dots below use 0 and
        // 1; row 3 gives 5.
        axis.objects.push_back(std::make_shared<chart::PolyMarkersDeluxe>(
            std::vector<std::vector<chart::PointD>>{std::move(curve)}, pen, 0,
            2 + static_cast<int>(row)));
    }
    // The points last, so that no curve hides them.
    if (!ads.empty())
        axis.objects.push_back(std::make_shared<chart::PolyMarkersDeluxe>(
            std::vector<std::vector<chart::PointD>>{ads}, dots(kAdsorptionColour, "Adsorption"), 0,
            0));
    if (!des.empty())
        axis.objects.push_back(std::make_shared<chart::PolyMarkersDeluxe>(
            std::vector<std::vector<chart::PointD>>{des}, dots(kDesorptionColour, "Desorption"), 0,
            1));
    chart::GraphicsList list;
    list.axes.push_back(std::move(axis));
    return list;
}

std::string hysteresisText(const ModelLibraryView& view) {
    if (!view.result.hysteresis)
        return "No hysteresis area: the points do not hold both branches over a common aw range.";
    const auto& h = *view.result.hysteresis;
    return "Hysteresis area between aw " + fixed(h.awFrom, 4) + " and " + fixed(h.awTo, 4) + ": " +
           fixed(h.area, 4) + " (% moisture × aw)";
}

}  // namespace hyx::app

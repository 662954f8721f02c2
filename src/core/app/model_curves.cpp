/*
 * Rebuilds the DLP, GAB and BET curves that go with the plotted documents. For each document
 * addModelCurves gathers the usable moisture points, takes coefficients from the file or fits
 * them, and hands each model to addCurve for sampling. Coefficients that cannot be read or fitted
 * stay empty, and addCurve skips them, so one missing model does not stop the others.
 */
#include "app/model_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "model/document_kind.h"
#include "model/quantities.h"
#include "support/log.h"
#include "tools/isotherm_file.h"
#include "tools/isotherm_models.h"

namespace hyx::app {

namespace {

using Coefficients = std::optional<std::vector<double>>;

struct DocumentModels {
    Coefficients dlp, gab, bet;
};

// Goes through printed text so that the result is the very number a reader of the display would
// type: 0.123456 with four decimals gives 0.1235.
double rounded(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return std::strtod(buf, nullptr);
}

DocumentModels storedModels(const ValuePtr& doc) {
    DocumentModels m;
    if (!doc) return m;
    // Each key is read under its own try, so an unreadable entry empties that model only.
    auto read = [&](const char* key) -> Coefficients {
        try {
            return numbersOf(doc->get(key));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    m.dlp = read("dlpCoef");
    m.gab = read("gabCoef");
    m.bet = read("betCoef");
    return m;
}

// Moisture is handed over as text with two decimals and water activity as a rounded number:
// 0.45678 and 12.3456 become 0.4568 and "12.35".
DocumentModels fittedModels(const std::vector<double>& aw, const std::vector<double>& moisture) {
    DocumentModels m;
    std::vector<double> x;
    std::vector<std::string> y;
    for (std::size_t i = 0; i < aw.size(); ++i) {
        x.push_back(rounded(aw[i], 4));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f", moisture[i]);
        y.push_back(buf);
    }
    try {
        const ModelResults r = CalculateModels(x, y, true);
        if (r.dlp) m.dlp = r.dlp->coef;
        if (r.gab) m.gab = r.gab->coef;
        if (r.bet) m.bet = r.bet->coef;
    } catch (const std::exception& e) {
        logPrint(std::string("Model curves: no models fitted: ") + e.what());
    }
    return m;
}

void addCurve(RefreshData& data, const std::string& key, IsothermModel model,
              const Coefficients& coef, double lo, double hi) {
    // The coefficient count must suit the model before evalModel uses it. The negated comparison
    // rejects an empty or reversed range and also NaN.
    if (!coef || coef->size() != coefficientCount(model) || !(hi > lo)) return;
    ModelCurve c;
    c.key = key;
    c.model = modelName(model);
    // The inclusive bound gives 201 points, so both ends are hit: from 0.1 to 0.9 the step is
    // 0.004 and i = 100 falls on 0.5.
    for (int i = 0; i <= kModelCurveSteps; ++i) {
        const double aw = lo + (hi - lo) * i / kModelCurveSteps;
        const double m = evalModel(model, *coef, aw);
        c.aw.push_back(aw);
        c.moisture.push_back(std::isfinite(m) ? m : NAN);  // a break in the line
    }
    // A curve with no finite point would be an entry with nothing to draw, so it is dropped.
    if (std::none_of(c.moisture.begin(), c.moisture.end(),
                     [](double m) { return std::isfinite(m); }))
        return;
    data.modelCurves.push_back(std::move(c));
}

}  // namespace

void addModelCurves(RefreshData& data, const std::map<std::string, ValuePtr>& openFiles,
                    const ViewState& view) {
    // Cleared before the early return, so switching the curves off or changing the axis also
    // removes the old ones.
    data.modelCurves.clear();
    if (!view.modelCurves || view.principalAxis != kAxisWaterActivity) return;
    for (const DrawnDocument& doc : data.plots) {
        const std::vector<double>* aw = doc.series.find(std::string(kAxisWaterActivity));
        const std::vector<double>* mc = doc.series.find("% Moisture Content");
        if (!aw || !mc || aw->size() != mc->size()) continue;
        std::vector<double> x, y;
        // Points are dropped in pairs, which keeps x and y aligned. Water activities of exactly 0
        // or 1 are left out.
        for (std::size_t i = 0; i < aw->size(); ++i)
            if (std::isfinite((*aw)[i]) && std::isfinite((*mc)[i]) && (*aw)[i] > 0 &&
                (*aw)[i] < 1) {
                x.push_back((*aw)[i]);
                y.push_back((*mc)[i]);
            }
        if (x.size() < 2) continue;
        const double lo = *std::min_element(x.begin(), x.end());
        const double hi = *std::max_element(x.begin(), x.end());
        DocumentModels models;
        if (isIsothermPath(doc.key)) {
            auto it = openFiles.find(doc.key);
            if (it != openFiles.end()) models = storedModels(it->second);
        }
        // Fitting is the fallback when no model was stored, for isotherm documents too. A single
        // stored model is enough to prevent it, and the other two then stay undrawn.
        if (!models.dlp && !models.gab && !models.bet) models = fittedModels(x, y);
        addCurve(data, doc.key, IsothermModel::DLP, models.dlp, lo, hi);
        addCurve(data, doc.key, IsothermModel::GAB, models.gab, lo, hi);
        // Capped at 0.5: points from 0.1 to 0.9 give a curve from 0.1 to 0.5. If the lowest point
        // is 0.6, the range is reversed and addCurve draws nothing.
        addCurve(data, doc.key, IsothermModel::BET, models.bet, lo, std::min(hi, 0.5));
    }
}

}  // namespace hyx::app

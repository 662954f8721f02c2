#include "tools/mixing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "tools/bounded_minimizer.h"
#include "tools/isotherm_file.h"
#include "tools/isotherm_models.h"
#include "tools/linear_regression.h"
#include "tools/packaging.h"

namespace hyx {

namespace {

struct RowPoint {
    double aw, mc;
    std::optional<double> type;
};

// The (aw, moisture) rows of an isotherm with their data types; rows without both numbers
// are left out.
std::vector<RowPoint> rowPoints(const Value::List& rows) {
    std::vector<RowPoint> out;
    for (const auto& row : rows) {
        if (!row || !row->isSequence()) continue;
        const auto& cells = row->items();
        auto aw = rowNumber(cells, isorow::aw);
        auto mc = rowNumber(cells, isorow::moisture);
        if (aw && mc) out.push_back({*aw, *mc, rowNumber(cells, isorow::dataType)});
    }
    return out;
}

bool startsWithDvsReading(const Value::List& rows) {
    if (rows.empty() || !rows.front() || !rows.front()->isSequence()) return false;
    return rowNumber(rows.front()->items(), isorow::dataType) == 5.0;
}

}  // namespace

double chiOf(double aw) {
    return static_cast<float>(-std::log(-std::log(aw)));
}

std::vector<MixingPoint> chiLinePoints(const Value::List& rows, double lowAw, double highAw) {
    const bool dvs = startsWithDvsReading(rows);
    std::vector<MixingPoint> out;
    for (const auto& p : rowPoints(rows)) {
        if (p.aw < lowAw || p.aw > highAw) continue;
        if (dvs && p.type != 4.0 && p.type != 6.0) continue;
        out.push_back({chiOf(p.aw), p.mc});
    }
    return out;
}

ChiLine chiLine(const Value::List& rows, double lowAw, double highAw) {
    std::vector<double> x, y;
    for (const auto& p : chiLinePoints(rows, lowAw, highAw)) {
        x.push_back(p.x);
        y.push_back(p.y);
    }
    ChiLine line;
    line.points = x.size();
    const LinearFit fit = linearRegression(x, y);
    line.slope = fit.slope;
    line.intercept = fit.intercept;
    return line;
}

double chiInitialMoisture(const Value::List& rows, double aw) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto& p : rowPoints(rows)) {
        lo = std::min(lo, p.aw);
        hi = std::max(hi, p.aw);
    }
    const ChiLine line = chiLine(rows, lo, hi);
    return std::abs(line.slope) * chiOf(aw) + line.intercept;
}

double dlpInitialMoisture(const Value::List& rows, double aw) {
    std::vector<double> a, m;
    for (const auto& p : rowPoints(rows)) {
        a.push_back(p.aw);
        m.push_back(p.mc);
    }
    const ModelFit fit = fitModel(IsothermModel::DLP, a, m);
    return EvalDlp(fit.coef, aw);
}

DryBasis dryMassFractions(const std::vector<MixingIngredient>& ingredients) {
    std::vector<float> solids;
    float total = 0;
    for (const auto& in : ingredients) {
        const double m = in.initialMc / 100.0;
        solids.push_back(static_cast<float>(in.mass * (1.0 - m / (1.0 + m))));
        total += solids.back();
    }
    DryBasis out;
    for (std::size_t i = 0; i < ingredients.size(); ++i) {
        out.fractions.push_back(static_cast<float>(solids[i] / total));
        out.averageMc += out.fractions.back() * ingredients[i].initialMc;
    }
    return out;
}

ChiMixing mixByChi(const std::vector<MixingIngredient>& ingredients,
                   const std::vector<const Value::List*>& rows) {
    ChiMixing out;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto& in : ingredients) {
        lo = std::min(lo, in.aw);
        hi = std::max(hi, in.aw);
    }
    for (const Value::List* r : rows) {
        const ChiLine line = chiLine(*r, lo, hi);
        if (line.points == 0) throw MixingError(kNoDataInAwRange);
        out.slopes.push_back(std::abs(line.slope));
        out.intercepts.push_back(line.intercept);
    }
    const DryBasis basis = dryMassFractions(ingredients);
    out.fractions = basis.fractions;
    out.averageMc = basis.averageMc;
    double fb = 0, fs = 0;
    for (std::size_t i = 0; i < ingredients.size(); ++i) {
        fb += out.fractions[i] * out.intercepts[i];
        fs += out.fractions[i] * out.slopes[i];
    }
    out.chi = (out.averageMc - fb) / fs;
    out.aw = std::exp(-std::exp(-out.chi));
    for (std::size_t i = 0; i < ingredients.size(); ++i)
        out.finalMc.push_back(out.slopes[i] * out.chi + out.intercepts[i]);
    return out;
}

DlpMixing mixByDlp(const std::vector<MixingIngredient>& ingredients,
                   const std::vector<std::vector<double>>& coefficients) {
    DlpMixing out;
    const DryBasis basis = dryMassFractions(ingredients);
    out.fractions = basis.fractions;
    out.averageMc = basis.averageMc;
    out.combined.assign(4, 0.0);
    for (std::size_t j = 0; j < 4; ++j) {
        double sum = 0;
        for (std::size_t i = 0; i < ingredients.size(); ++i)
            sum += out.fractions[i] * coefficients[i].at(j);
        out.combined[j] = static_cast<float>(sum);
    }
    const double target = out.averageMc;
    const auto distance = [&](double aw) { return std::abs(EvalDlp(out.combined, aw) - target); };
    out.aw = minimizeBounded(distance, 0.0, 1.0, 1e-5, 500).x;
    for (const auto& c : coefficients) out.finalMc.push_back(EvalDlp(c, out.aw));
    return out;
}

std::vector<MixingPoint> plottedIsotherm(const Value::List& rows) {
    std::optional<double> firstType;
    if (!rows.empty() && rows.front() && rows.front()->isSequence())
        firstType = rowNumber(rows.front()->items(), isorow::dataType);
    const bool pointsOnly = firstType == 5.0 || firstType == 4.0;
    std::vector<MixingPoint> out;
    for (const auto& p : rowPoints(rows))
        if (!pointsOnly || p.type == 4.0 || p.type == 6.0) out.push_back({p.aw, p.mc});
    return out;
}

std::vector<MixingPoint> combinedDlpCurve(const std::vector<double>& combined, double maxAw) {
    std::vector<MixingPoint> out;
    for (int i = 10; i <= 99; ++i) {
        const double aw = i / 100.0;
        if (aw > maxAw) break;
        out.push_back({aw, EvalDlp(combined, aw)});
    }
    return out;
}

double ingredientInitialMoisture(const Value::List& rows, double aw, bool chiMethod,
                                 const std::string& path) {
    double mc = 0;
    if (chiMethod) {
        mc = chiInitialMoisture(rows, aw);
        if (!std::isfinite(mc)) throw MixingError(kNoDataInAwRange);
        return mc;
    }
    try {
        mc = dlpInitialMoisture(rows, aw);
    } catch (const std::exception&) {
        throw MixingError(badDlpData(path));
    }
    if (!std::isfinite(mc)) throw MixingError(badDlpData(path));
    return mc;
}

std::vector<double> mixingDlpCoefficients(const IsothermFileData& iso, const std::string& path) {
    std::optional<std::vector<double>> c;
    try {
        c = iso.dlpCoefficients();
    } catch (const std::exception&) {
    }
    if (!c || c->size() != 4 || std::isnan((*c)[0])) throw MixingError(badDlpData(path));
    return *c;
}

}  // namespace hyx

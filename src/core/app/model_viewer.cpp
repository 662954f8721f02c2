#include "app/model_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/calc_form.h"

namespace hyx::app {

namespace {

constexpr chart::Colour kPointColour{0x00, 0x9b, 0x76};
constexpr chart::Colour kCurveColours[] = {
    {0xe7, 0x4c, 0x3c}, {0x34, 0x98, 0xdb}, {0x8e, 0x44, 0xad}};
constexpr int kCurveSteps = 100;
// A BET range far beyond the file's own aw range is cut off at this many steps.
constexpr int kMaxBetSteps = 100000;

const char* const kCoefNames[3][4] = {{"b0", "b1", "b2", "b3"}, {"c1", "k", "m0"}, {"c", "m0"}};

std::string f4(double v) {
    return std::isfinite(v) ? fixed(v, 4) : Words::text("RESULT_NA");
}

double shown(double v) {
    return std::round(v * 1e4) / 1e4;
}

double twoDecimals(double v) {
    return std::strtod(fixed(v, 2).c_str(), nullptr);
}

// The Part's text of a model, then how well the file's points determine each coefficient.
std::string modelText(const ViewedModel& m) {
    const auto index = static_cast<std::size_t>(m.model);
    std::string t;
    for (std::size_t i = 0; i < m.coef.size(); ++i)
        t += std::string(kCoefNames[index][i]) + ": " + fixed(m.coef[i], 4) + "\n\n";
    t += "R-Squared: " + fixed(m.stats.rSquared, 4) + "\n\n";
    t += m.model == IsothermModel::DLP ? " Error of Prediction: " : "Error of Prediction: ";
    t += fixed(m.stats.eop, 4);
    if (!m.coefStats) return t;
    const CoefficientStats& s = *m.coefStats;
    t += "\n\nStandard error, 95 % confidence interval:";
    for (std::size_t i = 0; i < m.coef.size(); ++i) {
        const double se = i < s.stdErr.size() ? s.stdErr[i] : NAN;
        const double lo = i < s.ciLow.size() ? s.ciLow[i] : NAN;
        const double hi = i < s.ciHigh.size() ? s.ciHigh[i] : NAN;
        t += "\n" + std::string(kCoefNames[index][i]) + ": " + f4(se) + ", " + f4(lo) + " to " +
             f4(hi);
    }
    t += "\n\nAICc: " + f4(s.aicc);
    return t;
}

struct FittedPoints {
    std::vector<double> aw, wc;
};

// The points the models were fitted to, as the fit saw them (moisture to two decimals, both
// in single precision); BET keeps those below aw 0.5.
FittedPoints fittedPoints(const Value::List& rows, bool bet) {
    FittedPoints out;
    for (const auto& row : rows) {
        if (!row || !isFittedRow(*row)) continue;
        const auto aw = rowNumber(row->items(), isorow::aw);
        const auto mc = rowNumber(row->items(), isorow::moisture);
        if (!aw || !mc) continue;
        if (bet && !(*aw < 0.5)) continue;
        out.aw.push_back(static_cast<float>(*aw));
        out.wc.push_back(static_cast<float>(twoDecimals(*mc)));
    }
    return out;
}

ViewedModel viewed(IsothermModel model, const std::optional<std::vector<double>>& coef,
                   const std::optional<FitStats>& stats,
                   const std::optional<std::vector<double>>& values, const ValuePtr& storedStats,
                   const Value::List& rows) {
    ViewedModel m;
    m.model = model;
    m.available = coef && coef->size() == coefficientCount(model) && values;
    if (!m.available) return m;
    m.coef = *coef;
    for (double c : m.coef) m.shownCoef.push_back(shown(c));
    if (stats) {
        m.stats = *stats;
    } else {
        m.stats = {NAN, NAN, NAN};
    }
    m.coefStats = coefficientStatsOf(storedStats);
    if (!m.coefStats) {
        const FittedPoints p = fittedPoints(rows, model == IsothermModel::BET);
        m.coefStats = coefficientStats(model, m.coef, p.aw, p.wc);
    }
    return m;
}

void markUnavailable(ViewedModel& m) {
    m.available = false;
    m.text = std::string(modelName(m.model)) + " Unavailable";
}

}  // namespace

ModelViewerData viewIsothermModels(const IsothermFileData& iso) {
    ModelViewerData d;
    const Value::List& rows = iso.rows();
    bool anyAw = false;
    for (const auto& row : rows) {
        if (!row || !row->isSequence()) continue;
        const auto& c = row->items();
        if (rowNumber(c, isorow::dataType) == 5.0) d.dvs = true;
        if (const auto aw = rowNumber(c, isorow::aw)) {
            d.minAw = anyAw ? std::min(d.minAw, *aw) : *aw;
            d.maxAw = anyAw ? std::max(d.maxAw, *aw) : *aw;
            anyAw = true;
        }
    }
    for (const auto& row : rows) {
        if (!row || !row->isSequence()) continue;
        const auto& c = row->items();
        const auto aw = rowNumber(c, isorow::aw), mc = rowNumber(c, isorow::moisture);
        const auto type = rowNumber(c, isorow::dataType), method = rowNumber(c, isorow::method);
        const bool endOrEquilibrium = type == 4.0 || type == 6.0;
        if (aw && mc && (!d.dvs || endOrEquilibrium)) d.points.push_back({*aw, *mc});
        if (aw && *aw < 0.5 && (method == 0.0 || (method == 1.0 && endOrEquilibrium)))
            d.betAw.push_back(*aw);
    }

    auto& [dlp, gab, bet] = d.models;
    dlp = viewed(IsothermModel::DLP, iso.dlpCoefficients(), iso.dlpStats(), iso.dlpValues(),
                 iso.dlpCoefStats, rows);
    gab = viewed(IsothermModel::GAB, iso.gabCoefficients(), iso.gabStats(), iso.gabValues(),
                 iso.gabCoefStats, rows);
    bet = viewed(IsothermModel::BET, iso.betCoefficients(), iso.betStats(), iso.betValues(),
                 iso.betCoefStats, rows);
    for (auto& m : d.models) {
        if (m.available) m.text = modelText(m);
    }
    if (!gab.available) {
        d.messages.push_back(kNoGabMessage);
        for (auto& m : d.models) markUnavailable(m);
        return d;
    }
    if (!bet.available || d.betAw.size() < 3) {
        d.messages.push_back(kNoBetMessage);
        markUnavailable(bet);
    }
    if (!dlp.available) {
        d.messages.push_back(kNoDlpMessage);
        markUnavailable(dlp);
    }
    return d;
}

ModelViewerData viewIsothermModels(const std::string& path) {
    return viewIsothermModels(ImportIso(path));
}

std::optional<FormFailure> modelFileFailure(const FormValues& values) {
    FormRun c(values);
    c.text("iso", FieldCheck::IsothermFile);
    return c.failure();
}

const std::vector<std::string>& modelChoices() {
    static const std::vector<std::string> choices{"", modelName(IsothermModel::DLP),
                                                  modelName(IsothermModel::GAB),
                                                  modelName(IsothermModel::BET)};
    return choices;
}

std::optional<IsothermModel> modelChoice(const std::string& choice) {
    for (auto m : {IsothermModel::DLP, IsothermModel::GAB, IsothermModel::BET})
        if (choice == modelName(m)) return m;
    return std::nullopt;
}

namespace {

// The distinct models chosen, in choice order, each with its choice's position.
std::vector<std::pair<std::size_t, IsothermModel>> distinctChoices(
    const std::array<std::string, 3>& choices) {
    std::vector<std::pair<std::size_t, IsothermModel>> out;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const auto m = modelChoice(choices[i]);
        if (!m) continue;
        if (std::any_of(out.begin(), out.end(), [&](const auto& c) { return c.second == *m; }))
            continue;
        out.emplace_back(i, *m);
    }
    return out;
}

}  // namespace

std::array<std::string, 3> paneTexts(const ModelViewerData& data,
                                     const std::array<std::string, 3>& choices) {
    std::array<std::string, 3> panes;
    for (const auto& [i, m] : distinctChoices(choices))
        panes[i] = data.models[static_cast<std::size_t>(m)].text;
    return panes;
}

std::vector<chart::PointD> modelCurve(const ModelViewerData& data, IsothermModel model) {
    const ViewedModel& m = data.models[static_cast<std::size_t>(model)];
    std::vector<chart::PointD> curve;
    const double step = (data.maxAw - data.minAw) / kCurveSteps;
    if (!m.available || !(step > 0)) return curve;
    const auto& p = m.shownCoef;
    for (int i = 0;; ++i) {
        const double aw = data.minAw + step * i;
        if (model == IsothermModel::BET ? (aw >= 0.5 || i >= kMaxBetSteps) : i >= kCurveSteps)
            break;
        double y = NAN;
        switch (model) {
            case IsothermModel::DLP: {
                const double x = std::log(-std::log(aw));
                y = p[0] + p[1] * x + p[2] * x * x + p[3] * x * x * x;
                break;
            }
            case IsothermModel::GAB:
                // The general form only, whatever c1.
                y = p[0] * p[1] * p[2] * aw /
                    ((1 - p[1] * aw) * (1 - p[1] * aw + p[0] * p[1] * aw));
                break;
            case IsothermModel::BET:
                y = EvalBet(p, aw);
                break;
        }
        if (std::isfinite(y)) curve.push_back({aw, y});
    }
    return curve;
}

chart::GraphicsList modelViewerChart(const ModelViewerData& data,
                                     const std::array<std::string, 3>& choices) {
    chart::PlotGraphics axis;
    axis.xLabel = "Aw";
    axis.yLabel = "Moisture Content";
    axis.format = "%.2f";
    chart::MarkerAttributes dots;
    dots.colour = chart::kWhite;
    dots.fillcolour = kPointColour;
    dots.size = 1.5;
    dots.legend = "Isotherm";
    axis.objects.push_back(std::make_shared<chart::PolyMarkersDeluxe>(
        std::vector<std::vector<chart::PointD>>{data.points}, dots, 0, 0));
    for (const auto& [i, m] : distinctChoices(choices)) {
        auto curve = modelCurve(data, m);
        if (curve.empty()) continue;
        chart::MarkerAttributes pen;
        pen.marker = "none";
        pen.joined = true;
        pen.colour = kCurveColours[static_cast<std::size_t>(m)];
        pen.width = 2;
        pen.legend = modelName(m);
        axis.objects.push_back(std::make_shared<chart::PolyMarkersDeluxe>(
            std::vector<std::vector<chart::PointD>>{std::move(curve)}, pen, 0,
            1 + static_cast<int>(m)));
    }
    chart::GraphicsList list;
    list.axes.push_back(std::move(axis));
    return list;
}

chart::Range modelViewerXRange(const ModelViewerData& data) {
    const double margin = std::max(0.05 * (data.maxAw - data.minAw), 0.01);
    return {std::max(0.0, data.minAw - margin), data.maxAw + margin};
}

std::string modelPointLabel(chart::PointD p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "X: %f aw\nY: %f wc", p.x, p.y);
    return buf;
}

}  // namespace hyx::app

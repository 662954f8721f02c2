#include "tools/isotherm_models.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "model/table_data.h"
#include "support/log.h"
#include "tools/curve_fit.h"
#include "tools/linear_regression.h"

namespace hyx {

namespace {

constexpr const char* kNoModelValues =
    "The selection holds no water activity and moisture content values.";

// The single-precision value of a measured input, carried in a double.
double single(double v) {
    return static_cast<double>(static_cast<float>(v));
}

std::vector<double> singles(const std::vector<double>& values) {
    std::vector<double> out;
    out.reserve(values.size());
    for (double v : values) out.push_back(single(v));
    return out;
}

double dlpAt(const double* p, double aw) {
    const double x = std::log(-std::log(aw));
    return p[3] * x * x * x + p[2] * x * x + p[1] * x + p[0];
}

double gabAt(const double* p, double aw) {
    const double c1 = p[0], k = p[1], mo = p[2];
    if (c1 >= 10000.0) return mo / (1.0 - k * aw);
    return c1 * k * mo * aw / ((1.0 - k * aw) * (1.0 - k * aw + c1 * k * aw));
}

double betAt(const double* p, double aw) {
    const double c = p[0], mo = p[1];
    return c * mo * aw / ((1.0 - aw) * (1.0 + aw * (c - 1.0)));
}

double evalAt(IsothermModel model, const double* p, double aw) {
    switch (model) {
        case IsothermModel::DLP:
            return dlpAt(p, aw);
        case IsothermModel::GAB:
            return gabAt(p, aw);
        case IsothermModel::BET:
            return betAt(p, aw);
    }
    return std::numeric_limits<double>::quiet_NaN();
}

void checkCoefficients(IsothermModel model, const std::vector<double>& p) {
    if (p.size() != coefficientCount(model)) {
        throw FitError(std::string("The ") + modelName(model) + " model needs " +
                       std::to_string(coefficientCount(model)) + " coefficients.");
    }
}

std::string sixDecimals(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return std::string(buf, res.ptr);
}

std::string statsLine(const FitStats& s) {
    return "R-Squared: " + sixDecimals(s.rSquared) + ", Error of Prediction: " + sixDecimals(s.eop);
}

}  // namespace

const char* modelName(IsothermModel model) {
    switch (model) {
        case IsothermModel::DLP:
            return "DLP";
        case IsothermModel::GAB:
            return "GAB";
        case IsothermModel::BET:
            return "BET";
    }
    return "";
}

std::size_t coefficientCount(IsothermModel model) {
    switch (model) {
        case IsothermModel::DLP:
            return 4;
        case IsothermModel::GAB:
            return 3;
        case IsothermModel::BET:
            return 2;
    }
    return 0;
}

double evalModel(IsothermModel model, const std::vector<double>& p, double aw) {
    checkCoefficients(model, p);
    return evalAt(model, p.data(), aw);
}

std::vector<double> evalModel(IsothermModel model, const std::vector<double>& p,
                              const std::vector<double>& aw) {
    checkCoefficients(model, p);
    std::vector<double> out;
    out.reserve(aw.size());
    for (double a : aw) out.push_back(evalAt(model, p.data(), a));
    return out;
}

double EvalDlp(const std::vector<double>& p, double aw) {
    return evalModel(IsothermModel::DLP, p, aw);
}

double EvalGab(const std::vector<double>& p, double aw) {
    return evalModel(IsothermModel::GAB, p, aw);
}

double EvalBet(const std::vector<double>& p, double aw) {
    return evalModel(IsothermModel::BET, p, aw);
}

FitStats CalcStats(IsothermModel model, const std::vector<double>& p, const std::vector<double>& wc,
                   const std::vector<double>& aw) {
    checkCoefficients(model, p);
    if (wc.size() != aw.size())
        throw FitError("Moisture contents and water activities differ in number.");
    const std::vector<double> measured = singles(wc);
    std::vector<double> predicted;
    predicted.reserve(aw.size());
    for (double a : aw) predicted.push_back(single(evalAt(model, p.data(), single(a))));

    const LinearFit line = linearRegression(measured, predicted);
    FitStats stats;
    stats.rSquared = line.r * line.r;
    stats.stdErr = line.stdErrSlope;
    double sum = 0;
    for (std::size_t i = 0; i < measured.size(); ++i) {
        const double d = predicted[i] - measured[i];
        sum += d * d;
    }
    stats.eop = std::sqrt(sum / (static_cast<double>(measured.size()) - 1.0));
    return stats;
}

ModelFit fitModel(IsothermModel model, const std::vector<double>& aw,
                  const std::vector<double>& wc) {
    const std::string name = modelName(model);
    if (aw.size() != wc.size())
        throw FitError("Moisture contents and water activities differ in number.");
    const std::size_t n = coefficientCount(model);
    if (aw.size() < n) {
        throw FitError("The " + name + " model needs at least " + std::to_string(n) + " points; " +
                       std::to_string(aw.size()) + " given.");
    }
    const std::vector<double> a = singles(aw);
    const std::vector<double> m = singles(wc);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!std::isfinite(a[i]) || !std::isfinite(m[i]))
            throw FitError("The " + name +
                           " model cannot be fitted to values that are not numbers.");
        if (model == IsothermModel::DLP && (a[i] <= 0.0 || a[i] >= 1.0))
            throw FitError("The DLP model needs water activities above 0 and below 1.");
    }

    auto residuals = [&](const double* p, double* out) {
        for (std::size_t i = 0; i < a.size(); ++i) out[i] = m[i] - evalAt(model, p, a[i]);
    };
    std::vector<double> start(n, 1.0);
    std::vector<double> first(a.size());
    residuals(start.data(), first.data());
    for (double r : first) {
        if (!std::isfinite(r))
            throw FitError("The " + name + " model is not defined at these water activities.");
    }

    ModelFit fit;
    fit.coef = leastSquares(residuals, start, a.size()).params;
    for (double c : fit.coef) {
        if (!std::isfinite(c))
            throw FitError("The " + name + " fit did not reach finite coefficients.");
    }
    fit.values.reserve(a.size());
    for (double x : a) {
        const float v = static_cast<float>(evalAt(model, fit.coef.data(), x));
        if (!std::isfinite(v))
            throw FitError("The " + name + " fit gives values that are not finite.");
        fit.values.push_back(v);
    }
    fit.stats = CalcStats(model, fit.coef, m, a);
    fit.coefStats = coefficientStats(model, fit.coef, a, m);
    return fit;
}

CoefficientStats coefficientStats(IsothermModel model, const std::vector<double>& p,
                                  const std::vector<double>& aw, const std::vector<double>& wc) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const std::size_t np = p.size(), n = aw.size();
    CoefficientStats out;
    out.stdErr.assign(np, nan);
    out.ciLow.assign(np, nan);
    out.ciHigh.assign(np, nan);
    out.aicc = nan;
    if (n == 0 || wc.size() != n) return out;

    double ssr = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double r = wc[i] - evalAt(model, p.data(), aw[i]);
        ssr += r * r;
    }
    const double k = static_cast<double>(np + 1);
    const double dn = static_cast<double>(n);
    if (dn - k - 1.0 > 0.0 && ssr > 0.0)
        out.aicc = dn * std::log(ssr / dn) + 2.0 * k + 2.0 * k * (k + 1.0) / (dn - k - 1.0);
    if (n <= np) return out;

    // Jacobian of the model by central differences.
    std::vector<double> jac(n * np);
    std::vector<double> q = p;
    for (std::size_t j = 0; j < np; ++j) {
        const double h = 6.0555e-6 * std::max(std::fabs(p[j]), 1e-3);
        q[j] = p[j] + h;
        std::vector<double> up(n);
        for (std::size_t i = 0; i < n; ++i) up[i] = evalAt(model, q.data(), aw[i]);
        q[j] = p[j] - h;
        for (std::size_t i = 0; i < n; ++i)
            jac[i * np + j] = (up[i] - evalAt(model, q.data(), aw[i])) / (2.0 * h);
        q[j] = p[j];
    }
    std::vector<double> jtj(np * np, 0.0);
    for (std::size_t a = 0; a < np; ++a)
        for (std::size_t b = 0; b < np; ++b)
            for (std::size_t i = 0; i < n; ++i)
                jtj[a * np + b] += jac[i * np + a] * jac[i * np + b];
    if (!invertMatrix(jtj, np)) return out;
    const double dof = dn - static_cast<double>(np);
    const double s2 = ssr / dof;
    const double t = studentTQuantile(0.975, dof);
    for (std::size_t j = 0; j < np; ++j) {
        const double var = s2 * jtj[j * np + j];
        if (!(var >= 0.0) || !std::isfinite(var)) continue;
        out.stdErr[j] = std::sqrt(var);
        out.ciLow[j] = p[j] - t * out.stdErr[j];
        out.ciHigh[j] = p[j] + t * out.stdErr[j];
    }
    return out;
}

ModelResults CalculateModels(const std::vector<double>& aw, const std::vector<double>& wc,
                             bool runBET) {
    if (aw.empty() || wc.empty()) throw FitError("No points to fit the isotherm models to.");
    if (aw.size() != wc.size())
        throw FitError("Moisture contents and water activities differ in number.");

    ModelResults results;
    auto attempt = [](IsothermModel model, const std::vector<double>& a,
                      const std::vector<double>& m) -> std::optional<ModelFit> {
        try {
            return fitModel(model, a, m);
        } catch (const std::exception& e) {
            logPrint(std::string("Failed to calculate the ") + modelName(model) +
                     " model: " + e.what());
            return std::nullopt;
        }
    };
    results.dlp = attempt(IsothermModel::DLP, aw, wc);
    results.gab = attempt(IsothermModel::GAB, aw, wc);

    std::vector<double> betWc;
    for (std::size_t i = 0; i < aw.size(); ++i) {
        if (single(aw[i]) < 0.5) {
            results.betAw.push_back(aw[i]);
            betWc.push_back(wc[i]);
        }
    }
    if (runBET && results.betAw.size() > 2)
        results.bet = attempt(IsothermModel::BET, results.betAw, betWc);
    return results;
}

ModelResults CalculateModels(const std::vector<double>& aw, const std::vector<std::string>& wc,
                             bool runBET) {
    std::vector<double> values;
    values.reserve(wc.size());
    for (const auto& text : wc) {
        auto v = parseDecimal(text);
        if (!v) throw FitError("Invalid moisture content: \"" + text + "\"");
        values.push_back(*v);
    }
    return CalculateModels(aw, values, runBET);
}

namespace {

// DVS rows take part in a fit only as equilibrium points.
bool leftOutOfFit(const std::string& method, const std::string& dataType) {
    return method == "DVS" && dataType != "Equilibration Point" && dataType != "Endpoint";
}

// The grid columns of a model row: water activity, moisture content, data type, method and
// sorption direction.
std::array<std::size_t, 5> modelCells(bool isothermDocument) {
    if (isothermDocument) return {4, 7, 9, 10, 11};
    return {4, 8, 10, 11, 12};
}

}  // namespace

GridModelRow gridModelRow(const std::vector<std::string>& tableRow, bool isothermDocument) {
    auto cell = [&](std::size_t i) { return i < tableRow.size() ? tableRow[i] : std::string(); };
    const auto at = modelCells(isothermDocument);
    return GridModelRow{cell(at[0]), cell(at[1]), cell(at[2]), cell(at[3]), cell(at[4])};
}

std::vector<GridModelRow> gridModelRows(const TableData& table, int first, int last,
                                        bool isothermDocument) {
    std::vector<GridModelRow> rows;
    first = std::max(first, 0);
    last = std::min(last, table.GetNumberRows() - 1);
    if (last < first) return rows;
    // Only the five cells a model row takes are formatted, and the numbers and direction only
    // of the rows a fit uses (the others keep their method and data type).
    const auto cols = static_cast<std::size_t>(std::max(table.GetNumberCols(), 0));
    const auto at = modelCells(isothermDocument);
    auto cell = [&](int r, std::size_t c) {
        return c < cols ? table.GetValue(r, static_cast<int>(c)) : std::string();
    };
    rows.reserve(static_cast<std::size_t>(last - first + 1));
    for (int r = first; r <= last; ++r) {
        GridModelRow row{{}, {}, cell(r, at[2]), cell(r, at[3]), {}};
        if (!leftOutOfFit(row.method, row.dataType)) {
            row.aw = cell(r, at[0]);
            row.moisture = cell(r, at[1]);
            row.sorption = cell(r, at[4]);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string modelCalculationFailedText(const std::exception& failure) {
    const auto* fit = dynamic_cast<const FitError*>(&failure);
    if (!fit || std::string_view(fit->what()) == kNoModelValues) return kModelCalculationFailedText;
    const std::string_view text = kModelCalculationFailedText;
    return std::string(text.substr(0, text.find('\n') + 1)) + fit->what();
}

ModelPoints modelPoints(const std::vector<GridModelRow>& rows) {
    ModelPoints points;
    for (const auto& row : rows) {
        if (row.moisture == "***" || row.aw == "***") continue;
        if (leftOutOfFit(row.method, row.dataType)) continue;
        if (row.aw.empty() || row.moisture.empty()) continue;
        auto a = parseDecimal(row.aw);
        if (!a) throw FitError("Invalid water activity: \"" + row.aw + "\"");
        auto m = parseDecimal(row.moisture);
        if (!m) throw FitError("Invalid moisture content: \"" + row.moisture + "\"");
        points.aw.push_back(*a);
        points.wc.push_back(*m);
        points.adsorption.push_back(row.sorption == "Adsorption");
        points.rows.push_back(static_cast<std::size_t>(&row - rows.data()));
    }
    return points;
}

GridModels calculateModels(const std::vector<GridModelRow>& rows) {
    const ModelPoints points = modelPoints(rows);
    const std::vector<double>& aw = points.aw;
    const std::vector<double>& wc = points.wc;
    std::vector<double> betAw, betWc;
    for (std::size_t i = 0; i < aw.size(); ++i) {
        if (aw[i] < 0.5) {
            betAw.push_back(aw[i]);
            betWc.push_back(wc[i]);
        }
    }
    if (aw.empty()) throw FitError(kNoModelValues);
    GridModels models{fitModel(IsothermModel::DLP, aw, wc), fitModel(IsothermModel::GAB, aw, wc),
                      std::nullopt};
    if (!betAw.empty()) models.bet = fitModel(IsothermModel::BET, betAw, betWc);
    return models;
}

std::string reportDecimals(double v) {
    return sixDecimals(v);
}

std::vector<std::string> modelReportHeading(std::string_view firstTime, std::string_view lastTime) {
    return {"Models generate from data measured from " + std::string(firstTime) + " to " +
                std::string(lastTime),
            "If you find any problems with these models please contact Quorvane."};
}

std::vector<ModelReportSection> modelReportSections(const GridModels& models) {
    const auto& d = models.dlp.coef;
    const auto& g = models.gab.coef;
    std::vector<ModelReportSection> sections;
    sections.push_back(
        {"DLP",
         {"m=(b3*x^3 + b2*x^2 + b1*x + b0)", "x = ln(-ln(aw))", "b0 = " + sixDecimals(d.at(0)),
          "b1 = " + sixDecimals(d.at(1)), "b2 = " + sixDecimals(d.at(2)),
          "b3 = " + sixDecimals(d.at(3)), statsLine(models.dlp.stats)},
         &models.dlp});
    sections.push_back({"GAB",
                        {"m = (c1*k*mo*aw)/((1-k*aw)*(1-k*aw + c1*k*aw))",
                         "c1 = " + sixDecimals(g.at(0)), "k = " + sixDecimals(g.at(1)),
                         "mo = " + sixDecimals(g.at(2)), statsLine(models.gab.stats)},
                        &models.gab});
    if (!models.bet) {
        sections.push_back({"BET", {"aw values < 0.5 are required for BET model."}, nullptr});
    } else {
        const auto& b = models.bet->coef;
        sections.push_back({"BET",
                            {"m = (c*mo*aw) / ((1-aw)[1+(aw(c-1))])", "c = " + sixDecimals(b.at(0)),
                             "mo = " + sixDecimals(b.at(1)), statsLine(models.bet->stats)},
                            &*models.bet});
    }
    return sections;
}

std::string viewModelsReport(const GridModels& models, std::string_view firstTime,
                             std::string_view lastTime) {
    std::string text;
    for (const auto& line : modelReportHeading(firstTime, lastTime)) text += line + "\n";
    for (const auto& section : modelReportSections(models)) {
        text += "\n" + section.name + "\n";
        for (const auto& line : section.lines) text += line + "\n";
    }
    return text;
}

std::optional<double> parseDecimal(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace hyx

/*
 * Fits a fixed set of moisture sorption models to measured points, ranks them by AICc and measures
 * the area between the adsorption and desorption branches. The model's position in the table ties
 * everything together: it selects the formula, the start values, the coefficient names and the way
 * of fitting. A fit runs from the point lists through one fit per model, where a failure is
 * recorded as text instead of ending the run, to a list with the best model first. Evaluating a
 * model later needs only its position and its coefficients in table order. No state is kept
 * between calls except the constant table.
 */
#include "tools/isotherm_model_library.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "tools/lm_fit.h"

namespace hyx {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The values index the table in libraryModels(), so both must keep the same order. A new model
// goes before kModelCount and needs a table row, a case in valueAt and, unless all ones is a good
// enough start, a case in startValues.
enum Index : std::size_t {
    kGab,
    kBet,
    kDlp,
    kOswin,
    kHalsey,
    kHenderson,
    kSmith,
    kChungPfost,
    kCaurie,
    kIglesiasChirife,
    kKuhn,
    kFreundlich,
    kLangmuir,
    kLewicki,
    kHailwoodHorrobin,
    kFerroFontan,
    kPeleg,
    kModelCount
};

// Reads p without a length check, so the caller must supply as many coefficients as the table row
// names. Arguments outside a formula's domain are not trapped: they come out as infinity or NaN,
// which callers test for or pass on.
double valueAt(std::size_t m, const double* p, double aw) {
    using std::log;
    using std::pow;
    switch (m) {
        case kGab: {
            const double c = p[0], k = p[1], m0 = p[2];
            // For a very large C the full formula tends to m0 / (1 - K aw), because C K aw
            // dominates the second bracket. The two differ near aw 0, where the full form goes to
            // 0 and this one to m0.
            if (c >= 10000.0) return m0 / (1.0 - k * aw);
            return m0 * c * k * aw / ((1.0 - k * aw) * (1.0 - k * aw + c * k * aw));
        }
        case kBet:
            return p[1] * p[0] * aw / ((1.0 - aw) * (1.0 + (p[0] - 1.0) * aw));
        case kDlp: {
            // Finite only for aw strictly between 0 and 1; at either end the inner or the outer
            // logarithm is infinite.
            const double x = log(-log(aw));
            return p[0] + p[1] * x + p[2] * x * x + p[3] * x * x * x;
        }
        case kOswin:
            return p[0] * pow(aw / (1.0 - aw), p[1]);
        case kHalsey:
            // ln(aw) is negative below aw 1, so the minus sign gives a positive base when a is
            // positive.
            return pow(-p[0] / log(aw), 1.0 / p[1]);
        case kHenderson:
            return pow(-log(1.0 - aw) / p[0], 1.0 / p[1]);
        case kSmith:
            return p[0] - p[1] * log(1.0 - aw);
        case kChungPfost:
            return p[0] - p[1] * log(-log(aw));
        case kCaurie:
            return std::exp(p[0] + p[1] * aw);
        case kIglesiasChirife:
            return p[0] * aw / (1.0 - aw) + p[1];
        case kKuhn:
            return p[0] / log(aw) + p[1];
        case kFreundlich:
            return p[0] * pow(aw, 1.0 / p[1]);
        case kLangmuir:
            return p[0] * p[1] * aw / (1.0 + p[1] * aw);
        case kLewicki:
            return p[0] * pow(1.0 / aw - 1.0, p[1] - 1.0);
        case kHailwoodHorrobin:
            return aw / (p[0] + p[1] * aw - p[2] * aw * aw);
        case kFerroFontan:
            // Needs b above aw: otherwise the logarithm is zero or negative and the power has no
            // usable value.
            return pow(p[0] / log(p[1] / aw), 1.0 / p[2]);
        case kPeleg:
            return p[0] * pow(aw, p[1]) + p[2] * pow(aw, p[3]);
        default:
            return kNaN;
    }
}

// Rounds to float precision while staying a double; 0.1 becomes about 0.1000000015.
double single(double v) {
    return static_cast<double>(static_cast<float>(v));
}

using Transform = std::function<double(double aw, double m)>;

// Straight line v = c0 + c1 u over the points, u and v transforms of (aw, M).
std::vector<double> line(const std::vector<double>& aw, const std::vector<double>& wc,
                         const Transform& u, const Transform& v) {
    std::vector<double> us, vs;
    for (std::size_t i = 0; i < aw.size(); ++i) {
        us.push_back(u(aw[i], wc[i]));
        vs.push_back(v(aw[i], wc[i]));
    }
    // The coefficients follow the order of the basis functions: intercept first, slope second.
    return linearLeastSquares({[](double) { return 1.0; }, [](double x) { return x; }}, us, vs);
}

double byAw(double aw, double) {
    return aw;
}

// Start values from the linearised form of each model; several where the model has more than
// one minimum. A start that cannot be made falls back to all ones.
std::vector<std::vector<double>> startValues(std::size_t m, const std::vector<double>& aw,
                                             const std::vector<double>& wc) {
    using std::exp;
    using std::log;
    const auto lnM = [](double, double y) { return log(y); };
    std::vector<std::vector<double>> starts;
    // Fits the straight line and lets make turn intercept and slope into the model's own
    // coefficients. A start with a non-finite coefficient is dropped, for instance when a
    // logarithm of zero moisture entered the line or a slope of 0 was inverted.
    auto fromLine = [&](const Transform& u, const Transform& v,
                        const std::function<std::vector<double>(double, double)>& make) {
        const auto c = line(aw, wc, u, v);
        if (c.size() == 2) {
            auto s = make(c[0], c[1]);
            if (std::all_of(s.begin(), s.end(), [](double x) { return std::isfinite(x); }))
                starts.push_back(std::move(s));
        }
    };
    switch (m) {
        case kOswin:
            fromLine([](double a, double) { return log(a / (1 - a)); }, lnM,
                     [](double c0, double c1) {
                         return std::vector{exp(c0), c1};
                     });
            break;
        // Taking logarithms twice gives ln(-ln aw) = ln a - b ln M, so here ln M is the abscissa,
        // a is exp(intercept) and b is the negated slope.
        case kHalsey:
            fromLine(
                lnM, [](double a, double) { return log(-log(a)); },
                [](double c0, double c1) {
                    return std::vector{exp(c0), -c1};
                });
            break;
        case kHenderson:
            fromLine(
                lnM, [](double a, double) { return log(-log(1 - a)); },
                [](double c0, double c1) {
                    return std::vector{exp(c0), c1};
                });
            break;
        case kSmith:
            fromLine([](double a, double) { return -log(1 - a); },
                     [](double, double y) { return y; },
                     [](double c0, double c1) {
                         return std::vector{c0, c1};
                     });
            break;
        case kChungPfost:
            fromLine([](double a, double) { return -log(-log(a)); },
                     [](double, double y) { return y; },
                     [](double c0, double c1) {
                         return std::vector{c0, c1};
                     });
            break;
        case kCaurie:
            fromLine(byAw, lnM, [](double c0, double c1) { return std::vector{c0, c1}; });
            break;
        case kIglesiasChirife:
            fromLine([](double a, double) { return a / (1 - a); },
                     [](double, double y) { return y; },
                     [](double c0, double c1) {
                         // The line's intercept is b and its slope is a, hence the swapped order.
                         return std::vector{c1, c0};
                     });
            break;
        case kKuhn:
            fromLine([](double a, double) { return 1 / log(a); },
                     [](double, double y) { return y; },
                     [](double c0, double c1) {
                         return std::vector{c1, c0};
                     });
            break;
        case kFreundlich:
            fromLine([](double a, double) { return log(a); }, lnM,
                     [](double c0, double c1) {
                         return std::vector{exp(c0), 1 / c1};
                     });
            break;
        case kLangmuir:
            fromLine([](double a, double) { return 1 / a; }, [](double, double y) { return 1 / y; },
                     [](double c0, double c1) {
                         // From 1/M = 1/a + (1/(a b)) (1/aw): the intercept is 1/a, and intercept
                         // divided by slope is b.
                         return std::vector{1 / c0, c0 / c1};
                     });
            // Isotherms that curve upwards are met with b below 0 (a pole above the points).
            for (double b : {0.1, 1.0, 10.0, -0.5, -0.8, -0.95}) {
                // With b held fixed the model is linear in a, so one least squares step gives the
                // matching a. For b = -0.8 the pole lies at aw 1.25.
                auto c =
                    linearLeastSquares({[b](double x) { return b * x / (1 + b * x); }}, aw, wc);
                if (c.size() == 1) starts.push_back({c[0], b});
            }
            break;
        case kLewicki:
            fromLine([](double a, double) { return log(1 / a - 1); }, lnM,
                     [](double c0, double c1) {
                         return std::vector{exp(c0), c1 + 1};
                     });
            break;
        case kHailwoodHorrobin: {
            std::vector<double> v;
            // Dividing aw by M makes the model linear in all three coefficients: aw/M = a + b aw -
            // c aw^2. The third basis function carries the minus sign, so c needs no change
            // afterwards.
            for (std::size_t i = 0; i < aw.size(); ++i) v.push_back(aw[i] / wc[i]);
            auto c = linearLeastSquares({[](double) { return 1.0; }, [](double x) { return x; },
                                         [](double x) { return -x * x; }},
                                        aw, v);
            if (c.size() == 3) starts.push_back(c);
            break;
        }
        case kFerroFontan: {
            const double top = *std::max_element(aw.begin(), aw.end());
            // b above every water activity keeps ln(b / aw) positive.
            for (double b : {1.0, 1.02, 1.05, 1.1, 1.2, 1.5}) {
                // Scales b by the highest aw only when that exceeds 1. With a top of 0.9 the trial
                // values are 1.0 to 1.5 as listed; with a top of 1.05 the factor 1.2 gives 1.26.
                const double bb = b * std::max(top, 1.0);
                fromLine(
                    lnM, [bb](double a, double) { return log(log(bb / a)); },
                    [bb](double c0, double c1) {
                        return std::vector{exp(c0), bb, -c1};
                    });
            }
            break;
        }
        case kPeleg:
            for (auto [b, d] : {std::pair{0.5, 3.0},
                                {1.0, 5.0},
                                {0.3, 8.0},
                                {2.0, 10.0},
                                {0.8, 2.5},
                                {0.2, 4.0}}) {
                // Fixing both exponents leaves a and c as linear unknowns. The init captures are
                // there because C++17 does not let a lambda capture structured bindings directly.
                auto c = linearLeastSquares({[b = b](double x) { return std::pow(x, b); },
                                             [d = d](double x) { return std::pow(x, d); }},
                                            aw, wc);
                if (c.size() == 2) starts.push_back({c[0], b, c[1], d});
            }
            break;
        default:
            break;
    }
    // Added for every model, even when other starts were found, so the list is never empty.
    starts.push_back(std::vector<double>(libraryModels()[m].coefficients.size(), 1.0));
    return starts;
}

// Fits one model and reports failure through out.error; only FitError is turned into text, other
// exceptions pass through.
LibraryFit fitOne(std::size_t m, const std::vector<double>& aw, const std::vector<double>& wc) {
    LibraryFit out;
    out.model = m;
    out.points = aw.size();
    const std::size_t k = libraryModels()[m].coefficients.size();
    // At least one point more than there are coefficients is required: 3 for BET, 4 for GAB, 5 for
    // DLP and Peleg. For BET the points counted are those already limited to low aw.
    if (aw.size() < k + 1) {
        out.error = "Too few points for this model: " + std::to_string(aw.size()) + " given, " +
                    std::to_string(k + 1) + " needed.";
        return out;
    }
    const CurveFunction f = [m](const double* p, double a) { return valueAt(m, p, a); };
    try {
        // These three take their coefficients from fitModel, whose order must match the table's.
        // The statistics are then computed here, so that they can be ranked beside the models
        // fitted by fitCurve.
        if (m == kGab || m == kBet || m == kDlp) {
            const IsothermModel model = m == kGab   ? IsothermModel::GAB
                                        : m == kBet ? IsothermModel::BET
                                                    : IsothermModel::DLP;
            const ModelFit fit = fitModel(model, aw, wc);
            // A curve that is undefined at a measured point counts as a failed fit; the throw is
            // caught just below.
            for (std::size_t i = 0; i < aw.size(); ++i)
                if (!std::isfinite(f(fit.coef.data(), aw[i]))) throw FitError(kFitNotDefined);
            out.fit = curveFitStatistics(f, fit.coef, aw, wc);
        } else {
            out.fit = fitCurve(f, startValues(m, aw, wc), aw, wc);
        }
    } catch (const FitError& e) {
        out.error = e.what();
        return out;
    }
    // Divides by the number of points, not by the degrees of freedom: an sse of 0.08 over 8 points
    // gives 0.1.
    out.rmse = std::sqrt(out.fit.sse / static_cast<double>(aw.size()));
    return out;
}

}  // namespace

const std::vector<LibraryModelInfo>& libraryModels() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The length of each coefficient list is also the parameter count used by the fits.
    static const std::vector<LibraryModelInfo> models{
        {"GAB", "m0*C*K*aw/((1-K*aw)*(1-K*aw+C*K*aw))", {"C", "K", "m0"}},
        {"BET", "m0*C*aw/((1-aw)*(1+(C-1)*aw))", {"C", "m0"}, true},
        {"DLP", "b0+b1*x+b2*x^2+b3*x^3, x=ln(-ln(aw))", {"b0", "b1", "b2", "b3"}},
        {"Oswin", "a*(aw/(1-aw))^b", {"a", "b"}},
        {"Halsey", "(-a/ln(aw))^(1/b)", {"a", "b"}},
        {"Henderson", "(-ln(1-aw)/a)^(1/b)", {"a", "b"}},
        {"Smith", "a-b*ln(1-aw)", {"a", "b"}},
        {"Chung-Pfost", "a-b*ln(-ln(aw))", {"a", "b"}},
        {"Caurie", "exp(a+b*aw)", {"a", "b"}},
        {"Iglesias-Chirife", "a*aw/(1-aw)+b", {"a", "b"}},
        {"Kuhn", "a/ln(aw)+b", {"a", "b"}},
        {"Freundlich", "a*aw^(1/b)", {"a", "b"}},
        {"Langmuir", "a*b*aw/(1+b*aw)", {"a", "b"}},
        {"Lewicki", "a*(1/aw-1)^(b-1)", {"a", "b"}},
        {"Hailwood-Horrobin", "aw/(a+b*aw-c*aw^2)", {"a", "b", "c"}},
        {"Ferro-Fontan", "(a/ln(b/aw))^(1/c)", {"a", "b", "c"}},
        {"Peleg", "a*aw^b+c*aw^d", {"a", "b", "c", "d"}},
    };
    return models;
}

double libraryModelValue(std::size_t m, const std::vector<double>& coef, double aw) {
    // The range test comes first because the table is indexed right after it.
    if (m >= kModelCount || coef.size() != libraryModels()[m].coefficients.size()) return kNaN;
    return valueAt(m, coef.data(), aw);
}

std::string tooFewModelPointsMessage(std::size_t given) {
    return "Model fitting needs at least " + std::to_string(kModelLibraryMinimumPoints) +
           " points; " + std::to_string(given) + " given.";
}

// Throws FitError only for unusable input as a whole; a single model that cannot be fitted still
// appears in the result with its error.
ModelLibraryResult fitModelLibrary(const ModelPoints& points) {
    const std::size_t n = points.aw.size();
    if (n < kModelLibraryMinimumPoints || points.wc.size() != n)
        throw FitError(tooFewModelPointsMessage(n));
    std::vector<double> aw, wc, lowAw, lowWc;
    for (std::size_t i = 0; i < n; ++i) {
        aw.push_back(single(points.aw[i]));
        wc.push_back(single(points.wc[i]));
        // Tests the unrounded value, so 0.499999999 counts as below 0.5 although it rounds to 0.5
        // in single precision.
        if (points.aw[i] < 0.5) {
            lowAw.push_back(aw.back());
            lowWc.push_back(wc.back());
        }
    }
    ModelLibraryResult out;
    out.points = n;
    std::vector<LibraryFit> ranked, unranked, failed;
    for (std::size_t m = 0; m < kModelCount; ++m) {
        LibraryFit fit =
            libraryModels()[m].belowHalfOnly ? fitOne(m, lowAw, lowWc) : fitOne(m, aw, wc);
        if (!fit.fitted())
            failed.push_back(std::move(fit));
        else if (std::isfinite(fit.fit.aicc))
            ranked.push_back(std::move(fit));
        else
            unranked.push_back(std::move(fit));
    }
    // The lowest AICc comes first; equal values keep the table order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const LibraryFit& a, const LibraryFit& b) {
        return a.fit.aicc < b.fit.aicc;
    });
    for (std::size_t i = 0; i < ranked.size(); ++i) ranked[i].rank = static_cast<int>(i) + 1;
    // The result is ordered ranked, unranked, failed, so a position in out.models is not a model
    // index; use the entry's model field for that.
    for (auto* group : {&ranked, &unranked, &failed})
        for (auto& fit : *group) out.models.push_back(std::move(fit));
    // Works on the points as given, not on the rounded copies.
    out.hysteresis = hysteresisArea(points);
    return out;
}

// Integrates desorption minus adsorption over the aw range both branches cover. The result is
// signed: positive where desorption lies higher, and parts of opposite sign cancel if the branches
// cross. Empty when a branch has fewer than two distinct aw values or the ranges do not overlap.
std::optional<Hysteresis> hysteresisArea(const ModelPoints& points) {
    // Each branch as aw -> mean moisture, in aw order.
    std::map<double, std::pair<double, int>> sums[2];
    for (std::size_t i = 0; i < points.aw.size() && i < points.adsorption.size(); ++i) {
        // A NaN must not become a map key, as it would upset the map's ordering.
        if (!std::isfinite(points.aw[i]) || !std::isfinite(points.wc[i])) continue;
        // Index 1 is adsorption and 0 desorption. Repeated aw values share a cell: moistures 10
        // and 12 at the same aw become 11.
        auto& cell = sums[points.adsorption[i] ? 1 : 0][points.aw[i]];
        cell.first += points.wc[i];
        cell.second += 1;
    }
    std::vector<std::pair<double, double>> branch[2];
    for (int b = 0; b < 2; ++b)
        for (const auto& [a, s] : sums[b]) branch[b].push_back({a, s.first / s.second});
    if (branch[0].size() < 2 || branch[1].size() < 2) return std::nullopt;
    // The overlap runs from the higher of the two lowest aw values to the lower of the two
    // highest: 0.1 to 0.9 against 0.2 to 0.85 gives 0.2 to 0.85.
    const double from = std::max(branch[0].front().first, branch[1].front().first);
    const double to = std::min(branch[0].back().first, branch[1].back().first);
    if (!(from < to)) return std::nullopt;

    // Linear interpolation on a branch sorted by aw: between (0.2, 5) and (0.4, 9), aw 0.3 gives
    // 7. Beyond either end the end value is returned, without extrapolation.
    auto at = [](const std::vector<std::pair<double, double>>& br, double a) {
        auto hi = std::lower_bound(br.begin(), br.end(), a,
                                   [](const auto& p, double v) { return p.first < v; });
        if (hi == br.end()) return br.back().second;
        if (hi->first == a || hi == br.begin()) return hi->second;
        auto lo = hi - 1;
        return lo->second + (hi->second - lo->second) * (a - lo->first) / (hi->first - lo->first);
    };
    // The grid holds the measured aw values of both branches inside the overlap. Between
    // neighbouring nodes both curves are straight, so the trapezoids below are exact for the
    // interpolated branches.
    std::vector<double> grid{from, to};
    for (int b = 0; b < 2; ++b)
        for (const auto& p : branch[b])
            if (p.first > from && p.first < to) grid.push_back(p.first);
    std::sort(grid.begin(), grid.end());
    // unique removes only adjacent duplicates, so the sort has to come first.
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    double area = 0;
    for (std::size_t i = 1; i < grid.size(); ++i) {
        const double d0 = at(branch[0], grid[i - 1]) - at(branch[1], grid[i - 1]);
        const double d1 = at(branch[0], grid[i]) - at(branch[1], grid[i]);
        // Gaps of 2 and 1 at nodes 0.1 apart add 0.15.
        area += 0.5 * (d0 + d1) * (grid[i] - grid[i - 1]);
    }
    return Hysteresis{from, to, area};
}

}  // namespace hyx

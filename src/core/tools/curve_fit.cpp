#include "tools/curve_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "tools/lm_fit.h"

namespace hyx {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double sumOfSquares(const CurveFunction& f, const double* p, const std::vector<double>& x,
                    const std::vector<double>& y) {
    double sse = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double r = y[i] - f(p, x[i]);
        sse += r * r;
    }
    return sse;
}

}  // namespace

bool invertMatrix(std::vector<double>& m, std::size_t n) {
    std::vector<double> a = m;
    std::vector<double> inv(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) inv[i * n + i] = 1.0;
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col])) pivot = r;
        if (!(std::fabs(a[pivot * n + col]) > 0.0)) return false;
        for (std::size_t k = 0; k < n; ++k) {
            std::swap(a[col * n + k], a[pivot * n + k]);
            std::swap(inv[col * n + k], inv[pivot * n + k]);
        }
        const double d = a[col * n + col];
        for (std::size_t k = 0; k < n; ++k) {
            a[col * n + k] /= d;
            inv[col * n + k] /= d;
        }
        for (std::size_t r = 0; r < n; ++r) {
            if (r == col) continue;
            const double g = a[r * n + col];
            for (std::size_t k = 0; k < n; ++k) {
                a[r * n + k] -= g * a[col * n + k];
                inv[r * n + k] -= g * inv[col * n + k];
            }
        }
    }
    for (double v : inv)
        if (!std::isfinite(v)) return false;
    m = std::move(inv);
    return true;
}

double CurveFit::propagatedError(const std::vector<double>& gradient) const {
    const std::size_t k = coef.size();
    if (covariance.size() != k * k || gradient.size() != k) return kNaN;
    double var = 0;
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = 0; b < k; ++b)
            var += gradient[a] * covariance[a * k + b] * gradient[b];
    return var >= 0 && std::isfinite(var) ? std::sqrt(var) : kNaN;
}

CurveFit curveFitStatistics(const CurveFunction& f, const std::vector<double>& p,
                            const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = x.size(), k = p.size();
    CurveFit out;
    out.coef = p;
    out.points = n;
    out.se.assign(k, kNaN);
    out.sse = sumOfSquares(f, p.data(), x, y);

    double mean = 0;
    for (double v : y) mean += v;
    mean /= static_cast<double>(std::max<std::size_t>(n, 1));
    double sst = 0;
    for (double v : y) sst += (v - mean) * (v - mean);
    out.r2 = sst > 0 ? 1.0 - out.sse / sst : kNaN;

    const double dn = static_cast<double>(n), dk = static_cast<double>(k);
    out.aicc = (dn - dk - 1.0 > 0.0 && out.sse > 0.0) ? dn * std::log(out.sse / dn) + 2.0 * dk +
                                                            2.0 * dk * (dk + 1.0) / (dn - dk - 1.0)
                                                      : kNaN;
    if (n <= k) return out;

    std::vector<double> jac(n * k);
    std::vector<double> q = p;
    for (std::size_t j = 0; j < k; ++j) {
        const double h = 6.0555e-6 * (p[j] != 0.0 ? std::fabs(p[j]) : 1.0);
        for (std::size_t i = 0; i < n; ++i) {
            q[j] = p[j] + h;
            const double up = f(q.data(), x[i]);
            q[j] = p[j] - h;
            const double down = f(q.data(), x[i]);
            jac[i * k + j] = (up - down) / (2.0 * h);
        }
        q[j] = p[j];
    }
    std::vector<double> jtj(k * k, 0.0);
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = 0; b < k; ++b)
            for (std::size_t i = 0; i < n; ++i) jtj[a * k + b] += jac[i * k + a] * jac[i * k + b];
    if (!invertMatrix(jtj, k)) return out;
    const double s2 = out.sse / (dn - dk);
    out.covariance.resize(k * k);
    for (std::size_t i = 0; i < k * k; ++i) out.covariance[i] = s2 * jtj[i];
    for (std::size_t j = 0; j < k; ++j) {
        const double var = out.covariance[j * k + j];
        if (var >= 0.0 && std::isfinite(var)) out.se[j] = std::sqrt(var);
    }
    return out;
}

CurveFit fitCurve(const CurveFunction& f, const std::vector<std::vector<double>>& starts,
                  const std::vector<double>& x, const std::vector<double>& y,
                  const std::function<bool(const std::vector<double>&)>& admissible) {
    const std::size_t n = x.size();
    auto residuals = [&](const double* p, double* out) {
        for (std::size_t i = 0; i < n; ++i) out[i] = y[i] - f(p, x[i]);
    };
    auto definedEverywhere = [&](const std::vector<double>& p) {
        for (double c : p)
            if (!std::isfinite(c)) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (!std::isfinite(f(p.data(), x[i]))) return false;
        return true;
    };
    std::vector<double> best;
    double bestSse = std::numeric_limits<double>::infinity();
    bool bestAdmissible = false;
    bool undefined = false;
    for (const auto& start : starts) {
        if (!definedEverywhere(start)) {
            undefined = true;
            continue;
        }
        LmResult r;
        try {
            r = leastSquares(residuals, start, n);
        } catch (const FitError&) {
            continue;
        }
        if (r.info < 1 || r.info > 4) continue;
        if (!definedEverywhere(r.params)) {
            undefined = true;
            continue;
        }
        const double sse = sumOfSquares(f, r.params.data(), x, y);
        const bool ok = !admissible || admissible(r.params);
        if ((ok && !bestAdmissible) || (ok == bestAdmissible && sse < bestSse)) {
            bestSse = sse;
            bestAdmissible = ok;
            best = std::move(r.params);
        }
    }
    if (best.empty()) throw FitError(undefined ? kFitNotDefined : kFitDidNotConverge);
    // On a long flat valley the routine can stop early; a restart from where it stopped goes
    // on while that still lowers the sum of squares.
    for (int restart = 0; restart < 20; ++restart) {
        LmResult r;
        try {
            r = leastSquares(residuals, best, n);
        } catch (const FitError&) {
            break;
        }
        if (r.info < 1 || r.info > 4 || !definedEverywhere(r.params)) break;
        if (admissible && bestAdmissible && !admissible(r.params)) break;
        const double sse = sumOfSquares(f, r.params.data(), x, y);
        if (!(sse < bestSse)) break;
        const bool settled = bestSse - sse <= 1e-12 * bestSse;
        bestSse = sse;
        best = std::move(r.params);
        if (settled) break;
    }
    return curveFitStatistics(f, best, x, y);
}

std::vector<double> linearLeastSquares(const std::vector<std::function<double(double)>>& basis,
                                       const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t k = basis.size();
    std::vector<double> ata(k * k, 0.0), aty(k, 0.0), row(k);
    std::size_t used = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        bool ok = std::isfinite(y[i]);
        for (std::size_t j = 0; ok && j < k; ++j) {
            row[j] = basis[j](x[i]);
            ok = std::isfinite(row[j]);
        }
        if (!ok) continue;
        ++used;
        for (std::size_t a = 0; a < k; ++a) {
            aty[a] += row[a] * y[i];
            for (std::size_t b = 0; b < k; ++b) ata[a * k + b] += row[a] * row[b];
        }
    }
    if (used < k || !invertMatrix(ata, k)) return {};
    std::vector<double> c(k, 0.0);
    for (std::size_t a = 0; a < k; ++a)
        for (std::size_t b = 0; b < k; ++b) c[a] += ata[a * k + b] * aty[b];
    return c;
}

}  // namespace hyx

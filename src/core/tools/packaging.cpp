#include "tools/packaging.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace hyx {

namespace {

// Nodes and weights of the 10-point Gauss-Legendre rule (the positive half), to ten decimals.
constexpr std::array<double, 5> kNodes{0.1488743389, 0.4333953941, 0.6794095682, 0.8650633666,
                                       0.9739065285};
constexpr std::array<double, 5> kWeights{0.2955242247, 0.2692667193, 0.2190863625, 0.1494513491,
                                         0.0666713443};

constexpr const char* kSlopeImpossible =
    "Unable to calculate the isotherm slope from these DLP coefficients!";

// Division and logarithm that refuse what cannot be computed, with the caller's message.
double divided(double a, double b, const char* message) {
    if (b == 0.0) throw PackagingError(message);
    return a / b;
}

double logOf(double x, const char* message) {
    if (!(x > 0.0)) throw PackagingError(message);
    return std::log(x);
}

double finite(double v, const char* message) {
    if (!std::isfinite(v)) throw PackagingError(message);
    return v;
}

Conductance conductanceFromTau(double tau, double tTest, double rhTestPercent, double s,
                               double mass, double tAmb, double area) {
    Conductance c;
    c.tau = tau;
    c.tauSeconds = tau * 86400.0;
    c.permeance = divided(s * mass, saturationPressure(tAmb) * area * tau, kWvtrImpossible);
    c.wvtr = c.permeance * (rhTestPercent / 100.0) * saturationPressure(tTest);
    finite(c.permeance, kWvtrImpossible);
    finite(c.wvtr, kWvtrImpossible);
    return c;
}

}  // namespace

std::string badDlpData(const std::string& path) {
    return "Isotherm " + path + " has missing or bad DLP data!";
}

std::array<double, 3> dlpSlopeCoefficients(const IsothermFileData& iso, const std::string& path) {
    std::optional<std::vector<double>> coef;
    try {
        coef = iso.dlpCoefficients();
    } catch (const std::exception&) {
    }
    if (!coef || coef->size() < 4 || std::isnan((*coef)[0])) throw PackagingError(badDlpData(path));
    return {(*coef)[1], (*coef)[2], (*coef)[3]};
}

double saturationPressure(double celsius) {
    return 0.611 * std::exp(17.502 * celsius / (celsius + 240.97));
}

double alpha(double p, double q, double b1, double b2, double b3, double ha) {
    const auto f = [&](double x) {
        return divided(b1 + 2.0 * b2 * x + 3.0 * b3 * x * x, ha - std::exp(-std::exp(x)),
                       kSlopeImpossible);
    };
    const double xp = std::log(-std::log(p));
    const double xq = std::log(-std::log(q));
    const double xm = 0.5 * (xp + xq);
    const double xr = 0.5 * (xq - xp);
    double sum = 0.0;
    for (std::size_t k = 0; k < kNodes.size(); ++k) {
        const double dx = xr * kNodes[k];
        sum += kWeights[k] * (f(xm + dx) + f(xm - dx));
    }
    const double integral = xr * sum;
    return divided(integral,
                   logOf(std::abs(divided(ha - p, ha - q, kSlopeImpossible)), kSlopeImpossible),
                   kSlopeImpossible);
}

DlpSlope dlpSlope(double b1, double b2, double b3, double aInitial, double h) {
    double p, q, ha;
    if (h < aInitial) {
        p = h;
        q = aInitial - 0.01;
        ha = aInitial;
    } else {
        p = aInitial;
        q = h - 0.01;
        ha = h;
    }
    if (!(p > 0.0 && p < 1.0)) throw PackagingError(kInvalidInitialAw);
    if (!(q > 0.0 && q < 1.0)) throw PackagingError(kInvalidAirHumidity);
    DlpSlope out;
    out.alpha = finite(alpha(p, q, b1, b2, b3, ha), kSlopeImpossible);
    out.s = out.alpha / 100.0;
    return out;
}

double permeanceFromWvtr(double w, double tTest, double rhTest) {
    return w / (rhTest * saturationPressure(tTest));
}

PackageAw waterActivityInPackage(double s, double mass, double tAmb, double area, double h,
                                 double aInitial, double t, double permeance) {
    static constexpr const char* kImpossible =
        "Invalid Data: Unable to calculate the water activity in the package!";
    PackageAw out;
    finite(permeance, kImpossible);
    out.tau = divided(s * mass, saturationPressure(tAmb) * area * permeance, kImpossible);
    out.aw = finite(h - (h - aInitial) * std::exp(-divided(t, out.tau, kImpossible)), kImpossible);
    finite(out.tau, kImpossible);
    return out;
}

ShelfLife shelfLife(double s, double mass, double tAmb, double area, double w, double h,
                    double aInitial, double aCritical, double rhTestPercent, double tTest) {
    const char* msg = kShelfLifeImpossible;
    ShelfLife out;
    out.permeance = divided(w, (rhTestPercent / 100.0) * saturationPressure(tTest), msg);
    out.tau = divided(s * mass, saturationPressure(tAmb) * area * out.permeance, msg);
    out.days = -out.tau * logOf(divided(h - aCritical, h - aInitial, msg), msg);
    finite(out.permeance, msg);
    finite(out.tau, msg);
    finite(out.days, msg);
    return out;
}

Conductance packageConductance(double tTest, double rhTestPercent, double t, double h,
                               double aInitial, double aFinal, double s, double mass, double tAmb,
                               double area) {
    const char* msg = kWvtrImpossible;
    const double tau = divided(t, -logOf(divided(h - aFinal, h - aInitial, msg), msg), msg);
    return conductanceFromTau(finite(tau, msg), tTest, rhTestPercent, s, mass, tAmb, area);
}

Conductance packageConductanceNeeded(double shelfDays, double tTest, double rhTestPercent, double h,
                                     double aInitial, double aCritical, double s, double mass,
                                     double tAmb, double area) {
    const char* msg = kWvtrImpossible;
    const double tau =
        divided(shelfDays, -logOf(divided(h - aCritical, h - aInitial, msg), msg), msg);
    return conductanceFromTau(finite(tau, msg), tTest, rhTestPercent, s, mass, tAmb, area);
}

}  // namespace hyx

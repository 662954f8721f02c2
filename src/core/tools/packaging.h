// Moisture exchange between a packaged product and its storage air through the package film:
// water activity in the package, shelf life and the film's water-vapour transmission rate
// (WVTR). One first-order model whose time constant tau = s * M / (Psat(T_amb) * A * P).
// Units: masses g, areas m2, temperatures degC, humidities and water activities as fractions
// (except where a name says percent), times in days, W in g/m2/day, P in g/(m2 day kPa),
// s in g water per g dry mass per unit aw.
#pragma once

#include <array>
#include <stdexcept>
#include <string>

#include "support/error.h"
#include "tools/isotherm_file.h"

namespace hyx {

// A packaging calculation that cannot be made; the message is the one shown to the user.
class PackagingError : public HyxError {
public:
    using HyxError::HyxError;
};

inline constexpr const char* kInvalidInitialAw = "Invalid Initial Water Activity";
inline constexpr const char* kInvalidAirHumidity = "Invalid Humidity of Air";
inline constexpr const char* kShelfLifeImpossible = "Invalid Data: Unable to calculate Shelf Life!";
inline constexpr const char* kShelfLifeNegative =
    "Negative result. Please check your input values.";
inline constexpr const char* kWvtrImpossible =
    "Invalid Data: Unable to calculate WVTR or Permeance!";

// "Isotherm PATH has missing or bad DLP data!"
std::string badDlpData(const std::string& path);

// b1..b3 of an isotherm file (elements 2 to 4 of its dlpCoef). Throws PackagingError with
// badDlpData(path) when the file has no usable DLP fit.
std::array<double, 3> dlpSlopeCoefficients(const IsothermFileData& iso, const std::string& path);

// Saturation vapour pressure of water (kPa) at T degC: 0.611 exp(17.502 T / (T + 240.97)).
double saturationPressure(double celsius);

// Mean isotherm slope in percent per aw of the DLP isotherm with coefficients b1..b3 between
// p and q, weighted towards the humidity ha (10-point Gauss-Legendre integral).
double alpha(double p, double q, double b1, double b2, double b3, double ha);

struct DlpSlope {
    double alpha = 0;  // percent per aw
    double s = 0;      // g/g, alpha / 100
};
// The slope between the initial aw and the air humidity h (fraction): from h to a_i - 0.01 when
// h < a_i, else from a_i to h - 0.01. Throws PackagingError "Invalid Initial Water Activity" or
// "Invalid Humidity of Air" when the interval's lower or upper end is not strictly in (0, 1).
DlpSlope dlpSlope(double b1, double b2, double b3, double aInitial, double h);

// Permeance from a WVTR measured at tTest degC and rhTest (fraction).
double permeanceFromWvtr(double w, double tTest, double rhTest);

struct PackageAw {
    double aw = 0;
    double tau = 0;  // days
};
// Water activity after t days: h - (h - a_i) exp(-t / tau). Throws PackagingError when a
// division is by zero or the result is not a number.
PackageAw waterActivityInPackage(double s, double mass, double tAmb, double area, double h,
                                 double aInitial, double t, double permeance);

struct ShelfLife {
    double days = 0;
    double tau = 0;        // days
    double permeance = 0;  // g/(m2 day kPa)
};
// Days until the critical aw: L = -tau ln((h - a_c) / (h - a_i)); rhTestPercent in percent.
// Throws PackagingError kShelfLifeImpossible when a logarithm or division is impossible.
// A negative L is returned as it is (the caller refuses it with kShelfLifeNegative).
ShelfLife shelfLife(double s, double mass, double tAmb, double area, double w, double h,
                    double aInitial, double aCritical, double rhTestPercent, double tTest);

struct Conductance {
    double permeance = 0;  // P
    double wvtr = 0;       // W
    double tau = 0;        // days
    double tauSeconds = 0;
};
// WVTR of a film from a chamber test of t days ending at a_f. Throws kWvtrImpossible.
Conductance packageConductance(double tTest, double rhTestPercent, double t, double h,
                               double aInitial, double aFinal, double s, double mass, double tAmb,
                               double area);
// WVTR a film needs for a shelf life of L days to the critical aw. Throws kWvtrImpossible.
Conductance packageConductanceNeeded(double shelfDays, double tTest, double rhTestPercent, double h,
                                     double aInitial, double aCritical, double s, double mass,
                                     double tAmb, double area);

}  // namespace hyx

// hyxtool calc: the packaging calculators (water activity in a package, shelf life, WVTR from a
// chamber test, WVTR for a wanted shelf life) and the DLP slope they share.
#include <cmath>
#include <string>

#include "calc_inputs.h"
#include "tools/packaging.h"

namespace hyxtool::calc {

namespace {

const std::vector<std::vector<std::string>> kSlopeSources{{"s"}, {"b1", "b2", "b3"}, {"iso"}};
const char* kSlopeKeys = "(s=S | b1=B1 b2=B2 b3=B3 | iso=PATH)";

// b1..b3 of an isotherm file: elements 2 to 4 of its dlpCoef.
std::vector<double> fileCoefficients(const std::string& path) {
    const hyx::IsothermFileData iso = readIsotherm(path);
    try {
        const auto b = hyx::dlpSlopeCoefficients(iso, path);
        return {b[0], b[1], b[2]};
    } catch (const hyx::PackagingError& e) {
        throw CalcRefusal(e.what());
    }
}

hyx::DlpSlope slopeFromCoefficients(const std::vector<double>& b, double aInitial, double h) {
    try {
        return hyx::dlpSlope(b[0], b[1], b[2], aInitial, h);
    } catch (const hyx::PackagingError& e) {
        throw CalcRefusal(e.what());
    }
}

// The coefficients given as b1 b2 b3 (each judged in turn), or read from iso.
std::vector<double> coefficients(const Inputs& in) {
    if (in.has("iso")) return fileCoefficients(checkIsothermPath(in.text("iso")));
    return {in.number("b1"), in.number("b2"), in.number("b3")};
}

// The slope source of the packaging windows: s, or the DLP slope from b1 b2 b3 or from an
// isotherm file at the air humidity h (fraction) and initial aw. No source is the empty s
// field.
double slope(const Inputs& in, double aInitial, double h) {
    if (in.has("b1") || in.has("b2") || in.has("b3") || in.has("iso"))
        return slopeFromCoefficients(coefficients(in), aInitial, h).s;
    return in.number("s");
}

template <typename F>
auto refusing(F&& f) {
    try {
        return f();
    } catch (const hyx::PackagingError& e) {
        throw CalcRefusal(e.what());
    }
}

Json runDlpSlope(const Inputs& in) {
    const std::vector<double> b = coefficients(in);
    const double aInitial = in.number("a_i");
    const double h = in.number("h") / 100.0;
    const hyx::DlpSlope s = slopeFromCoefficients(b, aInitial, h);
    return {{"s", s.s}, {"alpha", s.alpha}};
}

Json runAwInPackage(const Inputs& in) {
    in.nonNegative("patm", 100.0);
    const double mass = in.nonNegative("M");
    const double area = in.nonNegative("A");
    const double aInitial = in.nonNegative("a_i");
    const double tAmb = in.number("T_amb");
    const double h = in.nonNegative("h") / 100.0;
    const double t = in.nonNegative("t");
    const bool byWvtr = !in.has("P");
    double w = 0, tTest = 0, rhTest = 0, permeance = 0;
    if (byWvtr) {
        w = in.nonNegative("W");
        tTest = in.number("T_test", 37.7);
        rhTest = in.nonNegative("RH_test", 90.0) / 100.0;
    } else {
        permeance = in.nonNegative("P");
    }
    const auto calculate = [&] {
        if (byWvtr) permeance = hyx::permeanceFromWvtr(w, tTest, rhTest);
        const double s = slope(in, aInitial, h);
        const hyx::PackageAw r = refusing([&] {
            return hyx::waterActivityInPackage(s, mass, tAmb, area, h, aInitial, t, permeance);
        });
        return Json{{"aw", r.aw}, {"s", s}, {"P", permeance}, {"tau", r.tau}};
    };
    if (!(byWvtr && in.has("iso"))) return calculate();
    // With a WVTR and an isotherm file, every failure is the file's.
    const std::string path = checkIsothermPath(in.text("iso"));
    try {
        return calculate();
    } catch (const std::exception&) {
        throw CalcRefusal(badDlpData(path));
    }
}

Json runShelfLife(const Inputs& in) {
    in.number("patm", 100.0);
    const double mass = in.number("M");
    const double tAmb = in.number("T_amb");
    const double area = in.number("A");
    const double w = in.number("W");
    const double h = in.number("h") / 100.0;
    const double aInitial = in.number("a_i");
    const double aCritical = in.number("a_c");
    const double tTest = in.number("T_test");
    const double rhTest = in.number("RH_test");
    const double s = slope(in, aInitial, h);
    const hyx::ShelfLife r = refusing([&] {
        return hyx::shelfLife(s, mass, tAmb, area, w, h, aInitial, aCritical, rhTest, tTest);
    });
    if (r.days < 0) throw CalcRefusal(hyx::kShelfLifeNegative);
    return {
        {"L", r.days}, {"L_hours", r.days * 24.0}, {"L_seconds", r.days * 86400.0}, {"tau", r.tau},
        {"s", s},      {"P", r.permeance}};
}

Json conductanceJson(const hyx::Conductance& c, double s) {
    return {{"W", c.wvtr}, {"P", c.permeance}, {"tau", c.tau}, {"tau_s", c.tauSeconds}, {"s", s}};
}

Json runWvtrChamber(const Inputs& in) {
    const double t = in.number("t");
    const double h = in.number("h") / 100.0;
    const double tAmb = in.number("T_amb");
    const double aInitial = in.number("a_i");
    const double aFinal = in.number("a_f");
    const double mass = in.number("M");
    in.number("patm", 100.0);
    const double area = in.number("A");
    const double tTest = in.number("T_test");
    const double rhTest = in.number("RH_test");
    const double s = slope(in, aInitial, h);
    return conductanceJson(refusing([&] {
                               return hyx::packageConductance(tTest, rhTest, t, h, aInitial, aFinal,
                                                              s, mass, tAmb, area);
                           }),
                           s);
}

Json runWvtrNeeded(const Inputs& in) {
    const double shelf = in.number("L");
    const double h = in.number("h") / 100.0;
    const double tAmb = in.number("T_amb");
    const double tTest = in.number("T_test");
    const double rhTest = in.number("RH_test");
    const double aInitial = in.number("a_i");
    const double aCritical = in.number("a_c");
    const double mass = in.number("M");
    in.number("patm", 100.0);
    const double area = in.number("A");
    const double s = slope(in, aInitial, h);
    return conductanceJson(refusing([&] {
                               return hyx::packageConductanceNeeded(shelf, tTest, rhTest, h,
                                                                    aInitial, aCritical, s, mass,
                                                                    tAmb, area);
                           }),
                           s);
}

std::vector<std::string> withSlope(std::vector<std::string> keys) {
    keys.insert(keys.end(), {"s", "b1", "b2", "b3", "iso"});
    return keys;
}

Register dlpSlopeCalc{{.name = "dlp-slope",
                       .summary = "isotherm slope of DLP coefficients between a_i and h",
                       .keys = "(b1=B1 b2=B2 b3=B3 | iso=PATH) a_i=AW h=%",
                       .single = {"b1", "b2", "b3", "iso", "a_i", "h"},
                       .alternatives = {{{"b1", "b2", "b3"}, {"iso"}}},
                       .run = runDlpSlope}};

Register awInPackageCalc{
    {.name = "aw-in-package",
     .summary = "water activity of a product after t days in a package",
     .keys = std::string("[patm=kPa] M=g A=m2 a_i=AW T_amb=C h=% t=days "
                         "(W=g/m2/day [T_test=C] [RH_test=%] | P=PERMEANCE) ") +
             kSlopeKeys,
     .single =
         withSlope({"patm", "M", "A", "a_i", "T_amb", "h", "t", "W", "T_test", "RH_test", "P"}),
     .alternatives = {{{"W"}, {"P"}}, kSlopeSources},
     .run = runAwInPackage}};

Register shelfLifeCalc{
    {.name = "shelf-life",
     .summary = "shelf life of a packaged product until its critical water activity",
     .keys = std::string("[patm=kPa] M=g T_amb=C A=m2 W=g/m2/day h=% a_i=AW a_c=AW T_test=C "
                         "RH_test=% ") +
             kSlopeKeys,
     .single = withSlope({"patm", "M", "T_amb", "A", "W", "h", "a_i", "a_c", "T_test", "RH_test"}),
     .alternatives = {kSlopeSources},
     .run = runShelfLife}};

Register wvtrChamberCalc{
    {.name = "wvtr-chamber",
     .summary = "WVTR and permeance of a package from an environmental-chamber test",
     .keys = std::string("t=days h=% T_amb=C a_i=AW a_f=AW M=g [patm=kPa] A=m2 T_test=C "
                         "RH_test=% ") +
             kSlopeKeys,
     .single = withSlope({"t", "h", "T_amb", "a_i", "a_f", "M", "patm", "A", "T_test", "RH_test"}),
     .alternatives = {kSlopeSources},
     .run = runWvtrChamber}};

Register wvtrNeededCalc{
    {.name = "wvtr-needed",
     .summary = "WVTR and permeance a package needs for a wanted shelf life",
     .keys = std::string("L=days h=% T_amb=C T_test=C RH_test=% a_i=AW a_c=AW M=g [patm=kPa] "
                         "A=m2 ") +
             kSlopeKeys,
     .single = withSlope({"L", "h", "T_amb", "T_test", "RH_test", "a_i", "a_c", "M", "patm", "A"}),
     .alternatives = {kSlopeSources},
     .run = runWvtrNeeded}};

}  // namespace

}  // namespace hyxtool::calc

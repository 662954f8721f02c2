/*
 * Holds the fields and calculations of four packaging forms: water activity in a package, shelf
 * life, conductance from a chamber test, and the conductance a wanted shelf life needs. They share
 * one path: a FormRun takes the typed values, an optional log records them, the fields are
 * checked, slope_source supplies the isotherm slope, and a packaging function computes the result.
 * Failures are recorded in the FormRun, so each step has to see that the run is still ok before it
 * uses numbers. Results are written back as rounded field texts and as unrounded data.
 */
#include "app/packaging_forms.h"

#include <stdexcept>

#include "tools/isotherm_file.h"
#include "tools/packaging.h"

namespace hyx::app {

namespace {

using C = FieldCheck;

const std::string& word(const char* key) {
    return Words::text(key);
}

std::string truth(bool b) {
    return b ? "True" : "False";
}

// A slope that cannot be had: message for the window, reason for the command line.
struct SlopeFailure : std::runtime_error {
    // The base class carries the message for the window, so what() returns that one; the reason
    // has to be read from its own member.
    SlopeFailure(const std::string& message, std::string why)
        : std::runtime_error(message), reason(std::move(why)) {}
    std::string reason;
};

// Any failure to read the file becomes a SlopeFailure that names the path. The coefficients are
// taken outside the try block, so errors from that step reach the caller unchanged.
std::array<double, 3> fileCoefficients(const std::string& path) {
    IsothermFileData iso;
    try {
        iso = ImportIso(path);
        iso.rows();  // rows that are not a list make the file unreadable
    } catch (const std::exception& e) {
        throw SlopeFailure(badDlpData(path), "cannot read isotherm file " + path + ": " + e.what());
    }
    return dlpSlopeCoefficients(iso, path);
}

// The log lines of the slope source's fields and of its choice.
void logSlopeFields(const FormRun& run, CalcLog::Lines& lines) {
    // Logs the text as typed, before any check, so that an entry that is refused later still
    // appears in the log.
    lines.push_back({"B1: ", run.value("b1")});
    lines.push_back({"B2: ", run.value("b2")});
    lines.push_back({"B3: ", run.value("b3")});
    lines.push_back({"File: ", run.value("iso")});
}

void logSlopeChoice(const FormRun& run, CalcLog::Lines& lines) {
    // At most one of the three lines says True, since the source holds a single text.
    const std::string& source = run.value("source");
    lines.push_back({"Use Slope: ", truth(source == slope_source::kTyped)});
    lines.push_back({"Use Coefs: ", truth(source == slope_source::kCoefficients)});
    lines.push_back({"Use File: ", truth(source == slope_source::kFile)});
}

// Runs the computation f; a packaging error stops the run with its message.
template <typename F>
bool computing(FormRun& run, F&& f) {
    // The step f can fail in two ways: by recording a failure in the run, or by throwing
    // PackagingError, which is recorded here. True means that neither happened. Other exceptions
    // pass through. The forms below ignore the returned value and ask the run itself.
    try {
        f();
        return run.ok();
    } catch (const PackagingError& e) {
        run.fail(e.what());
    }
    return false;
}

// Shared by the two conductance forms, which therefore both need fields named W_out and P_out. The
// data keep full precision; only the two field texts are rounded to three decimals.
void conductanceData(FormRun& run, const Conductance& c, double s) {
    run.data() = {
        {"W", c.wvtr}, {"P", c.permeance}, {"tau", c.tau}, {"tau_s", c.tauSeconds}, {"s", s}};
    run.set("W_out", fixed(c.wvtr, 3));
    run.set("P_out", fixed(c.permeance, 3));
}

}  // namespace

namespace slope_source {

// The keys b1 to b3 must keep this pattern, because coefficients() builds them from a number. Each
// form appends this list to its own fields, so a form must not use one of these keys for something
// else.
std::vector<FormField> fields(const std::string& isoPath) {
    return {{"source", "", "", kTyped},
            {"s", word("ISO_SLOPE"), "Isotherm slope (g water per g dry mass per unit aw)", ""},
            {"b1", word("B1"), "DLP b1 coefficient", ""},
            {"b2", word("B2"), "DLP b2 coefficient", ""},
            {"b3", word("B3"), "DLP b3 coefficient", ""},
            {"iso", "Isotherm File", "Isotherm file with DLP coefficients", isoPath}};
}

// Takes the coefficients from the file when that source is chosen, and from the typed fields in
// any other case. An empty result means the failure is already recorded in the run, so callers
// just return.
std::optional<std::array<double, 3>> coefficients(FormRun& run) {
    if (!run.ok()) return std::nullopt;
    if (run.value("source") == kFile) {
        auto path = run.text("iso", C::IsothermFile);
        if (!path) return std::nullopt;
        try {
            return fileCoefficients(*path);
        } catch (const SlopeFailure& e) {
            // The empty second argument ties the failure to no field. AwInPackageForm relies on
            // this to tell a failed calculation from a field that was refused.
            run.fail(e.what(), {}, e.reason);
        } catch (const PackagingError& e) {
            run.fail(e.what());
        }
        return std::nullopt;
    }
    std::array<double, 3> b{};
    for (int i = 0; i < 3; ++i) {
        // Builds the keys b1, b2 and b3 from i = 0 to 2 and stops at the first value that is
        // refused.
        auto v = run.number("b" + std::to_string(i + 1), C::Number, 4);
        if (!v) return std::nullopt;
        b[i] = *v;
    }
    return b;
}

std::optional<Slope> dlpSlope(FormRun& run, const std::array<double, 3>& b, double aInitial,
                              double h) {
    if (!run.ok()) return std::nullopt;
    try {
        // The hyx:: prefix is needed: without it the name would mean this function itself, which
        // hides the one in the outer namespace.
        const DlpSlope s = hyx::dlpSlope(b[0], b[1], b[2], aInitial, h);
        return Slope{s.alpha, s.s};
    } catch (const PackagingError& e) {
        run.fail(e.what());
    }
    return std::nullopt;
}

// Gives the slope from whichever source is chosen. The initial water activity and the humidity
// matter only when the slope is worked out from coefficients; a typed slope is used as it is.
// Humidity is expected as a fraction, as the forms pass it.
std::optional<double> slope(FormRun& run, double aInitial, double h) {
    if (!run.ok()) return std::nullopt;
    // The field s is read only for this source, so leaving it empty does no harm when coefficients
    // or a file are used.
    if (run.value("source") == kTyped) return run.number("s", C::Number, 4);
    auto b = coefficients(run);
    if (!b) return std::nullopt;
    auto s = dlpSlope(run, *b, aInitial, h);
    if (!s) return std::nullopt;
    return s->s;
}

}  // namespace slope_source

FormValues PackagingForm::defaults() const {
    FormValues v;
    // Goes through the form's own field list, so a default is set in one place only and a new
    // field gets its default without a change here.
    for (const auto& f : fields()) v[f.key] = f.value;
    return v;
}

// ---- Water activity in a package ----

std::vector<FormField> AwInPackageForm::fields() const {
    // The choice "by" starts as W, so the WVTR row is in use until the user changes it, and its
    // test temperature and humidity come filled in.
    std::vector<FormField> f{
        {"by", "", "", "W"},
        {"W", word("WVTR"), "Water Vapor Transmission Rate", ""},
        {"T_test", word("TEST_TEMP"), "Testing Temperature for WVTR", "37.700"},
        {"RH_test", word("TEST_HUMID"), "Testing Humidity for WVTR", "90.000"},
        {"P", word("PERM"), "Permeance of the package film", ""},
        {"patm", word("ATMOS_PRESS"), "Atmospheric Pressure", "100"},
        {"M", word("TOTAL_MASS"), "Dry Mass of Sample in Package", ""},
        {"T_amb", word("AMBIENT_TEMP"), "Ambient Storage Temperature", ""},
        {"A", word("SURFACE_AREA"), "Package Surface Area", ""},
        {"h", word("AIR_HUMID"), "Relative humidity of Storage Environment", ""},
        {"a_i", word("INIT_AW"), "Initial Water Activity", ""},
        {"t", word("TIME_IN_PACK"), "Time Product is in the Package", ""}};
    // The temporary list lives until the loop ends and nobody else holds it, so its fields can be
    // moved out instead of copied.
    for (auto& s : slope_source::fields(isoPath_)) f.push_back(std::move(s));
    f.push_back({"aw", word("AW"), "", ""});
    return f;
}

FormOutcome AwInPackageForm::calculate(const FormValues& values, const CalcLog* log) const {
    FormRun c(values);
    // Any text other than "P" selects the WVTR row.
    const bool byWvtr = c.value("by") != "P";
    const bool byFile = c.value("source") == slope_source::kFile;
    // The log is written before the checks, so it also holds input that is refused. The label
    // spellings are part of the logged text.
    if (log) {
        CalcLog::Lines in{{"Use WVTR: ", truth(byWvtr)},
                          {"Use File Data: ", truth(byFile)},
                          {"WVTR: ", c.value("W")},
                          {"Testing Temperatue: ", c.value("T_test")},
                          {"Testing Humidity: ", c.value("RH_test")},
                          {"Permeance: ", c.value("P")},
                          {"Atmospheric Pressure: ", c.value("patm")},
                          {"Total Mass: ", c.value("M")},
                          {"Ambient Temperature: ", c.value("T_amb")},
                          {"Surface Area: ", c.value("A")},
                          {"Humidity of Air: ", c.value("h")},
                          {"Initial Aw: ", c.value("a_i")},
                          {"Time in Package: ", c.value("t")}};
        logSlopeFields(c, in);
        in.push_back({"Result Aw: ", c.value("aw")});
        log->saving(in);
    }
    c("patm", C::NonNegative, 8);
    const double mass = c("M", C::NonNegative, 8);
    const double area = c("A", C::NonNegative, 8);
    const double ai = c("a_i", C::NonNegative, 8);
    const double tAmb = c("T_amb", C::Number, 2);
    // Humidity is typed in percent and used as a fraction: 75 becomes 0.75. The initial water
    // activity is already a fraction and is not divided.
    const double h = c("h", C::NonNegative, 2) / 100.0;
    const double t = c("t", C::NonNegative, 2);
    double w = 0, tTest = 0, rhTest = 0, perm = 0;
    // Only the fields of the chosen row are checked, so an empty or wrong entry in the other row
    // cannot stop the calculation.
    if (byWvtr) {
        w = c("W", C::NonNegative, 4);
        tTest = c("T_test", C::Number, 4);
        rhTest = c("RH_test", C::NonNegative, 4) / 100.0;
    } else {
        perm = c("P", C::NonNegative, 4);
    }
    // Nothing may be computed after a refused field, because the numbers read above would not all
    // come from valid entries.
    if (!c.ok()) return std::move(c).finish();
    computing(c, [&] {
        auto s = slope_source::slope(c, ai, h);
        // An empty slope means that the failure is already in the run. Returning is enough, as the
        // run is tested again after this step.
        if (!s) return;
        // Both rows lead to one permeance: a typed one is used directly, a WVTR is converted with
        // its test conditions first. The slope comes before this, so a slope failure is the one
        // recorded.
        if (byWvtr) perm = permeanceFromWvtr(w, tTest, rhTest);
        const PackageAw r = waterActivityInPackage(*s, mass, tAmb, area, h, ai, t, perm);
        c.data() = {{"aw", r.aw}, {"s", *s}, {"P", perm}, {"tau", r.tau}};
        c.set("aw", fixed(r.aw, 4));
    });
    // With the WVTR row and a file, every failure past the fields' checks is the file's.
    if (auto& failure = c.failure(); failure && failure->field.empty() && byWvtr && byFile)
        failure = FormFailure{{}, badDlpData(c.value("iso")), {}};
    if (!c.ok()) return std::move(c).finish();
    // Logs the field text just set, so the log and the form show the same rounded number. It has
    // to come before finish(), which is called on the moved run.
    if (log) log->results({{"Aw: ", c.value("aw")}});
    return std::move(c).finish();
}

// ---- Shelf life ----

const std::vector<std::string>& ShelfLifeForm::units() {
    // The order has to match the factors in shown(), and the first entry is the default unit of
    // the form.
    static const std::vector<std::string> u{word("DAYS"), word("HOURS"), word("SECONDS")};
    return u;
}

// Converts days to the unit and writes four decimals: 1.5 days in hours gives 36.0000. The search
// stops at the last entry, so the index stays within the factors, and a text that matches no unit
// is treated as seconds.
std::string ShelfLifeForm::shown(double days, const std::string& unit) {
    const double factor[] = {1.0, 24.0, 86400.0};
    std::size_t i = 0;
    while (i + 1 < units().size() && units()[i] != unit) ++i;
    return fixed(days * factor[i], 4);
}

std::vector<FormField> ShelfLifeForm::fields() const {
    std::vector<FormField> f{
        {"T_test", word("TEST_TEMP"), "Testing Temperature for WVTR", ""},
        {"RH_test", word("TEST_HUMID"), "Testing Humidity for WVTR", ""},
        {"h", word("AIR_HUMID"), "Relative humidity of Storage Environment", ""},
        {"patm", word("ATMOS_PRESS"), "Atmospheric Pressure", "100"},
        {"M", word("TOTAL_MASS"), "Dry Mass of Sample in Package", ""},
        {"T_amb", word("AMBIENT_TEMP"), "Ambient Storage Temperature", ""},
        {"A", word("SURFACE_PACKAGE"), "Package Surface Area", ""},
        {"W", word("WVTR"), "Water Vapor Transmission Rate", ""},
        {"a_i", word("INIT_AW"), "Initial Water Activity", ""},
        {"a_c", word("CRIT_AW_SHELF"), "Critical water activity", ""}};
    for (auto& s : slope_source::fields(isoPath_)) f.push_back(std::move(s));
    // The shelf life is a result here, so it starts empty and is filled by calculate; the unit
    // chosen next to it decides how it is written.
    f.push_back({"L", word("SHELF_LIFE"), "", ""});
    f.push_back({"unit", "Shelf Units", "", units().front()});
    return f;
}

FormOutcome ShelfLifeForm::calculate(const FormValues& values, const CalcLog* log) const {
    FormRun c(values);
    if (log) {
        CalcLog::Lines in{{"Isotherm Slope: ", c.value("s")},
                          {"Total Mass: ", c.value("M")},
                          {"Ambient Temperatur: ", c.value("T_amb")},
                          {"Surface Area: ", c.value("A")},
                          {"WVTR: ", c.value("W")},
                          {"Humidity of Air: ", c.value("h")},
                          {"Initial Aw: ", c.value("a_i")},
                          {"Critical Aw: ", c.value("a_c")}};
        logSlopeFields(c, in);
        logSlopeChoice(c, in);
        log->saving(in);
    }
    c("patm", C::Number, 8);
    const double mass = c("M", C::Number, 8);
    // The ambient temperature and the humidity are checked here in their turn and read again below
    // with a different last argument. The calculation uses the numbers of the second reading.
    c("T_amb", C::Number, 8);
    const double area = c("A", C::Number, 8);
    const double w = c("W", C::Number, 8);
    c("h", C::Number, 8);
    const double ai = c("a_i", C::Number, 8);
    const double ac = c("a_c", C::Number, 8);
    const double tTest = c("T_test", C::Number, 8);
    const double rhTest = c("RH_test", C::Number, 8);
    const double tAmb = c("T_amb", C::Number, 2);
    // Only this humidity is turned into a fraction. The test humidity goes to shelfLife as typed,
    // unlike in AwInPackageForm, so the two calls must not be made alike without checking what
    // each function takes.
    const double h = c("h", C::Number, 2) / 100.0;
    if (!c.ok()) return std::move(c).finish();
    computing(c, [&] {
        auto s = slope_source::slope(c, ai, h);
        if (!s) return;
        // Shows the slope in its field whatever its source, so a slope from a file or from
        // coefficients can be seen. The calculation goes on with the unrounded value.
        c.set("s", fixed(*s, 4));
        const ShelfLife r = shelfLife(*s, mass, tAmb, area, w, h, ai, ac, rhTest, tTest);
        // A negative time is recorded as a failure before any result is stored, so L keeps its
        // earlier text. Zero days passes as a result.
        if (r.days < 0) return c.fail(kShelfLifeNegative);
        // The data hold the life in three units whatever unit is chosen: 2 days are also 48 hours
        // and 172800 seconds. Only the text of L follows the choice.
        c.data() = {{"L", r.days},
                    {"L_hours", r.days * 24.0},
                    {"L_seconds", r.days * 86400.0},
                    {"tau", r.tau},
                    {"s", *s},
                    {"P", r.permeance}};
        c.set("L", shown(r.days, c.value("unit")));
    });
    // Results are logged only for a run without failure; a failed one leaves just its input in the
    // log.
    if (c.ok() && log)
        log->results({{"Shelf Life: ", c.value("L")}, {"Shelf Units: ", c.value("unit")}});
    return std::move(c).finish();
}

// ---- WVTR from a chamber test ----

std::vector<FormField> PackageConductForm::fields() const {
    // Here the time in the chamber and the water activity before and after it are given, and the
    // conductance is the result, in the two empty fields at the end.
    std::vector<FormField> f{
        {"T_test", word("TEST_TEMP"), "Testing Temperature for WVTR", ""},
        {"RH_test", word("TEST_HUMID"), "Testing Humidity for WVTR", ""},
        {"t", word("TIME_IN_CHAMBER"), "Time Package was in the Chamber", ""},
        {"h", word("HUMID_IN_CHAMBER"), "Relative humidity inside the Chamber", ""},
        {"patm", word("ATMOS_PRESS"), "Atmospheric Pressure", "100"},
        {"a_i", word("INIT_AW"), "Initial Water Activity", ""},
        {"a_f", word("FINAL_AW"), "Final Water Activity", ""},
        {"M", word("TOTAL_MASS"), "Dry Mass of Sample in Package", ""},
        {"T_amb", word("AMBIENT_TEMP"), "Ambient Storage Temperature", ""},
        {"A", word("SURFACE_PACKAGE"), "Package Surface Area", ""}};
    for (auto& s : slope_source::fields(isoPath_)) f.push_back(std::move(s));
    f.push_back({"W_out", word("WVTR"), "", ""});
    f.push_back({"P_out", word("PERM_DAYS"), "", ""});
    return f;
}

FormOutcome PackageConductForm::calculate(const FormValues& values, const CalcLog* log) const {
    FormRun c(values);
    if (log)
        log->saving({{"Test Temperature: ", c.value("T_test")},
                     {"Test Humidity: ", c.value("RH_test")},
                     {"Time In Package: ", c.value("t")},
                     {"Humidity Inside: ", c.value("h")},
                     {"Slope from Isotherm: ", c.value("s")},
                     {"Initial Aw: ", c.value("a_i")},
                     {"Final Aw: ", c.value("a_f")},
                     {"Total Mass: ", c.value("M")},
                     {"Atmospheric Pressure: ", c.value("patm")},
                     {"Ambient Temperaure: ", c.value("T_amb")},
                     {"Surface Area: ", c.value("A")}});
    const double t = c("t", C::Number, 2);
    // Turns percent into a fraction, as the slope calculation needs it; the test humidity below
    // stays in percent as typed.
    const double h = c("h", C::Number, 2) / 100.0;
    const double tAmb = c("T_amb", C::Number, 2);
    const double ai = c("a_i", C::Number, 8);
    const double af = c("a_f", C::Number, 8);
    const double mass = c("M", C::Number, 8);
    c("patm", C::Number, 8);
    const double area = c("A", C::Number, 8);
    const double tTest = c("T_test", C::Number, 8);
    const double rhTest = c("RH_test", C::Number, 8);
    if (!c.ok()) return std::move(c).finish();
    computing(c, [&] {
        // The slope is taken between the initial water activity and the chamber humidity, so both
        // have to be read and valid before this point.
        auto s = slope_source::slope(c, ai, h);
        if (!s) return;
        // Coefficients stay as typed; a typed or read slope is shown as used.
        if (c.value("source") != slope_source::kCoefficients) c.set("s", fixed(*s, 4));
        // The conductance is computed before conductanceData starts, so if it throws, neither the
        // data nor the two output fields have been touched.
        conductanceData(c, packageConductance(tTest, rhTest, t, h, ai, af, *s, mass, tAmb, area),
                        *s);
    });
    if (c.ok() && log)
        log->results({{"WVTR: ", c.value("W_out")}, {"Permability: ", c.value("P_out")}});
    return std::move(c).finish();
}

// ---- WVTR for a wanted shelf life ----

std::vector<FormField> PackageConductNeededForm::fields() const {
    // The shelf life L is an input in this form, while ShelfLifeForm uses the same key for its
    // result. A set of values from one form therefore means something else in the other.
    std::vector<FormField> f{
        {"T_test", word("TEST_TEMP"), "Testing Temperature for WVTR", ""},
        {"RH_test", word("TEST_HUMID"), "Testing Humidity for WVTR", ""},
        {"L", word("SHELF_DESIRED"), "Desired Shelf Life", ""},
        {"h", word("STORE_HUMID"), "Relative humidity of Storage Environment", ""},
        {"T_amb", word("AMBIENT_TEMP"), "Ambient Storage Temperature", ""},
        {"a_i", word("INIT_AW"), "Initial Water Activity", ""},
        {"a_c", "Critical Aw That Ends Shelf Life", "Critical water activity", ""},
        {"M", word("TOTAL_MASS"), "Dry Mass of Sample in Package", ""},
        {"patm", word("ATMOS_PRESS"), "Atmospheric Pressure", "100"},
        {"A", word("SURFACE_PACKAGE"), "Package Surface Area", ""}};
    for (auto& s : slope_source::fields(isoPath_)) f.push_back(std::move(s));
    f.push_back({"W_out", word("WVTR"), "", ""});
    f.push_back({"P_out", word("PERM_DAYS"), "", ""});
    return f;
}

FormOutcome PackageConductNeededForm::calculate(const FormValues& values,
                                                const CalcLog* log) const {
    FormRun c(values);
    if (log) {
        // Besides the inputs, this log records the slope fields and which source was chosen, so
        // the origin of the slope can be traced.
        CalcLog::Lines in{{"Desired Shelf Life: ", c.value("L")},
                          {"Test Temperature: ", c.value("T_test")},
                          {"Test Humidity: ", c.value("RH_test")},
                          {"Storage Humidity: ", c.value("h")},
                          {"Slope from Isotherm: ", c.value("s")},
                          {"Initial Aw: ", c.value("a_i")},
                          {"Critical Aw: ", c.value("a_c")},
                          {"Total Mass: ", c.value("M")},
                          {"Atmospheric Pressure: ", c.value("patm")},
                          {"Ambient Temperaure: ", c.value("T_amb")},
                          {"Surface Area: ", c.value("A")}};
        logSlopeFields(c, in);
        logSlopeChoice(c, in);
        log->saving(in);
    }
    // These three are checked first and then read once more below with 8 as the last argument. The
    // later readings are the ones that enter the calculation.
    c("L", C::Number, 2);
    c("h", C::Number, 2);
    c("T_amb", C::Number, 2);
    const double tTest = c("T_test", C::Number, 8);
    const double rhTest = c("RH_test", C::Number, 8);
    const double life = c("L", C::Number, 8);
    const double h = c("h", C::Number, 8) / 100.0;
    const double ai = c("a_i", C::Number, 8);
    const double ac = c("a_c", C::Number, 8);
    const double mass = c("M", C::Number, 8);
    c("patm", C::Number, 8);
    const double tAmb = c("T_amb", C::Number, 8);
    const double area = c("A", C::Number, 8);
    if (!c.ok()) return std::move(c).finish();
    computing(c, [&] {
        auto s = slope_source::slope(c, ai, h);
        if (!s) return;
        // Unlike PackageConductForm, this form fills in the slope also when coefficients were
        // typed.
        c.set("s", fixed(*s, 4));
        // The wanted life takes the place of a measured time, and the critical water activity that
        // of the final one; the output is the same as for the chamber test.
        conductanceData(
            c, packageConductanceNeeded(life, tTest, rhTest, h, ai, ac, *s, mass, tAmb, area), *s);
    });
    if (c.ok() && log)
        log->results({{"WVTR: ", c.value("W_out")}, {"Permeability: ", c.value("P_out")}});
    return std::move(c).finish();
}

}  // namespace hyx::app

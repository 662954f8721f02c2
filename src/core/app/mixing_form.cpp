/*
 * Judges one typed ingredient at a time into a list row, then calculates the mixture over the
 * finished list by the chi or the DLP method. ingredient() checks the fields, loads the isotherm
 * file and stores both the file and the initial moisture in the row. calculate() relies on that
 * stored file, so its rows should come from ingredient(). Neither changes the list it is given:
 * the caller adds the returned row. Rejected input and MixingError come back as failures in the
 * result, not as exceptions.
 */
#include "app/mixing_form.h"

#include <algorithm>
#include <cmath>

#include "tools/isotherm_file.h"
#include "tools/mixing.h"
#include "tools/shown_decimals.h"

namespace hyx::app {

namespace {

using C = FieldCheck;

constexpr const char* kAlreadyExists = "Ingredient already exists!";
constexpr const char* kTwoEntries = "There must be at least 2 entries!";
constexpr const char* kEnterData = "Please enter data to calculate";

// The ingredient as Calculate reads the list: its shown, three-decimal values.
MixingIngredient listed(const MixingRow& r) {
    // Rounding to the three decimals that cells() displays keeps the result reproducible from the
    // visible list: a mass of 12.3456 counts as 12.346.
    return {r.name, roundedAsShown(r.aw, 3), roundedAsShown(r.mass, 3),
            roundedAsShown(r.initialMc, 3)};
}

// A list of numbers for the command line (non-finite ones as null).
nlohmann::ordered_json numbers(const std::vector<double>& values) {
    auto list = nlohmann::ordered_json::array();
    for (double v : values) {
        // JSON has no notation for NaN or infinity, so null holds the place and the positions
        // still line up with the ingredients.
        if (std::isfinite(v))
            list.push_back(v);
        else
            list.push_back(nullptr);
    }
    return list;
}

void addSeries(FormOutcome& out, const std::string& name, const std::vector<MixingPoint>& pts) {
    auto& xs = out.series[name + ".x"];
    auto& ys = out.series[name + ".y"];
    for (const auto& p : pts) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
}

}  // namespace

std::string MixingForm::methodName() const {
    return method_ == MixingMethod::Chi ? "Chi" : "DLP";
}

std::vector<FormField> MixingForm::ingredientFields() {
    return {{"name", "Ingredient Name", "Name of Ingredient", ""},
            {"file", "File", "", ""},
            {"aw", "Initial Aw", "Initial water activity of ingredient", ""},
            {"mass", "Mass (g)", "Mass of ingredient (g)", ""}};
}

// Moisture comes before mass here, and calculate() picks these cells by position for its log
// table, so a change of order has to be made in both.
std::vector<std::string> MixingForm::cells(const MixingRow& r) {
    return {r.name, r.file, fixed(r.aw, 3), fixed(r.initialMc, 3), fixed(r.mass, 3)};
}

// The checks run from cheap to costly: fields first, then the file, then the moisture, and the
// duplicate name last. A bad file is therefore reported before a name that is already taken.
MixingEntry MixingForm::ingredient(const FormValues& values, const std::vector<MixingRow>& rows,
                                   const MixingRow* editing) const {
    FormRun c(values);
    const auto name = c.text("name", C::Name);
    const auto path = c.text("file", C::IsothermFile);
    const auto aw = c.number("aw", C::Number);
    // Both ends are excluded, so 0 and 1 are refused. Writing the test as a negated range also
    // refuses NaN, which fails every comparison.
    if (aw && !(*aw > 0 && *aw < 1)) c.fail(Words::text("ERR_VALIDATE_INVALID"), "aw");
    const auto mass = c.number("mass", C::NonNegative);
    // The optionals below are dereferenced without a test, which is valid only because this return
    // comes first.
    if (!c.ok()) return {std::nullopt, c.failure()};
    // The moisture and the file are placeholders until the file has been read; a row that still
    // has them is not returned.
    MixingRow r{*name, *path, *aw, *mass, 0, nullptr};
    try {
        std::shared_ptr<IsothermFileData> iso;
        // The inner try turns any standard exception from reading into a message naming the file.
        // The outer one handles only MixingError from the moisture calculation, so other
        // exceptions from that step reach the caller.
        try {
            iso = std::make_shared<IsothermFileData>(ImportIso(r.file));
            iso->rows();  // rows that are not a list make the file unusable
        } catch (const std::exception& e) {
            const std::string why = std::string(": ") + e.what();
            return {std::nullopt, FormFailure{{},
                                              "Unable to read isotherm file " + r.file + why,
                                              "cannot read isotherm file " + r.file + why,
                                              false}};
        }
        r.iso = iso;
        r.initialMc =
            ingredientInitialMoisture(iso->rows(), r.aw, method_ == MixingMethod::Chi, r.file);
    } catch (const MixingError& e) {
        return {std::nullopt, FormFailure{{}, e.what(), {}, false}};
    }
    // The edited row is recognised by its address, so editing must point into rows and not to a
    // copy; otherwise an unchanged name would clash with itself. With a null editing pointer each
    // row is compared. Names must be identical to clash, including case.
    for (const auto& other : rows)
        if (&other != editing && other.name == r.name)
            return {std::nullopt, FormFailure{{}, kAlreadyExists, {}, false}};
    return {std::move(r), std::nullopt};
}

FormOutcome MixingForm::calculate(const std::vector<MixingRow>& rows, const CalcLog* log) const {
    // The input is empty because calculate() has no fields to judge; the run only collects values,
    // data, series and failures.
    FormRun c(FormValues{});
    // Logged before the list is checked, so an attempt that is refused below still leaves its
    // input in the log.
    if (log) {
        std::vector<std::vector<std::string>> table;
        for (const auto& r : rows) {
            auto t = cells(r);
            table.push_back({t[0], t[1] + "\t", t[2], t[3], t[4] + "\t"});
        }
        log->savingTable({"File\t", "Initial Aw", " Initial Mc", "Mass"}, table);
    }
    const std::vector<std::string> header{"Ingredient", "Final Moisture Content"};
    // An empty list also blanks final_aw and logs an empty result, whereas a single row only fails
    // and sets no value.
    if (rows.empty()) {
        c.set("final_aw", "");
        if (log) log->results({{"Final Aw: ", ""}}, header, {});
        c.fail(kEnterData);
        return std::move(c).finish();
    }
    if (rows.size() == 1) {
        c.fail(kTwoEntries);
        return std::move(c).finish();
    }
    std::vector<MixingIngredient> in;
    for (const auto& r : rows) in.push_back(listed(r));
    const bool chi = method_ == MixingMethod::Chi;
    // Only the series of this object are used. They are moved into the run at the very end, so a
    // MixingError part way through returns no curves.
    FormOutcome out;
    auto names = nlohmann::ordered_json::array();
    std::vector<double> initial;
    for (const auto& i : in) {
        names.push_back(i.name);
        initial.push_back(i.initialMc);
    }
    double aw = 0;
    std::vector<double> finals;
    try {
        if (chi) {
            std::vector<const Value::List*> isoRows;
            // These point into the files held by the rows' shared pointers, so rows must outlive
            // the calculation and each iso must be set.
            for (const auto& r : rows) isoRows.push_back(&r.iso->rows());
            const ChiMixing m = mixByChi(in, isoRows);
            // The chi lines are drawn only between the lowest and highest initial water activity
            // in the list: 0.2, 0.5 and 0.35 give 0.2 to 0.5.
            double lo = in.front().aw, hi = lo;
            for (const auto& i : in) lo = std::min(lo, i.aw), hi = std::max(hi, i.aw);
            for (std::size_t i = 0; i < isoRows.size(); ++i)
                addSeries(out, "chi." + std::to_string(i), chiLinePoints(*isoRows[i], lo, hi));
            c.data() = {{"aw", m.aw},
                        {"X", m.chi},
                        {"M", m.averageMc},
                        {"fractions", numbers(m.fractions)},
                        {"initial_mc", numbers(initial)},
                        {"final_mc", numbers(m.finalMc)},
                        {"s", numbers(m.slopes)},
                        {"b", numbers(m.intercepts)},
                        {"names", names}};
            aw = m.aw, finals = m.finalMc;
        } else {
            std::vector<std::vector<double>> coefficients;
            for (const auto& r : rows)
                coefficients.push_back(mixingDlpCoefficients(*r.iso, r.file));
            const DlpMixing m = mixByDlp(in, coefficients);
            // Starts below any real water activity, so the first plotted point replaces it. The
            // combined curve then reaches as far as the file with the widest range.
            double largestAw = -1;
            for (const auto& r : rows)
                for (const auto& p : plottedIsotherm(r.iso->rows()))
                    largestAw = std::max(largestAw, p.x);
            addSeries(out, "combined", combinedDlpCurve(m.combined, largestAw));
            c.data() = {{"aw", m.aw},
                        {"M", m.averageMc},
                        {"fractions", numbers(m.fractions)},
                        {"B", numbers(m.combined)},
                        {"initial_mc", numbers(initial)},
                        {"final_mc", numbers(m.finalMc)},
                        {"names", names}};
            aw = m.aw, finals = m.finalMc;
        }
    } catch (const MixingError& e) {
        c.fail(e.what());
        return std::move(c).finish();
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        addSeries(out, "isotherm." + std::to_string(i), plottedIsotherm(rows[i].iso->rows()));
    // The final water activity is given with four decimals for chi and three for DLP; the
    // moistures below have four in both methods.
    c.set("final_aw", resultText(aw, chi ? 4 : 3));
    std::vector<std::vector<std::string>> table;
    // finals has one value per row in list order, which is what ties final_mc.0 to the first
    // ingredient.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string mc = resultText(finals[i], 4);
        c.set("final_mc." + std::to_string(i), mc);
        table.push_back({rows[i].name, mc});
    }
    // The text is read back from the run, so the log shows exactly the value the form shows.
    if (log) log->results({{"Final Aw: ", c.value("final_aw")}}, header, table);
    c.series() = std::move(out.series);
    return std::move(c).finish();
}

}  // namespace hyx::app

// hyxtool kinetics FILE: sorption kinetics of a DVS test, one humidity step at a time.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "command.h"
#include "model/document_kind.h"
#include "model/processing.h"
#include "model/test_document.h"
#include "tools/kinetics.h"

namespace {

using json = nlohmann::ordered_json;

// A NaN or an infinity becomes null already in the tree, since JSON has no way to write them.
json number(double v) {
    return std::isfinite(v) ? json(v) : json(nullptr);
}

// A missing value and one that is not finite both end as null, so a reader of the JSON cannot tell
// them apart.
json number(const std::optional<double>& v) {
    return v ? number(*v) : json(nullptr);
}

// A failed fit becomes an object with the error alone, and its coefficients are never looked at. A
// reader should therefore test for "error" before reading the other keys.
json fitJson(const hyx::KineticFit& fit) {
    if (!fit.fitted()) return {{"error", fit.error}};
    const auto& names = hyx::kineticCoefficientNames(fit.model);
    json coef = json::object(), se = json::object();
    // Names and numbers are paired by position: names[i] labels both coef[i] and se[i]. A change
    // in the order of a model's coefficients has to be made in its names too.
    for (std::size_t i = 0; i < names.size(); ++i) {
        coef[names[i]] = number(fit.fit.coef[i]);
        se[names[i]] = number(fit.fit.se[i]);
    }
    // The interval is written whole or not at all: if one end is not finite, the result is null
    // rather than an array with a gap.
    json ci = std::isfinite(fit.ciLow) && std::isfinite(fit.ciHigh)
                  ? json::array({fit.ciLow, fit.ciHigh})
                  : json(nullptr);
    return {{"coefficients", coef},
            {"se", se},
            {"sse", number(fit.fit.sse)},
            {"r2", number(fit.fit.r2)},
            {"aicc", number(fit.fit.aicc)},
            {"equilibrium", number(fit.equilibrium)},
            {"equilibrium_se", number(fit.equilibriumSe)},
            {"equilibrium_ci", ci},
            {"equilibrium_mc", number(fit.equilibriumMc)},
            {"reached", number(fit.reached)},
            {"time_to_99", number(fit.timeTo99)}};
}

// Fits are stored under their model's name, so two fits of the same model in one step would share
// one key. The best fit is an index into r.fits, negative when there is none; index 1 gives the
// name of the second fit. A step without weights gets null for its first and last weight, because
// front and back need a non-empty list.
json stepJson(const hyx::KineticStepResult& r) {
    const auto& s = r.step;
    json fits = json::object();
    for (const auto& fit : r.fits) fits[hyx::kineticModelName(fit.model)] = fitJson(fit);
    return {
        {"step", s.number},
        {"stage", s.stage},
        {"direction", s.adsorption ? "Adsorption" : "Desorption"},
        {"aw", number(s.aw)},
        {"complete", s.complete},
        {"points", s.t.size()},
        {"skipped", s.skipped},
        {"duration", number(s.duration())},
        {"first_weight", s.weight.empty() ? json(nullptr) : number(s.weight.front())},
        {"last_weight", s.weight.empty() ? json(nullptr) : number(s.weight.back())},
        {"fits", fits},
        {"best",
         r.best < 0 ? json(nullptr)
                    : json(hyx::kineticModelName(r.fits[static_cast<std::size_t>(r.best)].model))}};
}

// The format must take exactly one double. With the default, 0.123456789 becomes "0.123457"; a
// value that is not finite becomes "-", so callers need no check of their own.
std::string fmt(double v, const char* format = "%.6g") {
    if (!std::isfinite(v)) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

void printText(const std::vector<hyx::KineticStepResult>& results) {
    for (const auto& r : results) {
        const auto& s = r.step;
        std::cout << "Step " << s.number << ": stage " << s.stage << ", "
                  << (s.adsorption ? "adsorption" : "desorption") << " to aw " << fmt(s.aw, "%.4f")
                  << ", " << s.t.size() << " points";
        if (s.skipped) std::cout << " (" << s.skipped << " skipped)";
        std::cout << " over " << fmt(s.duration(), "%.1f") << " min"
                  << (s.complete ? "" : ", still running") << "\n";
        // The loop counts because best is an index. It is compared as a signed number, so a
        // negative best marks no fit.
        for (std::size_t i = 0; i < r.fits.size(); ++i) {
            const auto& fit = r.fits[i];
            std::cout << "  " << hyx::kineticModelTitle(fit.model)
                      << (static_cast<int>(i) == r.best ? " (best by AICc)" : "") << ": ";
            // The error text takes the place of the numbers on the same line, and the next model
            // still gets its turn.
            if (!fit.fitted()) {
                std::cout << fit.error << "\n";
                continue;
            }
            const auto& names = hyx::kineticCoefficientNames(fit.model);
            for (std::size_t c = 0; c < names.size(); ++c)
                std::cout << (c ? ", " : "") << names[c] << " = " << fmt(fit.fit.coef[c]) << " ± "
                          << fmt(fit.fit.se[c], "%.3g");
            std::cout << "\n    R² " << fmt(fit.fit.r2, "%.6f") << ", AICc "
                      << fmt(fit.fit.aicc, "%.3f") << "; equilibrium "
                      << fmt(fit.equilibrium, "%.4f") << " mg";
            // Only the lower end decides whether the interval is shown; an upper end that is not
            // finite would print as "-".
            if (std::isfinite(fit.ciLow))
                std::cout << " (95 % " << fmt(fit.ciLow, "%.4f") << " to "
                          << fmt(fit.ciHigh, "%.4f") << ")";
            // The moisture content is left out when the fit has none, as can happen for a test
            // without moisture settings.
            if (fit.equilibriumMc) std::cout << " = " << fmt(*fit.equilibriumMc, "%.3f") << " %";
            // The reached part is held as a fraction and shown as a percentage: 0.985 prints as
            // 98.5 %. The JSON output keeps the fraction.
            std::cout << "; reached " << fmt(100 * fit.reached, "%.1f") << " %; 99 % after "
                      << fmt(fit.timeTo99, "%.1f") << " min\n";
        }
    }
}

// Checks the options, cuts the test into humidity steps, narrows them to one if asked, fits the
// chosen models and prints the results. Malformed options are thrown as usage errors; a thickness
// that is missing or not positive and a file that does not fit the purpose are reported through
// fail with exit status 1.
int runKinetics(const std::vector<std::string>& args) {
    std::vector<std::string> words = args;
    const std::string format = hyxtool::takeFormat(words, {"text", "json"});
    std::string modelName = hyxtool::takeOption(words, "--model");
    if (modelName.empty()) modelName = "all";
    if (modelName != "all" && !hyx::kineticModelFromName(modelName))
        throw hyxtool::UsageError{"unknown model '" + modelName +
                                  "' (exponential, pek, fick or all)"};
    // Stays empty when --step is not given, which means all steps. Zero is refused because steps
    // count from 1, and so is a text with anything after the digits, such as "2a".
    std::optional<std::size_t> step;
    if (const std::string text = hyxtool::takeOption(words, "--step"); !text.empty()) {
        std::size_t v = 0;
        auto res = std::from_chars(text.data(), text.data() + text.size(), v);
        if (res.ec != std::errc() || res.ptr != text.data() + text.size() || v == 0)
            throw hyxtool::UsageError{"--step needs a step number from 1, got '" + text + "'"};
        step = v;
    }
    // NaN stands for "no thickness given" and is passed to the analysis as such.
    double thickness = std::nan("");
    const std::string thicknessText = hyxtool::takeOption(words, "--thickness");
    if (!thicknessText.empty()) {
        auto res = std::from_chars(thicknessText.data(),
                                   thicknessText.data() + thicknessText.size(), thickness);
        if (res.ec != std::errc() || res.ptr != thicknessText.data() + thicknessText.size())
            throw hyxtool::UsageError{"--thickness needs a number of mm, got '" + thicknessText +
                                      "'"};
    }
    const std::string file = hyxtool::takeSingle(words, "FILE");

    std::vector<hyx::KineticModel> models;
    // "all" adds the Fick model only when a thickness was given, and otherwise goes on with the
    // other two. Asking for fick by name without a thickness is an error instead, reported below.
    if (modelName == "all") {
        models = {hyx::KineticModel::Exponential, hyx::KineticModel::Pek};
        if (!thicknessText.empty()) models.push_back(hyx::KineticModel::Fick);
    } else {
        // The name was looked up above and an unknown one refused, so the optional holds a value
        // here.
        models = {*hyx::kineticModelFromName(modelName)};
    }
    auto fail = [](const std::string& message) {
        std::cerr << "hyxtool kinetics: " << message << "\n";
        return 1;
    };
    if (modelName == "fick" && thicknessText.empty()) return fail(hyx::kKineticsNeedsThickness);
    // Written as a negation so that NaN is refused too: the number parser accepts the text "nan",
    // and a plain test for <= 0 would let it through.
    if (!thicknessText.empty() && !(thickness > 0)) return fail(hyx::kKineticsThicknessPositive);

    if (hyx::isIsothermPath(file))
        return fail("Kinetics needs a test file (.hyx): " + file + " is an isotherm file.");
    const hyx::ValuePtr doc = hyx::readTestFile(file);
    std::vector<hyx::KineticStep> steps = hyx::kineticSteps(*doc);
    if (steps.empty()) return fail(hyx::kKineticsNeedsDvs);
    if (step) {
        // With 5 steps, --step 5 takes index 4 and --step 6 is refused.
        if (*step > steps.size()) return fail(hyx::noSuchStepMessage(*step, steps.size()));
        // The chosen step is copied into the new list before the old one is replaced.
        steps = {steps[*step - 1]};
    }
    hyx::MoistureScale moisture;
    // On this error moisture keeps its default state and the analysis still runs. Other exceptions
    // are not caught here, so they end the command.
    try {
        moisture = hyx::moistureScaleOf(hyx::analyzeFileData(*doc));
    } catch (const hyx::ProcessingError&) {
        // A test without moisture settings still has kinetics; only the moisture is left out.
    }
    const auto results = hyx::analyzeKinetics(steps, models, thickness, moisture);

    // Both outputs are made from the same results. The JSON also names the file, as it was typed.
    if (format == "json") {
        json out = {{"file", file}, {"steps", json::array()}};
        for (const auto& r : results) out["steps"].push_back(stepJson(r));
        std::cout << out.dump(1) << "\n";
    } else {
        printText(results);
    }
    // The stream is tested only after the flush, so output that could not be written gives exit
    // status 1.
    std::cout.flush();
    return std::cout ? 0 : 1;
}

hyxtool::Register reg{
    {"kinetics", "fit the sorption kinetics of each humidity step of a DVS test",
     "usage: hyxtool kinetics FILE.hyx [--step N] [--model exponential|pek|fick|all]\n"
     "                        [--thickness MM] [--format text|json]\n"
     "  Fits the weight against time of every humidity step (DVS readings up to the\n"
     "  Equilibration Point or Endpoint that closes them; a step still running counts\n"
     "  too) with a single exponential, the double exponential (pek) and, given the\n"
     "  sample layer's thickness in mm, Fickian diffusion into a plane sheet (fick).\n"
     "  --step N fits step N only (from 1). Reports each fit's coefficients with standard\n"
     "  errors, R², AICc, the equilibrium weight with its 95 % interval and moisture\n"
     "  content, how far the last reading had come and the time to 99 % of the change.\n"
     "  Exit status 1 when the file cannot be read, has no DVS readings or has no step N.\n",
     runKinetics}};

}  // namespace

#include "tools/standard_check.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "model/processing.h"
#include "model/test_document.h"

namespace hyx {

ControlPointMismatch::ControlPointMismatch() : HyxError(kControlPointMismatchText) {}

MissingMoistureSettings::MissingMoistureSettings() : HyxError(kMissingMoistureSettingsText) {}

bool hasMoistureSettings(const Value& doc) {
    return getDryWeight(doc).has_value() || getInitMcPercent(doc).has_value();
}

std::vector<double> controlPointMoisture(const Value& doc, std::vector<std::string>* warnings) {
    const ProcessedData processed = analyzeFileData(doc);
    const auto& cols = processed.columns;
    const std::size_t first = processed.hasInitialWeightRow ? 1 : 0;
    const auto& wet = processed.water.wet_mc_percent;
    std::vector<double> out;
    for (std::size_t i = first; i < cols.size(); ++i) {
        if (cols.record_types[i] != 4) continue;
        double mc = i < wet.size() ? wet[i] : std::nan("");
        if (std::isnan(mc)) {
            mc = kReferenceInitialMoisture;
            if (warnings)
                warnings->push_back("WARNING: " + getDocText(doc, key::name, "test") +
                                    ", This may be an old file");
        }
        out.push_back(mc);
    }
    return out;
}

StandardComparison compareControlPoints(const std::vector<double>& reference,
                                        const std::vector<double>& test) {
    if (reference.size() != test.size() || reference.empty()) throw ControlPointMismatch();
    const double n = static_cast<double>(reference.size());
    StandardComparison out;
    for (std::size_t i = 0; i < reference.size(); ++i) out.offset += test[i] - reference[i];
    out.offset /= n;
    double sum = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const double d = reference[i] + out.offset - test[i];
        sum += d * d;
    }
    out.rmsError = std::sqrt(sum / n);
    return out;
}

StandardComparison compareIsotherms(Value& reference, const Value& test,
                                    std::vector<std::string>* warnings) {
    if (!hasMoistureSettings(test)) throw MissingMoistureSettings();
    if (!hasMoistureSettings(reference)) setInitMcPercent(reference, kReferenceInitialMoisture);
    const auto ref = controlPointMoisture(reference, warnings);
    const auto tst = controlPointMoisture(test, warnings);
    return compareControlPoints(ref, tst);
}

void storeOffset(Value& test, const StandardComparison& result) {
    setWetMcPercentOffset(test, getWetMcPercentOffset(test) + result.offset);
}

std::string standardCopyName(std::int64_t unixSeconds, const std::filesystem::path& testFile) {
    return std::to_string(unixSeconds) + "-" + testFile.filename().string();
}

std::string reportFileName(std::string name) {
    const auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != "pdf") name += ".pdf";
    return name;
}

}  // namespace hyx

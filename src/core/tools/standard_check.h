// The reference-standard check: moisture contents of a standard test's control points
// (equilibration points) against those of the carried reference test, the offset between them
// and the error left after removing it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/value.h"
#include "support/error.h"

namespace hyx {

// The control points of the two tests differ in number; title and text of the box.
class ControlPointMismatch : public HyxError {
public:
    ControlPointMismatch();
};
inline constexpr const char* kControlPointMismatchTitle = "Failed to generate comparable Isotherm";
inline constexpr const char* kControlPointMismatchText =
    "Isotherm created does not contain the same number of control points!";

// The test has neither a dry weight nor an initial moisture content, so its moisture
// contents (and any offset) would be made up; title and text of the box.
class MissingMoistureSettings : public HyxError {
public:
    MissingMoistureSettings();
};
inline constexpr const char* kMissingMoistureSettingsTitle = "Missing Moisture Settings";
inline constexpr const char* kMissingMoistureSettingsText =
    "The standard check needs the test's moisture settings: the test has neither a dry weight "
    "nor an initial moisture content.\nEnter one with View > Configure, then run the check "
    "again. Nothing was stored.";

// True when a test document holds a dry weight or an initial moisture content.
bool hasMoistureSettings(const Value& doc);

// File name of the carried reference test, and the name it is shown under.
inline constexpr const char* kStandardCheckFile = "HYX MCC Standard Check.hyx";
inline constexpr const char* kStandardCheckName = "HYX MCC Standard Check";
// Initial moisture content (wet basis, percent) of a reference without moisture settings.
inline constexpr double kReferenceInitialMoisture = 4.0;

// Wet-basis moisture content of every control point of a test document, in record order
// (its stored offset subtracted). A value that is not a number counts as 4.0 and adds a
// warning. Throws ProcessingError when the document cannot be processed.
std::vector<double> controlPointMoisture(const Value& doc, std::vector<std::string>* warnings);

struct StandardComparison {
    double offset = 0;    // mean of (test - reference)
    double rmsError = 0;  // sqrt(mean of (reference + offset - test)^2)
};

// Throws ControlPointMismatch when the lists differ in length.
StandardComparison compareControlPoints(const std::vector<double>& reference,
                                        const std::vector<double>& test);

// The whole comparison of two documents; a reference without a dry weight and an initial
// moisture content gets 4.0 as its initial moisture content first. Throws
// MissingMoistureSettings when the test has neither (nothing is changed then).
StandardComparison compareIsotherms(Value& reference, const Value& test,
                                    std::vector<std::string>* warnings);

// Stores the offset in the test document. An offset the test already carried was subtracted
// before the comparison, so the new one is added to it.
void storeOffset(Value& test, const StandardComparison& result);

// Name of the copy kept in the data folder: the Unix time in seconds, "-", the base name.
std::string standardCopyName(std::int64_t unixSeconds, const std::filesystem::path& testFile);

// The report's file name: ".pdf" appended unless the name already ends in it (any case).
std::string reportFileName(std::string name);

}  // namespace hyx

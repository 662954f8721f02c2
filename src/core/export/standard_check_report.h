// The one-page A4 report of the standard check, drawn as a PDF through the chart painter:
// the test's name, the date and time, the RMS error, the instrument's serial number, the
// offset stored, the reference, the test file, and two charts of the test against the
// reference (water activity and moisture content over time; moisture content over water
// activity), all vector drawing with real text.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "model/value.h"

namespace hyx {

struct StandardReport {
    std::string testName;  // the test file's base name
    std::string dateTime;  // "2024-Dec-13 20:52:10"
    double rmsError = 0;
    std::string serial;         // the instrument's serial number ("HYX1067"); empty: unknown
    std::string testFile;       // the test file's full path
    double offsetStored = 0;    // the wet-basis offset now stored in the test, percent
    std::string referenceName;  // "HYX MCC Standard Check"
    // The documents the charts show (the test and the reference) and the current one's key.
    std::map<std::string, ValuePtr> documents;
    std::string currentKey;
};

// Writes the report. Throws ChartError when the file cannot be written, ProcessingError when
// a document cannot be processed.
void writeStandardCheckReport(const std::filesystem::path& pdf, const StandardReport& report);

// A4 in PDF units (points).
inline constexpr double kA4Width = 595.0;
inline constexpr double kA4Height = 842.0;

}  // namespace hyx

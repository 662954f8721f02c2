// The printable report of one test that a lab files (File > Export > Test Report... and
// `hyxtool report`): an A4 PDF, vector drawing with the fonts embedded. A header on every page
// (program, version, date printed), the test's facts, its stages with their settings, the
// chart as the default layout draws it (as printed: no legend check boxes), the equilibrium
// points, the DLP, GAB and BET fits as the model report writes them with their AICc, lines
// for "Performed by" and "Reviewed by", and "Page N of M" at the foot of every page. Long
// tables flow over as many pages as they need, their column heads repeated.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/time_base.h"
#include "model/value.h"
#include "support/error.h"
#include "tools/isotherm_models.h"

namespace hyx {

// Why a file gives no test report; the message names the file and the reason.
class TestReportError : public HyxError {
public:
    using HyxError::HyxError;
};

struct TestReportFact {
    std::string label, value;
};

// One equilibrium point as the grid shows it.
struct TestReportPoint {
    std::string time, dataType, sorption, aw, moisture;
};

struct TestReport {
    std::string program;  // "Hygrana Suite 1.4.0"
    std::string printed;  // "2027-Jan-02 16:40:35"
    std::string file;     // the test file's full path
    std::vector<TestReportFact> facts;
    // The stages: one row of texts per stage under the column heads.
    std::vector<std::string> stageHeads;
    std::vector<std::vector<std::string>> stages;
    // The points the models are fitted to, with the grid's column labels.
    std::string timeLabel, awLabel, moistureLabel;
    std::vector<TestReportPoint> points;
    // The fitted models and the first and last point's times; when they could not be
    // fitted, the reason instead.
    std::optional<GridModels> models;
    std::string modelsFrom, modelsTo;
    std::string modelFailure;
    // The document the chart draws, under its file name.
    std::map<std::string, ValuePtr> documents;
};

// What the report is built from, for a file read by the caller: the file's path and content.
// Throws TestReportError for an isotherm file, a document that holds no test records or a
// test without records, and ProcessingError when the records cannot be processed.
TestReport buildTestReport(const std::string& file, const ValuePtr& doc, QuorSec printedAt);
// Reads the file and builds its report; a file that cannot be read as a test is refused with
// TestReportError.
TestReport buildTestReport(const std::string& file, QuorSec printedAt);

// Writes the report through the file writer (a complete file or none). Throws ChartError
// when the file cannot be written.
void writeTestReport(const std::filesystem::path& pdf, const TestReport& report);

}  // namespace hyx

// The controller's standard check: a test of the reference standard against the carried
// reference test, the offset stored in the test, the copy in the data folder and the report.
#include <chrono>
#include <cstdio>

#include "app/catalog_service.h"
#include "app/hyx_downloader.h"
#include "export/standard_check_report.h"
#include "model/quantities.h"
#include "model/test_document.h"
#include "model/time_base.h"
#include "support/data_dirs.h"
#include "support/log.h"
#include "support/write_events.h"
#include "support/resources.h"

namespace hyx::app {

namespace {

constexpr int kMoistureAxis = 4;  // "% Moisture Content" in the dependent-axis list

std::string baseName(const std::string& key) {
    return std::filesystem::path(key).filename().string();
}

}  // namespace

void HYXDownloader::armStandardComparison() {
    standardArmed_ = true;
    standardSubscription_ = Subscription(topics::testFinished, [this](const NoData&) {
        // Once per standard test; the check itself waits until the report of the ended test
        // has been handled.
        standardSubscription_.reset();
        callAfter([this] { compareStandards(); });
    });
}

void HYXDownloader::compareStandards() {
    standardSubscription_.reset();
    standardArmed_ = false;
    runStandardCheck();
}

void HYXDownloader::OnStandardComparison() {
    OnOpenFile();
    runStandardCheck();
}

std::optional<std::string> HYXDownloader::standardTestKey() const {
    const auto& current = docs.currentOpen();
    for (const auto& [key, doc] : docs.openFiles())
        if (!current || key != *current) return key;
    return std::nullopt;
}

void HYXDownloader::runStandardCheck() {
    const auto current = docs.currentOpen();
    if (!current || !docs.isOpen(*current)) {
        logPrint("Standard Comparison: the test to check is not among the open documents");
        return;
    }
    const std::string testKey = *current;
    // Without moisture settings every control point would count as 4 % and the offset would
    // be made up: refuse before anything changes.
    if (const ValuePtr test = docs.document(testKey);
        !test || test->kind() != Kind::Map || !hasMoistureSettings(*test)) {
        logPrint("Standard Comparison refused: " + baseName(testKey) + " has no moisture settings");
        dialogs.showerror(kMissingMoistureSettingsTitle, kMissingMoistureSettingsText);
        return;
    }
    // The other documents are closed; unsaved changes in them are asked about first, and
    // Cancel stops the check before anything has changed.
    for (const auto& key : docs.dirtyKeys()) {
        if (key == testKey || !docs.isOpen(key)) continue;
        docs.select(key);
        afterDocumentChange(false);
        const auto answer = checkForSave();
        docs.select(testKey);
        afterDocumentChange(false);
        if (!answer) {
            logPrint("Standard Comparison cancelled");
            return;
        }
    }
    closeOthers(testKey);

    std::filesystem::path reference;
    try {
        reference = getResource({}, kStandardCheckFile);
        open(reference.string());
    } catch (const std::exception& e) {
        logFailure("compareStandards", e);
        dialogs.showerror("Error",
                          std::string("The reference test could not be opened:\n") + e.what());
        return;
    }

    const auto result = compareIsotherms();
    if (!result) return;
    ValuePtr test = docs.document(testKey);
    storeOffset(*test, *result);
    logPrint("Standard Comparison: offset " + std::to_string(result->offset) + ", RMS error " +
             std::to_string(result->rmsError));

    const auto unixSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    try {
        const std::filesystem::path copy =
            ensureDataDir(APP_NAME) / standardCopyName(unixSeconds, baseName(testKey));
        {
            WriteCommandScope audited("standard check copy");
            writeTestFile(copy, test);
        }
        lastStandardCopy_ = copy;
        if (catalog) catalog->recordOffset(copy.string(), getWetMcPercentOffset(*test));
    } catch (const std::exception& e) {
        logFailure("compareStandards", e);
        dialogs.showwarning("Warning",
                            std::string("The copy of the test could not be written to the data "
                                        "folder:\n") +
                                e.what());
    }
    // The offset is a change of the test: quitting asks before it is lost.
    setDirty(*test, true);

    const auto report = generateCalibrationComparisonReport(result->rmsError);
    if (catalog) {
        StandardCheckRow row;
        if (const std::string serial = getDocText(*test, key::serial); !serial.empty())
            row.serial = serial;
        row.test = std::filesystem::absolute(testKey).lexically_normal().string();
        row.offset = result->offset;
        row.rms = result->rmsError;
        if (report) row.report = std::filesystem::absolute(*report).lexically_normal().string();
        catalog->recordCheck(row);
    }
    if (!report) return;
    char text[512];
    std::snprintf(text, sizeof text, "Offset: %f\nRMS Error: %f\nReport: %s", result->offset,
                  result->rmsError, report->c_str());
    dialogs.showinfo("Standard Comparison", text);
}

std::optional<StandardComparison> HYXDownloader::compareIsotherms() {
    const auto refKey = docs.currentOpen();
    const auto testKey = standardTestKey();
    if (!refKey || !testKey) {
        dialogs.showerror(kControlPointMismatchTitle, kControlPointMismatchText);
        return std::nullopt;
    }
    ValuePtr reference = docs.document(*refKey);
    ValuePtr test = docs.document(*testKey);
    try {
        if (!getDryWeight(*reference) && !getInitMcPercent(*reference)) {
            setInitMcPercent(*reference, kReferenceInitialMoisture);
            writeTestFile(*refKey, reference);
        }
        std::vector<std::string> warnings;
        const StandardComparison result = hyx::compareIsotherms(*reference, *test, &warnings);
        for (const auto& w : warnings) logPrint(w);
        return result;
    } catch (const ControlPointMismatch&) {
        dialogs.showerror(kControlPointMismatchTitle, kControlPointMismatchText);
    } catch (const MissingMoistureSettings&) {
        dialogs.showerror(kMissingMoistureSettingsTitle, kMissingMoistureSettingsText);
    } catch (const std::exception& e) {
        logFailure("compareIsotherms", e);
        dialogs.showerror(kControlPointMismatchTitle, e.what());
    }
    return std::nullopt;
}

std::optional<std::string> HYXDownloader::generateCalibrationComparisonReport(double error) {
    const auto testKey = standardTestKey();
    const std::string def = getDefaultFilename(".pdf");
    FileTypes types;
    types.pattern = "*.pdf";
    const std::string chosen = dialogs.asksavefilename("", types, "Save report as", def, true);
    if (chosen.empty()) return std::nullopt;
    const std::string pdf = reportFileName(chosen);

    // The main window shows the test over the reference: moisture content against water
    // activity, every document, overlapping axes (what the report's second chart shows).
    view.viewMultipleIsotherms = true;
    view.overlapAxes = true;
    view.setPrincipalAxis(kAxisWaterActivity);
    view.setAxisSelections({kMoistureAxis});

    StandardReport report;
    report.testName = testKey ? baseName(*testKey) : std::string();
    report.dateTime = formatQuorTime(getQuorSec(), "%Y-%b-%d %H:%M:%S");
    report.rmsError = error;
    if (const ValuePtr test = testKey ? docs.document(*testKey) : nullptr) {
        report.serial = getDocText(*test, key::serial);
        report.offsetStored = getWetMcPercentOffset(*test);
        report.testFile = *testKey;
    }
    report.referenceName = kStandardCheckName;
    report.documents = docs.openFiles();
    report.currentKey = docs.currentOpen().value_or("");
    std::optional<std::string> written;
    try {
        writeStandardCheckReport(pdf, report);
        written = pdf;
    } catch (const std::exception& e) {
        logFailure("generateCalibrationComparisonReport", e);
        dialogs.showerror("Error", "The report could not be written to " + pdf + ":\n" + e.what());
    }
    updatePlotAndTable(false, false);
    refreshCommands(knownTestRunning());
    return written;
}

}  // namespace hyx::app

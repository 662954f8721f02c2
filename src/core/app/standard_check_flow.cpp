#include "app/standard_check_flow.h"

#include <chrono>
#include <cstdio>

#include "app/catalog_service.h"
#include "export/standard_check_report.h"
#include "model/quantities.h"
#include "model/test_document.h"
#include "model/time_base.h"
#include "support/data_dirs.h"
#include "support/log.h"
#include "support/resources.h"
#include "support/write_events.h"

namespace hyx::app {

namespace {

constexpr int kMoistureAxis = 4;  // "% Moisture Content" in the dependent-axis list

std::string baseName(const std::string& key) {
    return std::filesystem::path(key).filename().string();
}

}  // namespace

StandardCheckFlow::StandardCheckFlow(Dialogs& dialogs, DocumentManager& documents,
                                     DocumentFlow& documentFlow, ViewState& viewState,
                                     std::shared_ptr<CatalogService>& catalog,
                                     std::function<void()> refresh,
                                     const std::function<void(std::function<void()>)>& callAfter)
    : dialogs_(dialogs),
      docs_(documents),
      documents_(documentFlow),
      view_(viewState),
      catalog_(catalog),
      refresh_(std::move(refresh)),
      callAfter_(callAfter) {}

StandardCheckFlow::~StandardCheckFlow() {
    disarm();
}

void StandardCheckFlow::disarm() {
    finished_.reset();
}

void StandardCheckFlow::armStandardComparison() {
    armed_ = true;
    finished_ = Subscription(topics::testFinished, [this](const NoData&) {
        // Once per standard test; the check itself waits until the report of the ended test
        // has been handled.
        finished_.reset();
        callAfter_([this] { compareStandards(); });
    });
}

void StandardCheckFlow::compareStandards() {
    finished_.reset();
    armed_ = false;
    runStandardCheck();
}

void StandardCheckFlow::OnStandardComparison() {
    documents_.OnOpenFile();
    runStandardCheck();
}

std::optional<std::string> StandardCheckFlow::standardTestKey() const {
    const auto& current = docs_.currentOpen();
    for (const auto& [key, doc] : docs_.openFiles())
        if (!current || key != *current) return key;
    return std::nullopt;
}

void StandardCheckFlow::runStandardCheck() {
    const auto current = docs_.currentOpen();
    if (!current || !docs_.isOpen(*current)) {
        logPrint("Standard Comparison: the test to check is not among the open documents");
        return;
    }
    const std::string testKey = *current;
    // Without moisture settings every control point would count as 4 % and the offset would
    // be made up: refuse before anything changes.
    if (const ValuePtr test = docs_.document(testKey);
        !test || test->kind() != Kind::Map || !hasMoistureSettings(*test)) {
        logPrint("Standard Comparison refused: " + baseName(testKey) + " has no moisture settings");
        dialogs_.showerror(kMissingMoistureSettingsTitle, kMissingMoistureSettingsText);
        return;
    }
    // The other documents are closed; unsaved changes in them are asked about first, and
    // Cancel stops the check before anything has changed.
    for (const auto& key : docs_.dirtyKeys()) {
        if (key == testKey || !docs_.isOpen(key)) continue;
        docs_.select(key);
        documents_.afterDocumentChange(false);
        const auto answer = documents_.checkForSave();
        docs_.select(testKey);
        documents_.afterDocumentChange(false);
        if (!answer) {
            logPrint("Standard Comparison cancelled");
            return;
        }
    }
    documents_.closeOthers(testKey);

    std::filesystem::path reference;
    try {
        reference = getResource({}, kStandardCheckFile);
        documents_.open(reference.string());
    } catch (const std::exception& e) {
        logFailure("compareStandards", e);
        dialogs_.showerror("Error",
                           std::string("The reference test could not be opened:\n") + e.what());
        return;
    }

    const auto result = compareIsotherms();
    if (!result) return;
    ValuePtr test = docs_.document(testKey);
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
        lastCopy_ = copy;
        if (catalog_) catalog_->recordOffset(copy.string(), getWetMcPercentOffset(*test));
    } catch (const std::exception& e) {
        logFailure("compareStandards", e);
        dialogs_.showwarning("Warning",
                             std::string("The copy of the test could not be written to the data "
                                         "folder:\n") +
                                 e.what());
    }
    // The offset is a change of the test: quitting asks before it is lost.
    setDirty(*test, true);

    const auto report = generateCalibrationComparisonReport(result->rmsError);
    if (catalog_) {
        StandardCheckRow row;
        if (const std::string serial = getDocText(*test, key::serial); !serial.empty())
            row.serial = serial;
        row.test = std::filesystem::absolute(testKey).lexically_normal().string();
        row.offset = result->offset;
        row.rms = result->rmsError;
        if (report) row.report = std::filesystem::absolute(*report).lexically_normal().string();
        catalog_->recordCheck(row);
    }
    if (!report) return;
    char text[512];
    std::snprintf(text, sizeof text, "Offset: %f\nRMS Error: %f\nReport: %s", result->offset,
                  result->rmsError, report->c_str());
    dialogs_.showinfo("Standard Comparison", text);
}

std::optional<StandardComparison> StandardCheckFlow::compareIsotherms() {
    const auto refKey = docs_.currentOpen();
    const auto testKey = standardTestKey();
    if (!refKey || !testKey) {
        dialogs_.showerror(kControlPointMismatchTitle, kControlPointMismatchText);
        return std::nullopt;
    }
    ValuePtr reference = docs_.document(*refKey);
    ValuePtr test = docs_.document(*testKey);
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
        dialogs_.showerror(kControlPointMismatchTitle, kControlPointMismatchText);
    } catch (const MissingMoistureSettings&) {
        dialogs_.showerror(kMissingMoistureSettingsTitle, kMissingMoistureSettingsText);
    } catch (const std::exception& e) {
        logFailure("compareIsotherms", e);
        dialogs_.showerror(kControlPointMismatchTitle, e.what());
    }
    return std::nullopt;
}

std::optional<std::string> StandardCheckFlow::generateCalibrationComparisonReport(double error) {
    const auto testKey = standardTestKey();
    const std::string def = documents_.getDefaultFilename(".pdf");
    FileTypes types;
    types.pattern = "*.pdf";
    const std::string chosen = dialogs_.asksavefilename("", types, "Save report as", def, true);
    if (chosen.empty()) return std::nullopt;
    const std::string pdf = reportFileName(chosen);

    // The main window shows the test over the reference: moisture content against water
    // activity, every document, overlapping axes (what the report's second chart shows).
    view_.viewMultipleIsotherms = true;
    view_.overlapAxes = true;
    view_.setPrincipalAxis(kAxisWaterActivity);
    view_.setAxisSelections({kMoistureAxis});

    StandardReport report;
    report.testName = testKey ? baseName(*testKey) : std::string();
    report.dateTime = formatQuorTime(getQuorSec(), "%Y-%b-%d %H:%M:%S");
    report.rmsError = error;
    if (const ValuePtr test = testKey ? docs_.document(*testKey) : nullptr) {
        report.serial = getDocText(*test, key::serial);
        report.offsetStored = getWetMcPercentOffset(*test);
        report.testFile = *testKey;
    }
    report.referenceName = kStandardCheckName;
    report.documents = docs_.openFiles();
    report.currentKey = docs_.currentOpen().value_or("");
    std::optional<std::string> written;
    try {
        writeStandardCheckReport(pdf, report);
        written = pdf;
    } catch (const std::exception& e) {
        logFailure("generateCalibrationComparisonReport", e);
        dialogs_.showerror("Error", "The report could not be written to " + pdf + ":\n" + e.what());
    }
    documents_.updatePlotAndTable(false, false);
    refresh_();
    return written;
}

}  // namespace hyx::app

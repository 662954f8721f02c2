// The standard check of the controller: a test of the reference standard compared with the
// carried reference test, the offset stored in the test, the copy of the test in the data
// folder, the report and its filing in the lab catalog. It asks the user through Dialogs and
// works on the documents through the document flow; the rest of the program reaches it
// through HYXDownloader's operations of the same names. On the user-interface thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/dialogs.h"
#include "app/document_flow.h"
#include "app/document_manager.h"
#include "model/view_state.h"
#include "support/bus_topics.h"
#include "tools/standard_check.h"

namespace hyx::app {

class CatalogService;

class StandardCheckFlow {
public:
    // refresh() is the controller's refresh of tool bar and menus with the test state it
    // knows; callAfter queues work after the current event (read at each use: the program
    // sets it later); catalog is the controller's lab catalog (empty: none).
    StandardCheckFlow(Dialogs& dialogs, DocumentManager& documents, DocumentFlow& documentFlow,
                      ViewState& viewState, std::shared_ptr<CatalogService>& catalog,
                      std::function<void()> refresh,
                      const std::function<void(std::function<void()>)>& callAfter);
    ~StandardCheckFlow();
    StandardCheckFlow(const StandardCheckFlow&) = delete;
    StandardCheckFlow& operator=(const StandardCheckFlow&) = delete;

    // Runs compareStandards once, when the next test seen running has ended.
    void armStandardComparison();
    bool standardComparisonArmed() const { return armed_; }
    // Stops waiting for the end of a test (before the controller goes).
    void disarm();
    // The whole check on the current document: disarms itself, closes the other documents
    // (asking first about unsaved changes), opens the reference, compares, stores the offset
    // in the test, keeps a copy of the test in the data folder and writes the report.
    void compareStandards();
    // Reference = the current document, test = the first other one. The offset and RMS error,
    // or nothing after the failure was shown (control points that differ in number).
    std::optional<StandardComparison> compareIsotherms();
    // Asks for the PDF name and writes the report; the name written, or nothing when the
    // user cancelled or the file could not be written (shown).
    std::optional<std::string> generateCalibrationComparisonReport(double error);
    // "Standard Comparison...": the open dialog, then the check on the current document.
    void OnStandardComparison();
    // The data-folder copy the last check wrote (empty before one).
    const std::filesystem::path& lastStandardCopy() const { return lastCopy_; }

private:
    // The check from its second step on (what "Standard Comparison..." runs).
    void runStandardCheck();
    // The key of the standard check's test: the first open document that is not current.
    std::optional<std::string> standardTestKey() const;

    Dialogs& dialogs_;
    DocumentManager& docs_;
    DocumentFlow& documents_;
    ViewState& view_;
    std::shared_ptr<CatalogService>& catalog_;
    std::function<void()> refresh_;
    const std::function<void(std::function<void()>)>& callAfter_;
    Subscription finished_;
    bool armed_ = false;
    std::filesystem::path lastCopy_;
};

}  // namespace hyx::app

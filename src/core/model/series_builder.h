// The refresh's building step: from the open documents, the chart series of every drawn
// document and the grid rows and labels of the current one. Test documents are processed
// (analyzeFileData); isotherm documents are read from their rows. Pure functions of the
// documents and the view state; a document that cannot be built raises ProcessingError.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/document_kind.h"
#include "model/processing.h"
#include "model/table_data.h"
#include "model/value.h"
#include "model/view_state.h"

namespace hyx {

// Series of one document, keyed by axis name (axisList()) plus "ctimes" (hours, or the typed
// times of a hand-entered isotherm) and "timestamps" (quorseconds). All present series of a
// document have one element per drawn row; NaN is a gap. A missing key has no series.
struct SeriesMap {
    std::map<std::string, std::vector<double>, std::less<>> series;

    const std::vector<double>* find(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }
};

struct PlotAndTable {
    SeriesMap series;
    TableRows table;
};

inline constexpr std::string_view kSeriesCtimes = "ctimes";
inline constexpr std::string_view kSeriesTimestamps = "timestamps";

// Record numbers (row positions for hand-entered isotherms) hidden in one document.
using HiddenRecords = std::unordered_set<std::int64_t>;

// Test document: 17 columns. Empty optional when the document has no records. Hidden records
// carry the hidden mark in the table and are left out of every series.
std::optional<PlotAndTable> genPlotAndTableData(const Value& filedata, const ViewState& view,
                                                const HiddenRecords& hidden = {});
// The same table of a processed test, without chart series; empty optional without rows.
std::optional<TableRows> genTableData(ProcessedData processed, const HiddenRecords& hidden = {});
// Isotherm document: 18 columns. Hand-entered rows (first row's first value null) are
// passed on to genPlotAndTableDataForIsothermManualData.
std::optional<PlotAndTable> genPlotAndTableDataForIsotherm(const Value& filedata,
                                                           const ViewState& view,
                                                           const HiddenRecords& hidden = {});
std::optional<PlotAndTable> genPlotAndTableDataForIsothermManualData(
    const Value& filedata, const ViewState& view, const HiddenRecords& hidden = {});
// The builder for a document key: the isotherm builder for an isotherm file (isIsothermPath), else
// the test one; the records hidden are those the view holds for that key.
std::optional<PlotAndTable> buildDocument(std::string_view key, const Value& filedata,
                                          const ViewState& view);

// The rows of the same document without its chart series (a test's are not made).
std::optional<TableRows> buildDocumentTable(std::string_view key, const Value& filedata,
                                            const ViewState& view);

// The basis of a document's moisture column: a test's own (absent when it has none), an
// isotherm file's recorded one ("Dry Basis" when the file records none).
std::optional<std::string> documentBasis(std::string_view key, const Value& filedata);

// The moisture column's and the chart's moisture axis's label: "% Moisture Content (wb)" on a
// wet basis, "(db)" on a dry one and when no basis is recorded.
std::string moistureLabel(const std::optional<std::string>& basis);

// Column labels for the current document (key and content decide which columns it has).
std::vector<std::string> genTableLabels(std::string_view currentKey, const Value* filedata);

// The result of one refresh.
struct DrawnDocument {
    std::string key;
    SeriesMap series;
    std::optional<std::string> basis;  // documentBasis()
};
// The moisture axis's label over the drawn documents: their moistureLabel() when they share a
// basis, "% Moisture Content (wb/db)" when they mix them.
std::string moistureLabel(const std::vector<DrawnDocument>& plots);
// A fitted isotherm model of a drawn document evaluated at fine water-activity steps.
struct ModelCurve {
    std::string key;    // the document
    std::string model;  // "DLP", "GAB" or "BET"
    std::vector<double> aw, moisture;
};

struct RefreshData {
    std::vector<DrawnDocument> plots;  // drawn documents in drawing order (sorted keys)
    // Filled by the application when Model Curves is on (the models live above this layer).
    std::vector<ModelCurve> modelCurves;
    std::optional<TableRows> table;   // the current document's rows
    std::vector<std::string> labels;  // their column labels

    // Nothing to show: the caller clears the display (empty chart and table, and both axis
    // choices reset with ViewState::reset()).
    bool cleared() const { return !table.has_value(); }
};

// Builds chart series and grid rows for the documents the view shows: every open document
// when view.viewMultipleIsotherms is set, else the current one. Documents without records
// are skipped; a current document without records clears the display even when others are
// drawn. Throws ProcessingError (from the document that failed) and builds nothing then.
RefreshData buildTableAndSeries(const std::map<std::string, ValuePtr>& openFiles,
                                const std::string& currentOpen, const ViewState& view);

}  // namespace hyx

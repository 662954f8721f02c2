/*
 * Builds the isotherm model report for the selected time range and sorts the outcome into what the
 * command shows. viewSelectionModels() calls selectionModelsReport() and tells apart a report, a
 * missing time range and a thrown error.
 */
#include "app/selection_models.h"

#include "model/document_kind.h"
#include "support/log.h"
#include "tools/isotherm_models.h"

namespace hyx::app {

std::optional<std::string> selectionModelsReport(const TableData& table,
                                                 const GridSelection& selection,
                                                 const std::optional<std::string>& openPath) {
    const auto times = table.getSelectedTimes(selection);
    if (!times) return std::nullopt;
    // Without an open path the grid is read with the ordinary column layout.
    const bool iso = openPath && isIsothermPath(*openPath);
    const auto rows = gridModelRows(table, times->firstRow, times->lastRow, iso);
    return viewModelsReport(calculateModels(rows), times->firstTime, times->lastTime);
}

SelectionModelsView viewSelectionModels(const TableData& table, const GridSelection& selection,
                                        const std::optional<std::string>& openPath) {
    SelectionModelsView view;
    try {
        view.report = selectionModelsReport(table, selection, openPath);
    } catch (const std::exception& e) {
        logPrint(std::string("Model calculation failed: ") + e.what());
        // The report is empty in both box cases, so this flag is what separates an error from the
        // plain request to select a time range.
        view.failed = true;
        view.title = kModelCalculationFailedTitle;
        view.text = modelCalculationFailedText(e);
        return view;
    }
    if (!view.report) {
        view.title = TableData::kTimeSelectionTitle;
        view.text = TableData::kTimeSelectionText;
    }
    return view;
}

}  // namespace hyx::app

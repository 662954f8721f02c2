// View > Isotherm Models over the grid's selection: the DLP, GAB and BET models of the rows in
// the selected time range as a report, or the box the command shows instead.
#pragma once

#include <optional>
#include <string>

#include "model/table_data.h"

namespace hyx::app {

inline constexpr const char* kSelectionModelsTitle = "Isotherm Models";

// The report of the rows from the selection's first to its last time; nothing when the
// selection gives no time range. A fit that fails throws. openPath is the open document's
// file (an isotherm file's grid has its own column layout).
std::optional<std::string> selectionModelsReport(const TableData& table,
                                                 const GridSelection& selection,
                                                 const std::optional<std::string>& openPath);

// What the command shows: the report (titled kSelectionModelsTitle), or a box: information
// when no time range is selected, an error when the fit fails (also in the run log).
struct SelectionModelsView {
    std::optional<std::string> report;
    bool failed = false;
    std::string title, text;
};
SelectionModelsView viewSelectionModels(const TableData& table, const GridSelection& selection,
                                        const std::optional<std::string>& openPath);

}  // namespace hyx::app

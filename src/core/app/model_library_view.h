// What the Isotherm Model Library window shows, without the toolkit: the seventeen models
// fitted to the points "Calculate Models..." uses, the ranked table, the chart of the points
// with the curves of the ticked models, and the table as CSV for Copy and Export.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "chart/plot_model.h"
#include "tools/isotherm_model_library.h"

namespace hyx {
class TableData;
class Value;
struct GridSelection;
}  // namespace hyx

namespace hyx::app {

inline constexpr const char* kModelLibraryTitle = "Isotherm Model Library";

struct ModelLibraryView {
    ModelPoints points;
    ModelLibraryResult result;
};

// Shown when the command finds no document to analyse.
std::string modelLibraryNoDocumentText();

// The grid rows the library fits: those of the selection's time range, else every row.
struct RowRange {
    int first = 0, last = -1;
};
RowRange modelLibraryRange(const TableData& table, const GridSelection& selection);

// The points of grid rows first..last (as "Calculate Models..." picks them) with every model
// fitted. Throws FitError with the message shown (fewer than 3 points, a cell that is not a
// number).
ModelLibraryView modelLibraryView(const TableData& table, int first, int last,
                                  bool isothermDocument);
// The same in two parts, for the window: the points are taken from the grid at once (with the
// same refusals; the view has no results yet), and the fits run in the background on them.
ModelLibraryView modelLibraryPoints(const TableData& table, int first, int last,
                                    bool isothermDocument);
ModelLibraryView fitModelLibraryView(ModelLibraryView points);
// What the window says while the fits run: "Fitting 17 models...".
std::string modelLibraryFittingText();

// True when the document may give the 3 points the library needs: an isotherm with 3 rows, or
// a test with moisture settings and 3 DDI readings, Equilibration Points or Endpoints. Reads
// the records' codes only; stops at the third.
bool hasModelPoints(const Value& doc, bool isothermDocument);

// "Rank", "Model", "Points", "AICc", "ΔAICc", "R²", "RMSE", "Coefficients ± SE"; one row per
// model in ranked order; a failed model shows its message in the coefficients column.
const std::vector<std::string>& modelLibraryColumns();
std::vector<std::vector<std::string>> modelLibraryRows(const ModelLibraryView& view);

// The table with full precision (coefficients and standard errors in columns of their own)
// and the hysteresis line when there is one.
std::string modelLibraryCsv(const ModelLibraryView& view);

// The points (adsorption and desorption apart) and the curves of the models whose rows
// (indices into view.result.models) are ticked, over the points' aw range.
chart::GraphicsList modelLibraryChart(const ModelLibraryView& view,
                                      const std::set<std::size_t>& ticked);

// "Hysteresis area between aw 0.15 and 0.75: 1.2340 (% moisture × aw)", or a line saying
// there is none.
std::string hysteresisText(const ModelLibraryView& view);

}  // namespace hyx::app

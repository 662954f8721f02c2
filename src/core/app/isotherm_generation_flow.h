// Generate Isotherm in the program: what the three source windows, the selection window, the
// results window and the export dialog decide, without a toolkit. The windows only show these
// values and pass the user's choices in; every failure is an IsothermGenerationError whose
// message the window shows in a box titled "Error".
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "chart/plot_model.h"
#include "model/dialogs.h"
#include "model/time_base.h"
#include "tools/isotherm_generation.h"

namespace hyx::app {

// The refusal of a generation window: shown in a box titled "Error", not logged as a defect.
using GenerationRefusal = IsothermGenerationError;

// ---- Source windows ----------------------------------------------------------------------

inline constexpr const char* kKindDryWeight = "Dry Weight (mg)";
inline constexpr const char* kKindInitialMoisture = "Initial Moisture Content";

// The choices of a source window: method, basis, what is known and its value (as typed).
struct SourceChoice {
    bool useDDI = true;
    std::string basis{"Wet Basis"};
    bool dryWeightChosen = false;
    std::string value;
};

// The choices a test document prefills: its basis, its dry weight, then its initial moisture
// content (which wins when both are present), and its type "DDI" or "DVS". Unreadable
// settings leave the defaults.
SourceChoice prefillFromDocument(const Value& doc);

// What the selection window opens on.
struct GenerationSource {
    ValuePtr rows;  // isotherm rows
    std::string sourceName;
    bool useDDI = true;
    // The basis of the rows' moisture contents, recorded in the exported file; unknown for
    // typed-in data.
    std::optional<std::string> basis = std::nullopt;
};

// "From Current File" Continue. For a test document the typed value is stored into doc as
// its dry weight or initial moisture content (by the kind chosen; the document is not marked
// changed) before the rows are made. key is the document's file name.
GenerationSource continueFromCurrent(Value& doc, const std::string& key,
                                     const SourceChoice& choice);
// "From File" Continue on the chosen path.
GenerationSource continueFromFile(const std::string& path, const SourceChoice& choice);

// "From File" Browse: what the window shows for a chosen path. An isotherm file hides the
// moisture box; a test file is read and prefills it (a file that cannot be read prefills
// nothing; Continue reports it).
struct BrowsedFile {
    bool isotherm = false;
    std::optional<SourceChoice> prefill;
};
BrowsedFile browseSource(const std::string& path);

// "From Data": the typed grid (Aw, Moisture Content, Time, Weight per row), the temperature
// text and the choices. Either the source or what to report: the offending cell (turned pink)
// or the temperature field, and the message.
struct ManualEntry {
    std::vector<std::array<std::string, 4>> cells;
    std::string temperature;
    bool useDDI = true;
    bool adsorption = true;
};
struct ManualCheck {
    std::optional<GenerationSource> source;
    std::optional<std::pair<int, int>> badCell;  // row, column
    bool badTemperature = false;
    std::string message;
};
ManualCheck checkManualEntry(const ManualEntry& entry);

// Tab-separated lines of clipboard text as cells (a trailing line break ends the last row).
std::vector<std::vector<std::string>> parseClipboardCells(const std::string& text);

// ---- Selection window ----------------------------------------------------------------------

inline constexpr const char* kDragTitle =
    "Press \"Q\" to activate/deactivate click and drag selection. Click and hold the left "
    "mouse button and drag over a section of the graph to select points";

class SelectionModel {
public:
    // Throws IsothermGenerationError ("Cannot create isotherm. ...") when the rows cannot
    // form an isotherm.
    SelectionModel(const GenerationSource& source);

    static const std::vector<std::string>& columnLabels();
    std::size_t size() const { return rows_.size(); }
    const std::vector<SelectionRow>& rows() const { return rows_; }
    // The shown text of a cell; column 0 (Use) is "1" or "0".
    std::string cell(std::size_t row, std::size_t col) const;
    bool use(std::size_t row) const { return rows_.at(row).use; }
    const std::string& sourceName() const { return sourceName_; }
    bool useDDI() const { return useDDI_; }
    const std::optional<std::string>& basis() const { return basis_; }

    // Toggles each listed row once (repeats and rows out of range are ignored).
    void toggle(std::vector<std::size_t> rows);
    void checkAll(bool use) { selectAll(rows_, use); }
    void checkAdsorption() { selectAdsorption(rows_); }
    void checkDesorption() { selectDesorption(rows_); }
    // The box dragged over the chart, in chart units (corners in any order).
    void checkBox(double aw1, double aw2, double mc1, double mc2);

    // The chart: the plotted rows, unticked grey under ticked green, on fixed ranges.
    chart::GraphicsList chart() const;
    // The (aw, moisture) of every plotted row, in row order, for picking a clicked point.
    std::vector<chart::PointD> plottedPoints() const;
    chart::Range xRange() const { return {0, 1}; }
    chart::Range yRange() const;

    // The ticked source rows; throws IsothermGenerationError when fewer than 4 are ticked.
    Value::List ticked() const { return tickedRows(rows_); }
    // BET admission of "View Isotherm Model".
    bool viewAdmitsBet() const { return hyx::viewAdmitsBet(rows_); }

private:
    std::vector<SelectionRow> rows_;
    std::string sourceName_;
    bool useDDI_;
    std::optional<std::string> basis_;
};

// The tooltip of a click on the chart: the plotted points within `radius` pixels of the
// click (screen positions given). One: "X: %f aw\nY: %f wc"; more: the too-close text;
// none: nothing.
std::optional<std::string> clickTooltip(const std::vector<chart::PointD>& screenPoints,
                                        const std::vector<chart::PointD>& values,
                                        chart::PointD click, double radius);

// The ticked rows and their fits: "View Isotherm Model" (forSave false) admits BET by the
// view's rule, "Save" always. Throws IsothermGenerationError with the window's message.
struct ModelRun {
    Value::List ticked;
    ModelResults models;
    std::optional<std::string> basis;  // of the moisture contents, recorded on export
};
ModelRun runModels(const SelectionModel& selection, bool forSave);

// ---- Results window -----------------------------------------------------------------------

// One model as the results window shows it: the Part's fields (three decimals, or "N/A"),
// then each coefficient's standard error and 95 % interval and the model's AICc.
struct ResultsField {
    std::string label;  // "b0:", "R-Squared:", ...
    std::string value;
};
struct ResultsModel {
    std::string name;                   // "DLP"
    std::vector<std::string> equation;  // the equation lines
    std::vector<std::string> coefNames;
    std::vector<ResultsField> fields;
    // Per coefficient: "name", "SE", "95 % CI"; empty rows when not fitted.
    std::vector<std::array<std::string, 3>> coefStats;
    std::string aicc;
    bool fitted = false;
};
std::vector<ResultsModel> resultsView(const ModelResults& models);

// The points and the fitted curves over aw 0.01 .. 0.99 (DLP, GAB, BET where fitted).
chart::GraphicsList resultsChart(const Value::List& ticked, const ModelResults& models);
chart::Range resultsYRange(const Value::List& ticked);

// ---- Export -------------------------------------------------------------------------------

// sourceName + "-" + the file-name time stamp + ".isotherm".
std::string defaultExportName(const std::string& sourceName, QuorSec now);

// OK of the export dialog: ".isotherm" appended when missing; an existing file is replaced
// only after "File Exists: Overwrite?" is answered Yes. Returns the file written, or nothing
// when the user declined. A write failure throws (IsothermFileError or the stream's error).
std::optional<std::string> exportIsothermFile(Dialogs& dialogs, std::string fileName,
                                              const Value::List& ticked, const ModelResults& models,
                                              const std::optional<std::string>& basis = {});

}  // namespace hyx::app

// Turning a test or isotherm file into an isotherm: choosing the records, their moisture
// content, the selection table and its rules, and the fits that the results and the export
// use. Messages are the texts the windows and hyxtool show.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/value.h"
#include "support/error.h"
#include "tools/isotherm_file.h"
#include "tools/isotherm_models.h"

namespace hyx {

// A source that cannot form an isotherm, or a selection that cannot be modelled; the message
// is shown in a box titled "Error".
class IsothermGenerationError : public HyxError {
public:
    using HyxError::HyxError;
};

// The records of a test document that form an isotherm (`Import`).
struct ImportedRecords {
    std::vector<std::string_view> records;  // the chosen record texts (views), in record order
    std::vector<double> aw;                 // their water activities (NaN when the field is empty)
    std::vector<double> weights;            // the weight of every record (NaN when empty)
    std::vector<std::size_t> positions;     // the chosen records' positions among all records
};

// DDI: records of method 0 that are not pre-test (type 12); DVS: records of method 1 of type
// 5, 4 or 6. Throws IsothermGenerationError when a record is malformed. The texts are views
// into the document's own.
ImportedRecords Import(const Value& testDoc, bool useDDI);

// Moisture content of every weight: an initial moisture content (non-zero; on the basis given,
// converted to wet basis) fixes the dry weight from the first weight; without a dry weight the
// result is empty. Dry basis 100 (w - dry) / dry, wet basis 100 (w - dry) / w.
std::vector<double> CalcWc(const std::vector<double>& weights, std::optional<double> dryWeight,
                           std::string_view basis, std::optional<double> initialMoisture);

// How a test's moisture content is set when the document has neither a dry weight nor an
// initial moisture content: the value typed in the source window.
struct MoistureInput {
    std::string basis{"Wet Basis"};
    bool dryWeightChosen = false;
    std::optional<double> value;
};

// The isotherm rows of a test document: Import, CalcWc with the document's settings (the
// input only when the document has neither), each chosen record with its moisture content.
// fromFile chooses the "From File" wording of the messages. Throws IsothermGenerationError.
ValuePtr isothermRowsFromTest(const Value& testDoc, bool useDDI, const MoistureInput& input,
                              bool fromFile);

// The source rows of a ".hyx" or ".isotherm" file as "From File" reads them.
ValuePtr isothermRowsFromFile(const std::string& path, bool useDDI, const MoistureInput& input);

// The basis of the moisture contents the rows of a test document get: the document's own,
// else the one typed in the source window.
std::string testMoistureBasis(const Value& testDoc, const MoistureInput& input);

// A source read for the selection: its rows, the method used and the basis of the rows'
// moisture contents.
struct IsothermSource {
    ValuePtr rows;
    bool useDDI = true;
    std::string basis;
};
// As isothermRowsFromFile; without a method (useDDI empty) the one the file's records have:
// DDI when it has DDI readings (or none of either kind), else DVS.
IsothermSource readIsothermSource(const std::string& path, std::optional<bool> useDDI,
                                  const MoistureInput& input);

// The same with the rows handed out one at a time: a test's rows are made from its records
// (kept as views into the file's bytes) each time they are asked for, so that they are never
// all held as values. The checks and messages are those of readIsothermSource.
struct IsothermRowSource {
    IsothermRowSequence rows;
    bool useDDI = true;
    std::string basis;
};
IsothermRowSource readIsothermRowSource(const std::string& path, std::optional<bool> useDDI,
                                        const MoistureInput& input);

// The method of a test document's records (true: DDI) as readIsothermSource chooses it.
bool recordsMethodIsDDI(const Value& testDoc);
// The same for the rows of an isotherm file (position 9: 0 DDI, 1 DVS).
bool rowsMethodIsDDI(const Value::List& isothermRows);

// --- Selection window ------------------------------------------------------------------

struct SelectionRow {
    ValuePtr source;           // the isotherm row (null in a table of a row sequence)
    std::size_t position = 0;  // the row's position among the source's rows
    double minutes = 0;
    double aw = 0;
    double moisture = 0;  // two decimals
    double temperature = 0;
    std::optional<double> weight;  // empty when the row has none
    std::string_view type;         // "Equilibration Point", "DDI", ... (names that last)
    std::string_view direction;    // "Adsorption", "Desorption" or empty
    int stage = 0;
    bool use = false;
};

// Name of a data-type code 0..12, empty for anything else.
std::string_view dataTypeName(std::optional<double> code);

// The table of the selection window. Throws IsothermGenerationError with the window's
// refusal ("Cannot create isotherm. ...") when the rows cannot form an isotherm.
std::vector<SelectionRow> selectionRows(const Value::List& rows, bool useDDI);
// The same for rows handed out one at a time; the table does not keep them.
std::vector<SelectionRow> selectionRows(const IsothermRowSequence& rows, bool useDDI);

// The rows the chart plots: equilibration and end points for DVS, DDI rows for DDI.
bool isPlottedRow(const SelectionRow& row, bool useDDI);

void selectAll(std::vector<SelectionRow>& rows, bool use);
void selectAdsorption(std::vector<SelectionRow>& rows);
void selectDesorption(std::vector<SelectionRow>& rows);
// Ticks the rows whose aw and moisture lie inside the box (edges included), unticks the rest.
void selectBox(std::vector<SelectionRow>& rows, double awLo, double awHi, double mcLo, double mcHi);

// The ticked rows' source rows; throws IsothermGenerationError "No data has been selected to
// model" or "Invalid Data: More than 3 points are required for isotherm modeling!".
Value::List tickedRows(const std::vector<SelectionRow>& rows);
// The same as a sequence of the source's rows, for the table of that sequence.
IsothermRowSequence tickedRows(const IsothermRowSequence& source,
                               const std::vector<SelectionRow>& rows);

// BET admission of "View Isotherm Model": more than 3 ticked rows of type "Equilibration
// Point", "Endpoint" or "DDI" below aw 0.5. ("Save" always admits BET.)
bool viewAdmitsBet(const std::vector<SelectionRow>& rows);

// The results window's fits of the ticked rows; throws IsothermGenerationError with the
// results window's message when the GAB fit fails.
ModelResults resultsModels(const Value::List& ticked, bool runBET);
ModelResults resultsModels(const IsothermRowSequence& ticked, bool runBET);

// Writes the isotherm file of an export: the name gets ".isotherm" when it lacks it; returns
// the name written. basis ("Wet Basis" or "Dry Basis") is recorded when given.
std::string exportIsotherm(std::string fileName, const Value::List& ticked,
                           const ModelResults& models,
                           const std::optional<std::string>& basis = {});
// The same with the rows made one at a time while they are written.
std::string exportIsotherm(std::string fileName, const IsothermRowSequence& ticked,
                           const ModelResults& models,
                           const std::optional<std::string>& basis = {});

inline constexpr const char* kUnableToModel =
    "Unable to calculate DLP, BET, or GAB from current Data. Need at least 3 data points.";

}  // namespace hyx

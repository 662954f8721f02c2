// Processing of a test document's records into numeric columns and moisture figures.
// Everything is recomputed from the document on every refresh; the records are never changed.
// Not-a-number and infinite results are kept as they are; the views show them as "***".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "model/test_document.h"
#include "model/value.h"

namespace hyx {

// One element per record (or per row once the initial-weight row is put in front).
struct RecordColumns {
    std::vector<std::int32_t> indices;       // record id
    std::vector<std::int64_t> timestamps;    // quorseconds
    std::vector<std::int32_t> record_types;  // data-type code
    std::vector<double> aws;                 // NaN for the first record and the initial-weight row
    std::vector<double> mpas;                // water potential in MPa; NaN as aws
    std::vector<double> Tsamples;            // degrees C
    std::vector<double> pump_durations;      // seconds since the test started
    std::vector<double> weights;             // mg
    std::vector<std::int32_t> stageIndices;  // from 0
    std::vector<double> wtchange_rates;      // % weight per hour, signed as recorded
    std::vector<std::int32_t> methods;       // 0 DDI, 1 DVS
    std::vector<std::int32_t> sensor_types;  // 0 dew point, 1 capacitance
    std::vector<std::int32_t> sorption_types;  // 0 desorption, 1 adsorption
    std::vector<std::int32_t> flags;           // bit set

    std::size_t size() const { return indices.size(); }
    void reserve(std::size_t n);
};

// Water potential in MPa from water activity and temperature in degrees C.
double waterPotential(double aw, double tempC);

// Parses the record lines (items of a document's `data` list, texts). Throws ProcessingError
// naming the record on a bad line or an item that is not text.
RecordColumns processData(const Value& data);
RecordColumns processData(const std::vector<std::string_view>& lines);

// Result of the moisture computation. When neither a dry weight nor an initial moisture
// content is known, dryWeight is absent and the three lists are empty (the views then show
// empty cells and the chart draws no moisture values).
struct WaterContent {
    std::optional<double> dryWeight;     // the dry weight used, mg
    std::vector<double> wet_mc_percent;  // 100 * water / total weight
    std::vector<double> dry_mc_percent;  // 100 * water / dry weight
    std::vector<double> dry_m;           // water / dry weight

    bool hasValues() const { return dryWeight.has_value(); }
};

// basis: any text other than "Dry Basis" means wet basis. init_mc_percent is on that basis
// and, when present, overrides dry_weight (the first weight is taken as the initial weight).
// Logs "Missing dry weight and initial moisture content!" when neither is known.
WaterContent calculateWaterContent(const std::vector<double>& weights, std::string_view basis,
                                   std::optional<double> dry_weight,
                                   std::optional<double> init_mc_percent);

inline constexpr std::string_view kRefInitialWeight = REF_INITIAL_WEIGHT;
inline constexpr std::string_view kRefMinimumWeight = REF_MINIMUM_WEIGHT;
inline constexpr std::string_view kRefBeginningStageWeight = REF_BEGINNING_STAGE_WEIGHT;
inline constexpr std::string_view kRefCustom = REF_CUSTOM;
inline constexpr std::string_view kWetBasis = WET_BASIS;
inline constexpr std::string_view kDryBasis = DRY_BASIS;

// The moisture settings of a test document. An absent key and a stored null read alike.
struct MoistureSettings {
    std::optional<std::string> basis;  // "Wet Basis" / "Dry Basis"; older integer 0/1 mapped
    std::optional<double> init_mc_percent;
    std::optional<double> dry_weight;
    std::string refWeightType{kRefInitialWeight};
    std::optional<double> refWeightVal;
    double wet_mc_percent_offset = 0;
    std::optional<double> init_wt;
};

// Reads the settings from a document; throws ProcessingError when a value has the wrong type.
MoistureSettings readMoistureSettings(const Value& doc);

// Percent weight change of every row against the reference chosen by refWeightType:
// "Initial Weight" (init_wt, else the first weight), "Minimum Weight", "Beginning Stage
// Weight" (first weight of each run of equal stage indices) or anything else: refWeightVal.
// Throws ProcessingError for a custom reference without a value.
std::vector<double> calculateWeightChange(const std::vector<double>& weights,
                                          const std::vector<std::int32_t>& stageIndices,
                                          const MoistureSettings& settings);

// Everything one refresh needs from a test document.
struct ProcessedData {
    RecordColumns columns;  // with the initial-weight row when it applies
    bool hasInitialWeightRow = false;
    WaterContent water;                // wet_mc_percent with the offset applied
    std::vector<double> weightChange;  // percent weight change per row
    MoistureSettings settings;

    // The moisture value shown in the table for row i: wet basis for "Wet Basis", dry basis
    // otherwise. Absent when no moisture values could be computed.
    std::optional<double> moistureAt(std::size_t row) const;
    // True when the chart gets a moisture series (the basis is present).
    bool hasMoistureSeries() const { return settings.basis.has_value(); }
};

// Processes a test document: columns, initial-weight row, moisture content with the offset,
// percent weight change. Throws ProcessingError when the document lacks one of `data`,
// `basis`, `init_mc_percent`, `dry_weight` or `dtype` (a stored null counts as present), or
// when a record cannot be parsed.
ProcessedData analyzeFileData(const Value& filedata);
// The same for a document whose records were read apart from it (readObjectStreamRecordsApart):
// parseRecords gives their columns (processData of the record texts) when the document's
// entries have been checked, and may free the texts before the rest is computed.
ProcessedData analyzeFileData(const Value& filedata,
                              const std::function<RecordColumns()>& parseRecords);

// --- Configure dialog ---------------------------------------------------------------------

// What the Configure dialog shows and returns; texts are the fields as typed.
struct ConfigureChoice {
    std::string basis{kWetBasis};  // "Dry Basis" or "Wet Basis"
    bool dryWeightChosen = false;  // "Dry Weight" rather than "Initial Moisture Content"
    std::string moistureText;      // number >= 0 or empty
    std::string refWeightType{kRefInitialWeight};
    std::string refWeightText;  // with "Custom": number >= 0
};

// The dialog's fields as filled from a document (nullptr: no current document, defaults).
ConfigureChoice configureChoiceFromDocument(const Value* doc);

// Validation of the dialog's fields (at most 10 characters each). Empty when the choice
// is acceptable, else the message shown in a box titled "Error": "Please enter a value!" or
// "Invalid entry!", then a line that names the field and what it must hold. An initial
// moisture content on a wet basis must be below 100 %.
std::string validateConfigureChoice(const ConfigureChoice& choice);

// Stores an accepted choice into the document: `dirty` true; `basis` and `refWeightType` as
// wide text; `refWeightVal` (null unless "Custom"); `dry_weight` and `init_mc_percent`
// cleared, then the entered number stored under the chosen one. Throws ProcessingError with
// the validation message when the choice is not acceptable (the document is then unchanged).
void storeConfigureChoice(Value& doc, const ConfigureChoice& choice);

}  // namespace hyx

// Isotherm files (".isotherm"): one map with the isotherm rows and the DLP, GAB and BET models
// fitted to them, written as an object stream with CR LF line ends. Coefficients are stored as
// numeric arrays of 8-byte floats, model values as 4-byte floats, statistics as maps of numeric
// scalars. Readers accept those forms and plain lists and numbers alike.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/value.h"
#include "support/error.h"
#include "tools/isotherm_models.h"

namespace hyx {

// A refused isotherm file name or content; the message is shown to the user.
class IsothermFileError : public HyxError {
public:
    using HyxError::HyxError;
};

// Positions in an isotherm row (the 19 record fields, then the moisture content).
namespace isorow {
inline constexpr std::size_t rid = 0;
inline constexpr std::size_t timestamp = 1;
inline constexpr std::size_t duration = 2;
inline constexpr std::size_t aw = 3;
inline constexpr std::size_t weight = 4;
inline constexpr std::size_t temperature = 7;
inline constexpr std::size_t dataType = 8;
inline constexpr std::size_t method = 9;
inline constexpr std::size_t sorption = 10;
inline constexpr std::size_t stage = 11;
inline constexpr std::size_t sensor = 12;
inline constexpr std::size_t flags = 13;
inline constexpr std::size_t wtchangeRate = 18;
inline constexpr std::size_t moisture = 19;
inline constexpr std::size_t size = 20;
}  // namespace isorow

// The ten entries of an isotherm file, each nullptr-free: absent or null entries are None.
struct IsothermFileData {
    ValuePtr data;  // list of isotherm rows
    ValuePtr dlpCoef, dlpErr, gabCoef, gabErr, betCoef, betErr;
    ValuePtr dlp, gab, bet;  // model values at the fitted rows (BET: at the BET rows)
    // Coefficient statistics under keys of their own ("dlpCoefStats", "gabCoefStats",
    // "betCoefStats"), written only for fitted models; readers of the ten keys ignore them.
    ValuePtr dlpCoefStats, gabCoefStats, betCoefStats;
    // The basis of the rows' moisture contents ("basis": "Wet Basis" or "Dry Basis"), written
    // when known; readers of the ten keys ignore it, and a file without it is on a dry basis.
    ValuePtr basis;

    // Typed views; absent (null) entries give an empty optional. Throw IsothermFileError
    // "Invalid file" when an entry has a form no isotherm file holds.
    std::optional<std::vector<double>> dlpCoefficients() const;
    std::optional<std::vector<double>> gabCoefficients() const;
    std::optional<std::vector<double>> betCoefficients() const;
    std::optional<FitStats> dlpStats() const;
    std::optional<FitStats> gabStats() const;
    std::optional<FitStats> betStats() const;
    std::optional<std::vector<double>> dlpValues() const;
    std::optional<std::vector<double>> gabValues() const;
    std::optional<std::vector<double>> betValues() const;
    const Value::List& rows() const;
    // True for typed-in isotherms: the first row's first value is null.
    bool isManualData() const;
};

// Numbers of a numeric array or a list of numbers; empty optional for null.
std::optional<std::vector<double>> numbersOf(const ValuePtr& v);
// A statistics map ("stdErr", "rSquared", "eop", numeric scalars or numbers); a missing key
// reads as not-a-number. Empty optional for null.
std::optional<FitStats> statsOf(const ValuePtr& v);

// The values written for one model: coefficients (f8 array), statistics map, model values
// (f4 array).
ValuePtr coefficientsValue(const std::vector<double>& coef);
ValuePtr statsValue(const FitStats& stats);
ValuePtr modelValuesValue(const std::vector<float>& values);
// Map with "stdErr", "ci95Low", "ci95High" (f8 arrays) and "aicc" (f8 scalar).
ValuePtr coefficientStatsValue(const CoefficientStats& stats);
// Reads that map back; empty optional for null or absent.
std::optional<CoefficientStats> coefficientStatsOf(const ValuePtr& v);

// Isotherm rows handed out one at a time: taken from a list, or made when asked for (a long
// test's rows are never held together then).
struct IsothermRowSequence {
    std::size_t count = 0;
    std::function<ValuePtr(std::size_t)> at;

    // The rows of a list (which the sequence keeps).
    static IsothermRowSequence of(ValuePtr list);
    static IsothermRowSequence of(Value::List rows);
};

// Writes the isotherm file: all ten keys, models that were not fitted as null. Replaces an
// existing file only once the new content is complete. Throws IsothermFileError "Missing file
// name" for an empty name and "Invalid file name" for one not ending in ".isotherm";
// ObjectStreamError when the file cannot be written.
void CreateIsoFileNoAdd(const std::string& fileName, const ValuePtr& rows,
                        const ModelResults& models, const std::optional<std::string>& basis = {});
// The same with rows made one at a time while they are written.
void CreateIsoFileNoAdd(const std::string& fileName, const IsothermRowSequence& rows,
                        const ModelResults& models, const std::optional<std::string>& basis = {});
// The same from already-built entries (used when entries are carried over unchanged).
void CreateIsoFileNoAdd(const std::string& fileName, const IsothermFileData& contents);

// Reads an isotherm file. Throws IsothermFileError "Invalid file" for a name not ending in
// ".isotherm" or content that is not a map; ObjectStreamError when it cannot be read.
IsothermFileData ImportIso(const std::string& fileName);

// The whole map of a test or isotherm file; content that is not a map gives an empty map.
// Throws ObjectStreamError when the file cannot be read.
ValuePtr GetData(const std::filesystem::path& fileName);

// --- Isotherm rows ---------------------------------------------------------------------

// A row from a measurement record: the 19 fields as floats (an empty field stays the empty
// text) and the moisture content as a numeric scalar. Throws IsothermFileError when the line
// does not have 19 fields or a field is not a number.
ValuePtr isothermRowFromRecord(std::string_view record, double moisture);

// Makes the rows of one isotherm as isothermRowFromRecord does. Its rows share one node per
// value met again in the fields after the times (readings, codes and rates repeat from row to
// row; values are never changed in place), which keeps a long test's rows small.
class IsothermRowMaker {
public:
    ValuePtr row(std::string_view record, double moisture);

private:
    ValuePtr shared(double v);
    std::unordered_map<std::uint64_t, ValuePtr> nodes_;  // by the value's bits
};

// Rows typed in by hand: times and weights may be empty (not entered); otherwise they have
// one value per water activity, as must wc. Throws IsothermFileError on uneven lengths.
ValuePtr ImportManualData(const std::vector<double>& aw, const std::vector<double>& wc,
                          double temperature, bool useDDI, bool useAdsorption,
                          const std::vector<double>& times, const std::vector<double>& weights);

// The number at position pos of an isotherm row; empty when the row is shorter or holds no
// number there (the empty text, null).
std::optional<double> rowNumber(const Value::List& row, std::size_t pos);

// True for a row the models are fitted to: a DVS row (method 1) only when it is an
// equilibration point or endpoint (type 4 or 6), a row of any other method always.
bool isFittedRow(const Value& row);

// Fits the models to the fitted rows of an isotherm: water activity from position 3,
// moisture content from position 19 rounded to two decimals. BET as in CalculateModels.
// Throws FitError when no row is fitted, IsothermFileError when a row is malformed.
ModelResults fitIsothermRows(const Value::List& rows, bool runBET = true);
ModelResults fitIsothermRows(const IsothermRowSequence& rows, bool runBET = true);

}  // namespace hyx

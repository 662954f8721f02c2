// The vocabulary of measured quantities shared by the chart, the grid and the exports:
// quantity descriptors, the dependent and principal axes, the grid's column labels and the
// per-column formats, and the printf-style number formats made from precision patterns.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hyx {

// One measured quantity.
struct DataType {
    std::string name;         // constant identifier, e.g. "WATERACT"
    std::string description;  // shown name (axis name)
    std::string greek = "x";
    std::string units = "???";
    std::string prec = "x.xx";  // decimals = characters after the "."; no "." = whole number
    int id = -1;
    std::string unicodeShortName = "Unknown";
    std::string graphType = "trace";
    std::string scanName;  // defaults to unicodeShortName
    std::string optName;   // defaults to description
    std::pair<double, std::optional<double>> displayRange{0.0, std::nullopt};
};

// Quantity indices; an axis index of axisList() is also a quantity index.
enum QuantityId : int {
    WATERACT = 0,
    MPASCALS,
    WEIGHTMG,
    PERWTCHANGE,
    PERMC,
    PERDMDT,
    DLP,
    GAB,
    BET,
    kQuantityCount
};

const std::vector<DataType>& enumTypes();

// Dependent axes, in quantity order; the keys of the chart series maps.
const std::vector<std::string>& axisList();
// The principal (horizontal) axes offered to the user.
const std::vector<std::string>& principalAxes();

inline constexpr std::string_view kAxisWaterActivity = "Water Activity";
inline constexpr std::string_view kAxisWaterPotential = "Water Potential (MPa)";
inline constexpr std::string_view kAxisCumulativeTime = "Cumulative Time (hr)";
inline constexpr std::string_view kAxisAbsoluteTime = "Absolute Time";

// "%.<n>f" for a pattern with n characters after its ".", "%d" for one without a ".".
std::string formatFromPrec(std::string_view prec);
// The number format of quantity outputID; throws std::out_of_range for an unknown id.
const std::string& pyFormat(int outputID);
// The format of the quantity whose description is the given text, else "%.2f".
const std::string& getFormatFromDescription(std::string_view description);

// Formats a number with a "%.<n>f" or "%d" format ("%d" truncates towards zero, as the
// integer conversion of a float does). nullopt when the format or the value does not allow
// it (a non-finite value with "%d", or a format of another shape).
std::optional<std::string> formatNumber(std::string_view format, double value);

// Grid column labels, the full set (the builders drop the ones a document lacks).
const std::vector<std::string>& labels();

// The identity of a grid column; the value is the position in labels().
enum class Column : int {
    Mark = 0,
    Record,
    DateTime,
    CumulativeTime,
    WaterActivity,
    WaterPotential,
    Weight,
    WeightChange,
    MoistureContent,
    Temperature,
    DataType,
    Method,
    Sorption,
    Stage,
    Sensor,
    Flags,
    DmDt,
    Dlp,
    Gab,
    Bet,
    Other,  // a column of a table that is not a document table
};

enum class CellType { Float, Date, Text };

// What the grid and the workbook export need to know about one column.
struct ColumnInfo {
    std::string name;  // workbook header, "\n" = line break
    CellType type = CellType::Float;
    std::string workbookFormat;  // empty: none; "regional" for the date column
    double width = 10.86;        // workbook width in characters
    std::string displayFormat;   // empty: shown as it is
};

// One entry per document column after the hidden mark (Column::Record .. Column::Bet).
const std::vector<ColumnInfo>& columnInfo();
// The entry of a column by its identity; nullptr for Column::Mark and Column::Other.
const ColumnInfo* columnInfoFor(Column c);

}  // namespace hyx

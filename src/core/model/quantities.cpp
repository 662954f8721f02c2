/*
 * Holds the fixed tables that describe measured quantities, axes and grid columns, and turns
 * numbers into text. A precision pattern stored with a quantity becomes a printf-style format
 * through formatFromPrec; pyFormat caches these by quantity id, getFormatFromDescription reaches
 * them by shown name, and formatNumber applies a format without calling printf. The tables are
 * tied together by position alone, so an entry added, removed or moved in one has to be matched in
 * the enums and the parallel tables. Each table is a function-local static, built on first use and
 * then shared by reference for the rest of the run.
 */
#include "model/quantities.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace hyx {

namespace {

// Fills one descriptor; greek and displayRange keep the defaults of DataType.
DataType quantity(int id, const char* name, const char* description, const char* prec,
                  const char* units, const char* shortName) {
    DataType t;
    t.id = id;
    t.name = name;
    t.description = description;
    t.prec = prec;
    t.units = units;
    t.unicodeShortName = shortName;
    t.graphType = "points";
    // These two copy fields of t, so the short name and the description must already be set.
    t.scanName = t.unicodeShortName;
    t.optName = t.description;
    return t;
}

}  // namespace

// Entries stand in QuantityId order, so that position equals id. pyFormat depends on this: it is
// given an id but indexes a list built in this order, and a swapped pair would exchange their
// formats.
const std::vector<DataType>& enumTypes() {
    static const std::vector<DataType> types{
        quantity(WATERACT, "WATERACT", "Water Activity", "x.xxxx", "Aw", " Aw"),
        quantity(MPASCALS, "MPASCALS", "Water Potential (MPa)", "x.xxxx", "MPa", " MPa"),
        quantity(WEIGHTMG, "WEIGHTMG", "Weight (mg)", "%x.x", "mg", " mg"),
        quantity(PERWTCHANGE, "PERWTCHANGE", "% Weight Change", "%x.xx", "% mg", " %mg"),
        quantity(PERMC, "PERMC", "% Moisture Content", "%x.xx", "% mc", " % mc"),
        quantity(PERDMDT, "PERDMDT", "% dm/dt", "%x.xxx", "% dm/dt", " % dm/dt"),
        quantity(DLP, "DLP", "DLP", "x.xxxx", "DLP", " DLP"),
        quantity(GAB, "GAB", "GAB", "x.xxxx", "GAB", " GAB"),
        quantity(BET, "BET", "BET", "x.xxxx", "BET", " BET"),
    };
    return types;
}

// Same order as QuantityId, for example index 4 is "% Moisture Content" and PERMC is 4.
const std::vector<std::string>& axisList() {
    static const std::vector<std::string> axes{"Water Activity",
                                               "Water Potential (MPa)",
                                               "Weight",
                                               "% Weight Change",
                                               "% Moisture Content",
                                               "% dm/dt",
                                               "DLP",
                                               "GAB",
                                               "BET"};
    return axes;
}

// Positions here are not quantity ids: index 2 is cumulative time, while quantity 2 is WEIGHTMG.
const std::vector<std::string>& principalAxes() {
    static const std::vector<std::string> axes{
        std::string(kAxisWaterActivity), std::string(kAxisWaterPotential),
        std::string(kAxisCumulativeTime), std::string(kAxisAbsoluteTime)};
    return axes;
}

// Only the characters after the first "." count, so a leading "%" in the pattern has no effect:
// "%x.xx" has size 5 and its dot at 2, giving 5 - 2 - 1 = 2 and "%.2f".
std::string formatFromPrec(std::string_view prec) {
    auto dot = prec.find('.');
    if (dot == std::string_view::npos) return "%d";
    return "%." + std::to_string(prec.size() - dot - 1) + "f";
}

const std::string& pyFormat(int outputID) {
    static const std::vector<std::string> formats = [] {
        std::vector<std::string> f;
        for (const auto& t : enumTypes()) f.push_back(formatFromPrec(t.prec));
        return f;
    }();
    // The negative test must come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (outputID < 0 || outputID >= static_cast<int>(formats.size()))
        throw std::out_of_range("Unknown quantity " + std::to_string(outputID));
    return formats[static_cast<std::size_t>(outputID)];
}

// The text must equal a description exactly, including case and any unit in brackets.
const std::string& getFormatFromDescription(std::string_view description) {
    static const std::string fallback = "%.2f";
    for (const auto& t : enumTypes())
        if (t.description == description) return pyFormat(t.id);
    return fallback;
}

std::optional<std::string> formatNumber(std::string_view format, double value) {
    // Same text as printf's "%lld", "%.0f" and "%.Nf" (exact decimal rounding), without the
    // cost of a format string per cell.
    char buf[400];
    // Truncation comes before the conversion, so 2.9 gives "2" and -0.5 gives "0" without a minus
    // sign.
    if (format == "%d") {
        if (!std::isfinite(value)) return std::nullopt;
        double whole = std::trunc(value);
        // The limit lies just under 2^63 (about 9.223e18), beyond which the cast to long long
        // would be undefined. Larger values are written from the double itself with no decimals;
        // the longest has 309 digits and a sign, which fits in buf.
        std::to_chars_result r =
            std::fabs(whole) < 9.2e18
                ? std::to_chars(buf, buf + sizeof buf, static_cast<long long>(whole))
                : std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
        if (r.ec != std::errc{}) return std::nullopt;
        return std::string(buf, r.ptr);
    }
    // Four characters is the shortest accepted form, such as "%.2f"; "%.f" is refused.
    if (format.size() < 4 || format.substr(0, 2) != "%." || format.back() != 'f')
        return std::nullopt;
    int decimals = 0;
    // Drops the leading "%." and the final "f": for "%.12f" the size is 6, so 3 characters less 1
    // for the offset leave "12".
    auto digits = format.substr(2, format.size() - 3);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), decimals);
    // Comparing end with the end of the digits refuses trailing characters, as in "%.2xf". The cap
    // of 20 decimals keeps the longest result within buf.
    if (ec != std::errc{} || end != digits.data() + digits.size() || decimals > 20)
        return std::nullopt;
    // Unlike the "%d" branch, non-finite values give text here, and the sign of a NaN is dropped.
    if (std::isnan(value)) return std::string("nan");
    if (std::isinf(value)) return std::string(value > 0 ? "inf" : "-inf");
    // Values beyond 1e300 need at most ~330 characters with 20 decimals.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc{}) return std::nullopt;
    return std::string(buf, r.ptr);
}

// The position is the value of Column, with the empty first label belonging to Column::Mark.
// Wording differs from the workbook headers in places, so the two tables are matched by position,
// not by text.
const std::vector<std::string>& labels() {
    static const std::vector<std::string> l{"",
                                            "Record",
                                            "Date/Time",
                                            "Cumulative Time (hr)",
                                            "Water Activity",
                                            "Water Potential (MPa)",
                                            "Weight (mg)",
                                            "% Weight Change",
                                            "% Moisture Content",
                                            "Temp (\u00b0C)",
                                            "Data Type",
                                            "Isotherm Method",
                                            "Sorption Direction",
                                            "Stage",
                                            "Sensor Type",
                                            "Special Conditions",
                                            "%dm/dt",
                                            "DLP",
                                            "GAB",
                                            "BET"};
    return l;
}

// Starts at Column::Record, one place behind labels(). In the workbook formats the quoted percent
// sign is literal text: 5.25 is shown as 5.25%, whereas an unquoted one would make the spreadsheet
// multiply by 100. A non-empty display format must have a shape that formatNumber accepts.
const std::vector<ColumnInfo>& columnInfo() {
    using enum CellType;
    // The date column's workbook format is the user's regional date-time pattern, chosen
    // by the exporter; it is left empty here.
    static const std::vector<ColumnInfo> info{
        {"Record", Float, "0", 8.43, "%d"},
        {"Date/Time", Date, "", 20.86, ""},
        {"Cumulative\nTime (hr)", Float, "0.0", 10.86, "%.2f"},
        {"Water\nActivity", Float, "0.0000", 10.86, "%.4f"},
        {"Water\nPotential (MPa)", Float, "0.0000", 10.86, "%.4f"},
        {"Weight (mg)", Float, "0.0", 10.86, "%.1f"},
        {"% Weight\nChange", Float, "0.00\"%\"", 10.86, "%.2f"},
        {"% Moisture\nContent", Float, "0.00\"%\"", 10.86, "%.2f"},
        {"Temp (\u00b0C)", Float, "0.00\"\u00b0\"", 10.86, "%.2f"},
        {"Data\nType", Text, "", 10.86, ""},
        {"Isotherm\nMethod", Text, "", 10.86, ""},
        {"Sorption\nDirection", Text, "", 10.86, ""},
        {"Stage", Float, "0", 10.86, "%d"},
        {"Sensor\nType", Text, "", 10.86, ""},
        {"Special\nConditions", Text, "", 12.43, ""},
        {"% dm/dt", Float, "0.000\"%\"", 10.86, "%.3f"},
        {"DLP", Float, "0.0000", 10.86, "%.4f"},
        {"GAB", Float, "0.0000", 10.86, "%.4f"},
        {"BET", Float, "0.0000", 10.86, "%.4f"},
    };
    return info;
}

// Subtracting 1 skips the mark column: Column::Stage is 13 and its entry is at index 12. The range
// test keeps Mark from becoming index -1 and Other from reading past the last entry.
const ColumnInfo* columnInfoFor(Column c) {
    int i = static_cast<int>(c);
    if (i < static_cast<int>(Column::Record) || i > static_cast<int>(Column::Bet)) return nullptr;
    return &columnInfo()[static_cast<std::size_t>(i - 1)];
}

}  // namespace hyx

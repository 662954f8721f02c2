/*
 * Reads one comma-separated record line into a typed Record and turns the codes of a record into
 * the texts shown to the user. splitRecord cuts the line into views, and parseRecord checks the
 * field count, converts the used fields and then tests their ranges, so a Record is returned only
 * when all of these steps pass. A failed step throws a ProcessingError that quotes the line and
 * gives the record's position. The text functions look codes up in constant tables and have a
 * fallback for unknown codes. Calls share no state that changes.
 */
#include "model/records.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "model/time_base.h"

namespace hyx {

namespace {

// Slot 0 is empty so that the index equals the field number counted from 1, as used in the
// messages. RecordFields counts from 0, which is why parseRecord reads f[field - 1].
constexpr std::array<std::string_view, kRecordFieldCount + 1> kFieldNames{
    "",       "rid",     "timestamp", "duration",      "aw",          "weight",
    "wtchange", "mc",    "Tsample",   "Type",          "Method",      "Sorption",
    "Stage",  "Sensor",  "Flags",     "pump duration", "pvOffset",    "wtretries",
    "dwell",  "wtchange_rate"};

// The record as quoted in messages: long lines are cut so a message box stays readable.
std::string quoteLine(std::string_view line) {
    constexpr std::size_t kMax = 120;
    std::string s(line.substr(0, kMax));
    if (line.size() > kMax) s += "...";
    return "\"" + s + "\"";
}

// recordIndex counts from 0 but is shown counted from 1, so index 0 is reported as "Record 1". The
// field number must be below the length of kFieldNames.
[[noreturn]] void failField(std::string_view line, std::size_t recordIndex, std::size_t field,
                            std::string_view text) {
    throw ProcessingError("Record " + std::to_string(recordIndex + 1) + " " + quoteLine(line) +
                          " cannot be read: field " + std::to_string(field) + " (" +
                          std::string(kFieldNames[field]) + ") is not a number: \"" +
                          std::string(text) + "\"");
}

// Integers as the instrument writes them; a leading "+" is tolerated.
bool toInt(std::string_view s, std::int64_t& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    // from_chars stops at the first character it cannot use, so the end pointer is compared as
    // well: "12a" converts 12 but is refused. A number too large for 64 bits is refused through
    // ec.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size();
}

bool toDouble(std::string_view s, double& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size();
}

[[noreturn]] void failRange(std::string_view line, std::size_t recordIndex, std::size_t field) {
    throw ProcessingError("Record " + std::to_string(recordIndex + 1) + " " + quoteLine(line) +
                          " cannot be read: field " + std::to_string(field) + " (" +
                          std::string(kFieldNames[field]) + ") is out of range");
}

}  // namespace

// The count is always one more than the number of commas: an empty line gives 1 and "a,b," gives
// 3, the last field being empty. The views point into the line, so its text must outlive them.
std::size_t splitRecord(std::string_view line, RecordFields& out) {
    const char* p = line.data();
    const char* const end = p + line.size();
    std::size_t count = 0;
    for (;;) {
        // Fields are a few characters long: a plain loop beats a library search per field.
        const char* stop = p;
        while (stop != end && *stop != ',') ++stop;
        // Fields beyond the 19th are counted but never stored.
        if (count < kRecordFieldCount) out[count] = std::string_view(p, stop - p);
        ++count;
        // The last field has no comma after it, so the end is tested before stepping over the
        // separator; otherwise p would move past the end of the line.
        if (stop == end) return count;
        p = stop + 1;
    }
}

Record parseRecord(std::string_view line, std::size_t recordIndex) {
    RecordFields f;
    const std::size_t count = splitRecord(line, f);
    if (count != kRecordFieldCount) {
        throw ProcessingError("Record " + std::to_string(recordIndex + 1) + " " +
                              quoteLine(line) + " cannot be read: it has " +
                              std::to_string(count) + " fields instead of 19");
    }
    Record r;
    auto i = [&](std::size_t field, std::int64_t& v) {
        if (!toInt(f[field - 1], v)) failField(line, recordIndex, field, f[field - 1]);
    };
    auto d = [&](std::size_t field, double& v) {
        if (!toDouble(f[field - 1], v)) failField(line, recordIndex, field, f[field - 1]);
    };
    // Conversion runs in field order, so the message names the first used field that is bad. The
    // other fields are not looked at and may hold any text.
    i(1, r.rid);
    i(2, r.timestamp);
    d(3, r.duration);
    d(4, r.aw);
    d(5, r.weight);
    d(8, r.Tsample);
    i(9, r.Type);
    i(10, r.Method);
    i(11, r.Sorption);
    i(12, r.Stage);
    i(13, r.Sensor);
    i(14, r.Flags);
    d(19, r.wtchange_rate);
    // Times beyond the calendar's range would overflow every computation made with them.
    if (r.timestamp < -kLatestQuorSec || r.timestamp > kLatestQuorSec)
        failRange(line, recordIndex, 2);
    // Written as a negated "inside the range" test because from_chars accepts "nan" for a double.
    // Each comparison with NaN is false, so this form refuses it, while a test for "outside the
    // range" would let it through.
    if (!(r.duration >= -kLatestQuorSec && r.duration <= kLatestQuorSec))
        failRange(line, recordIndex, 3);
    // The columns hold these codes as 32-bit integers.
    const std::pair<std::size_t, std::int64_t> narrow[] = {
        {1, r.rid},    {9, r.Type},    {10, r.Method}, {11, r.Sorption},
        {12, r.Stage}, {13, r.Sensor}, {14, r.Flags}};
    // The timestamp is not in this list, since it has its own limits above. A Stage of 2147483648,
    // one above the largest 32-bit value, is refused here.
    for (auto [field, v] : narrow) {
        if (v < INT32_MIN || v > INT32_MAX) failRange(line, recordIndex, field);
    }
    return r;
}

std::string_view recordFieldName(std::size_t fieldNumber) {
    return fieldNumber < kFieldNames.size() ? kFieldNames[fieldNumber] : std::string_view{};
}

const std::map<std::int64_t, std::string>& dataTypesMap() {
    static const std::map<std::int64_t, std::string> m{
        {0, "Error"},       {1, "Quick Dry"},          {2, "Quick Wet"},
        {3, "DDI"},         {4, "Equilibration Point"}, {5, "DVS"},
        {6, "Endpoint"},    {7, "Weight Cal"},          {8, "aw Cal"},
        {9, "Weight Cal Reset"}, {10, "aw Cal Reset"},  {11, "Reading"},
        {12, "Pre-Test"}};
    return m;
}

const std::map<std::int64_t, std::string>& sensorTypesMap() {
    static const std::map<std::int64_t, std::string> m{{0, "Dew Point"}, {1, "Capacitance"}};
    return m;
}

const std::map<std::int64_t, std::string>& sorptionTypeMap() {
    static const std::map<std::int64_t, std::string> m{{0, "Desorption"}, {1, "Adsorption"}};
    return m;
}

// Returns a reference into the static table, so it stays valid after the call. An unknown code
// such as 99 gives the same text as code 0, which means entry 0 must stay in the table.
const std::string& dataTypeText(std::int64_t code) {
    const auto& m = dataTypesMap();
    auto it = m.find(code);
    return it != m.end() ? it->second : m.at(0);
}

std::string methodText(std::int64_t code) {
    if (code == 0) return "DDI";
    if (code == 1) return "DVS";
    return std::to_string(code);
}

namespace {
std::string fromTable(const std::map<std::int64_t, std::string>& m, std::int64_t code) {
    auto it = m.find(code);
    return it != m.end() ? it->second : std::to_string(code);
}
}  // namespace

std::string sensorText(std::int64_t code) { return fromTable(sensorTypesMap(), code); }
std::string sorptionText(std::int64_t code) { return fromTable(sorptionTypeMap(), code); }

// The position of a text in the table is its bit number, so the order must not change. For
// example, flags = 5 has bits 0 and 2 set and gives "Low Desiccant, Low Pump Press". Bits from 19
// upwards add nothing.
std::string mapFlags(std::int64_t flags) {
    static constexpr std::array<std::string_view, 19> kTexts{
        "Low Desiccant",      "Low Water Level",     "Low Pump Press",   "High Pump Press",
        "Power Loss",         "Low Water Activity",  "Scale Failure",    "Unstable Conditions",
        "Weight Overload",    "Weight Underload",    "Chamber Opened",   "Dirty Mirror",
        "Actuator Failure",   "Weight Trigger",      "Step Timeout",     "Switched Desiccant",
        "Test changed",       "Ended Stage",         "Test Cancelled"};
    std::string out;
    for (std::size_t bit = 0; bit < kTexts.size(); ++bit) {
        if (flags & (std::int64_t{1} << bit)) {
            if (!out.empty()) out += ", ";
            out += kTexts[bit];
        }
    }
    return out;
}

}  // namespace hyx

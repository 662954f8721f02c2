// Measurement records: one line of 19 comma-separated fields as the instrument sends it,
// and the code tables that turn a record's codes into the texts shown in the grid.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/error.h"

namespace hyx {

// A test document or record that cannot be processed; the message is shown to the user.
class ProcessingError : public HyxError {
public:
    using HyxError::HyxError;
};

inline constexpr std::size_t kRecordFieldCount = 19;

// The fields of one record line as views into the line (no copies).
using RecordFields = std::array<std::string_view, kRecordFieldCount>;

// Splits a line at every ","; returns the number of fields found. The fields are valid
// only when the count is exactly 19.
std::size_t splitRecord(std::string_view line, RecordFields& out);

// The fields this program uses, converted. Fields 6, 7 and 15-18 are carried unchanged
// in the record line and are not converted.
struct Record {
    std::int64_t rid = 0;        // 1
    std::int64_t timestamp = 0;  // 2, quorseconds
    double duration = 0;         // 3, seconds since the test started
    double aw = 0;               // 4
    double weight = 0;           // 5, mg
    double Tsample = 0;          // 8, degrees C
    std::int64_t Type = 0;       // 9, data-type code
    std::int64_t Method = 0;     // 10, 0 DDI, 1 DVS
    std::int64_t Sorption = 0;   // 11, 0 desorption, 1 adsorption
    std::int64_t Stage = 0;      // 12, from 0
    std::int64_t Sensor = 0;     // 13, 0 dew point, 1 capacitance
    std::int64_t Flags = 0;      // 14, bit set (see mapFlags)
    double wtchange_rate = 0;    // 19, % weight per hour
};

// Parses one record line. recordIndex (position in the document's record list, from 0) is
// only used in the message. Throws ProcessingError naming the record when the line does not
// have 19 fields or a used field is not a number. Allocation-free on success.
Record parseRecord(std::string_view line, std::size_t recordIndex);

// Field names, from 1 ("rid", "timestamp", ... "wtchange_rate"); index 0 is unused.
std::string_view recordFieldName(std::size_t fieldNumber);

// Code tables.
const std::map<std::int64_t, std::string>& dataTypesMap();
const std::map<std::int64_t, std::string>& sensorTypesMap();
const std::map<std::int64_t, std::string>& sorptionTypeMap();

// The data-type text; "Error" for a code outside the table.
const std::string& dataTypeText(std::int64_t code);
// "DDI" for 0, "DVS" for 1, otherwise the number.
std::string methodText(std::int64_t code);
// The sensor and sorption texts; a code outside the table is shown as its number.
std::string sensorText(std::int64_t code);
std::string sorptionText(std::int64_t code);

// Texts of the set flag bits in table order joined by ", "; empty when no bit is set.
std::string mapFlags(std::int64_t flags);

// Data-type codes used by the isotherm logic.
inline constexpr std::int64_t kTypeDDI = 3;
inline constexpr std::int64_t kTypeEquilibrationPoint = 4;
inline constexpr std::int64_t kTypeDVS = 5;
inline constexpr std::int64_t kTypeEndpoint = 6;
inline constexpr std::int64_t kTypePreTest = 12;

}  // namespace hyx

// The time base: every time in the program is a quorsecond, whole seconds since
// 2000-01-01 00:00:00 on the local wall clock, with no time zone. Conversions count the
// number as Coordinated Universal Time both ways, so a time shows the same wall-clock
// figures wherever it is displayed. All functions are pure (apart from getQuorSec() with no
// argument, which reads the clock) and thread-safe; none depends on the TZ setting.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "support/error.h"

namespace hyx {

using QuorSec = std::int64_t;

// The latest time the conversions handle: 9999-12-31 23:59:59. Records with times or
// durations beyond +/- this are refused when they are read; conversions treat later times
// like negative ones (as 0, with a warning), so no arithmetic on them can overflow.
inline constexpr QuorSec kLatestQuorSec = 253402300799 - 946684800;

inline constexpr std::int64_t SECONDS_IN_A_MINUTE = 60;
inline constexpr std::int64_t SECONDS_IN_AN_HOUR = 3600;
inline constexpr std::int64_t SECONDS_IN_A_DAY = 86400;
inline constexpr std::int64_t SECONDS_IN_A_WEEK = 604800;

// A calendar record without zone: year, month 1-12, day 1-31, hour, minute, second.
struct CalendarTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 0 = Monday; filled by conversions from a quorsecond, ignored on input

    bool operator==(const CalendarTime& o) const {
        return year == o.year && month == o.month && day == o.day && hour == o.hour &&
               minute == o.minute && second == o.second;
    }
};

inline constexpr CalendarTime QuorEpoch{2000, 1, 1, 0, 0, 0};
// (seconds of 1970-01-01 00:00:00) - (seconds of QuorEpoch), both counted as UTC.
inline constexpr std::int64_t DeltaEpoch = -946684800;

// A text that does not match its date format.
class TimeFormatError : public HyxError {
public:
    using HyxError::HyxError;
};

// "Now": the local calendar time of the computer's clock, counted as if it were UTC.
QuorSec getQuorSec();
// The record's seconds counted as UTC, plus DeltaEpoch; 0 when the record is not a valid
// calendar time (month 13, 31 April, hour 24, ...).
QuorSec getQuorSec(const CalendarTime& input);
// Seconds since 1970-01-01. A negative quorsecond is logged as corrupted and taken as 0.
std::int64_t getUnixSec(QuorSec quorSec);

// The calendar time of a quorsecond (negative taken as 0, see getUnixSec).
CalendarTime quorToDatetime(QuorSec t);
// The same from the decimal text of a quorsecond; throws TimeFormatError for other text.
CalendarTime quorToDatetime(std::string_view decimalText);

// Formats with the codes %Y %y %m %b %d %H %I %M %S %p %% (any other character stands for
// itself). Month names are always the English abbreviations.
std::string formatQuorTime(QuorSec t, std::string_view format);
std::string formatCalendarTime(const CalendarTime& c, std::string_view format);

// Parses text with a format in the same codes ("%b" in any letter case, one-digit day, month,
// hour, minute and second accepted, a blank in the format matches any run of blanks).
// Throws TimeFormatError when the text does not match or is not a valid calendar time.
CalendarTime parseCalendarTime(std::string_view text, std::string_view format);
QuorSec parseQuorTimeStr(std::string_view text,
                         std::string_view formatString = "%Y-%b-%d %H:%M:%S");

// (date text, time text), date first.
std::pair<std::string, std::string> quorToAsciiQuor(QuorSec quorSec,
                                                    std::string_view timeFormat = "%H:%M:%S",
                                                    std::string_view dateFormat = "%Y-%b-%d");
// "%d %b %Y %I:%M %p", e.g. "20 Dec 2012 12:26 PM"; the 24-hour form for languages other
// than English.
std::string quorToAsciiClean(QuorSec quorSec);
// "%d %b %Y %H:%M", e.g. "20 Dec 2012 12:26".
std::string quorToAsciiClean24(QuorSec quorSec);
// "%d%b%Y-%H%M", e.g. "20Dec2012-1226" (for suggested file names).
std::string quorToAsciiClean24Filename(QuorSec quorSec);
std::string quorToDate(QuorSec quorSec, std::string_view dateFormat = "%d-%b-%Y");

}  // namespace hyx

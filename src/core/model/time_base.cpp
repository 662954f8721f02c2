#include "model/time_base.h"

#include <cctype>
#include <charconv>
#include <ctime>
#include <string>

#include "support/localization.h"
#include "support/log.h"

namespace hyx {

namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::int64_t kUnixToQuor = 946684800;

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && isLeap(y)) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (valid for any year).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CalendarTime civilFromUnix(std::int64_t unixSec) {
    std::int64_t days = unixSec / SECONDS_IN_A_DAY;
    std::int64_t rem = unixSec % SECONDS_IN_A_DAY;
    if (rem < 0) {
        rem += SECONDS_IN_A_DAY;
        --days;
    }
    CalendarTime c;
    c.hour = static_cast<int>(rem / 3600);
    c.minute = static_cast<int>(rem / 60 % 60);
    c.second = static_cast<int>(rem % 60);
    // 1970-01-01 was a Thursday (3 with Monday = 0).
    c.weekday = static_cast<int>(((days % 7) + 7 + 3) % 7);
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (c.month <= 2));
    return c;
}

bool isValid(const CalendarTime& c) {
    return c.year >= 1 && c.year <= 9999 && c.month >= 1 && c.month <= 12 && c.day >= 1 &&
           c.day <= daysInMonth(c.year, c.month) && c.hour >= 0 && c.hour <= 23 && c.minute >= 0 &&
           c.minute <= 59 && c.second >= 0 && c.second <= 61;
}

std::int64_t unixFromCivil(const CalendarTime& c) {
    return daysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)) *
               SECONDS_IN_A_DAY +
           c.hour * SECONDS_IN_AN_HOUR + c.minute * SECONDS_IN_A_MINUTE + c.second;
}

void put2(std::string& out, int v) {
    out.push_back(static_cast<char>('0' + v / 10 % 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

void put4(std::string& out, int v) {
    if (v < 0 || v > 9999) {
        out += std::to_string(v);
        return;
    }
    put2(out, v / 100);
    put2(out, v % 100);
}

[[noreturn]] void mismatch(std::string_view text, std::string_view format) {
    throw TimeFormatError("time data '" + std::string(text) + "' does not match format '" +
                          std::string(format) + "'");
}

}  // namespace

QuorSec getQuorSec() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    CalendarTime c{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
    return getQuorSec(c);
}

QuorSec getQuorSec(const CalendarTime& input) {
    if (!isValid(input)) return 0;
    return unixFromCivil(input) + DeltaEpoch;
}

std::int64_t getUnixSec(QuorSec quorSec) {
    if (quorSec < 0 || quorSec > kLatestQuorSec) {
        logPrint("Warning: corrupted time data: " + std::to_string(quorSec));
        quorSec = 0;
    }
    return quorSec + kUnixToQuor;
}

CalendarTime quorToDatetime(QuorSec t) {
    return civilFromUnix(getUnixSec(t));
}

CalendarTime quorToDatetime(std::string_view decimalText) {
    std::string_view s = decimalText;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    QuorSec value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
        throw TimeFormatError("'" + std::string(decimalText) + "' is not a time value");
    }
    return quorToDatetime(value);
}

std::string formatCalendarTime(const CalendarTime& c, std::string_view format) {
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char ch = format[i];
        if (ch != '%' || i + 1 >= format.size()) {
            out.push_back(ch);
            continue;
        }
        const char code = format[++i];
        switch (code) {
            case 'Y':
                put4(out, c.year);
                break;
            case 'y':
                put2(out, ((c.year % 100) + 100) % 100);
                break;
            case 'm':
                put2(out, c.month);
                break;
            case 'b':
                out += (c.month >= 1 && c.month <= 12) ? kMonths[c.month - 1] : "???";
                break;
            case 'd':
                put2(out, c.day);
                break;
            case 'H':
                put2(out, c.hour);
                break;
            case 'I':
                put2(out, c.hour % 12 == 0 ? 12 : c.hour % 12);
                break;
            case 'M':
                put2(out, c.minute);
                break;
            case 'S':
                put2(out, c.second);
                break;
            case 'p':
                out += c.hour < 12 ? "AM" : "PM";
                break;
            case '%':
                out.push_back('%');
                break;
            default:
                out.push_back('%');
                out.push_back(code);
                break;
        }
    }
    return out;
}

std::string formatQuorTime(QuorSec t, std::string_view format) {
    return formatCalendarTime(quorToDatetime(t), format);
}

CalendarTime parseCalendarTime(std::string_view text, std::string_view format) {
    CalendarTime c{1900, 1, 1, 0, 0, 0};
    int hour12 = -1;
    int pm = -1;
    std::size_t pos = 0;
    auto isBlank = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
    // Reads minDigits..maxDigits decimal digits.
    auto number = [&](int minDigits, int maxDigits) {
        int value = 0;
        int n = 0;
        while (n < maxDigits && pos < text.size() &&
               std::isdigit(static_cast<unsigned char>(text[pos]))) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++n;
        }
        if (n < minDigits) mismatch(text, format);
        return value;
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char ch = format[i];
        if (isBlank(ch)) {
            while (i + 1 < format.size() && isBlank(format[i + 1])) ++i;
            if (pos >= text.size() || !isBlank(text[pos])) mismatch(text, format);
            while (pos < text.size() && isBlank(text[pos])) ++pos;
            continue;
        }
        if (ch != '%' || i + 1 >= format.size()) {
            if (pos >= text.size() || text[pos] != ch) mismatch(text, format);
            ++pos;
            continue;
        }
        const char code = format[++i];
        switch (code) {
            case 'Y':
                c.year = number(4, 4);
                break;
            case 'y': {
                const int y = number(2, 2);
                c.year = y < 69 ? 2000 + y : 1900 + y;
                break;
            }
            case 'm':
                c.month = number(1, 2);
                break;
            case 'd':
                c.day = number(1, 2);
                break;
            case 'H':
                c.hour = number(1, 2);
                break;
            case 'I':
                hour12 = number(1, 2);
                break;
            case 'M':
                c.minute = number(1, 2);
                break;
            case 'S':
                c.second = number(1, 2);
                break;
            case 'b': {
                if (pos + 3 > text.size()) mismatch(text, format);
                int found = -1;
                for (int m = 0; m < 12 && found < 0; ++m) {
                    bool same = true;
                    for (int k = 0; k < 3; ++k) {
                        same = same && std::tolower(static_cast<unsigned char>(text[pos + k])) ==
                                           std::tolower(static_cast<unsigned char>(kMonths[m][k]));
                    }
                    if (same) found = m;
                }
                if (found < 0) mismatch(text, format);
                c.month = found + 1;
                pos += 3;
                break;
            }
            case 'p': {
                if (pos + 2 > text.size()) mismatch(text, format);
                const char a =
                    static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos])));
                const char b =
                    static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos + 1])));
                if ((a != 'A' && a != 'P') || b != 'M') mismatch(text, format);
                pm = a == 'P' ? 1 : 0;
                pos += 2;
                break;
            }
            case '%':
                if (pos >= text.size() || text[pos] != '%') mismatch(text, format);
                ++pos;
                break;
            default:
                throw TimeFormatError("bad directive '%" + std::string(1, code) + "' in format '" +
                                      std::string(format) + "'");
        }
    }
    if (pos != text.size()) {
        throw TimeFormatError("unconverted data remains: " + std::string(text.substr(pos)));
    }
    if (hour12 >= 0) {
        if (hour12 < 1 || hour12 > 12) mismatch(text, format);
        c.hour = hour12 % 12 + (pm == 1 ? 12 : 0);
    }
    if (!isValid(c) || c.second > 59) {
        throw TimeFormatError("'" + std::string(text) + "' is not a valid date and time");
    }
    return c;
}

QuorSec parseQuorTimeStr(std::string_view text, std::string_view formatString) {
    const CalendarTime c = parseCalendarTime(text, formatString);
    return unixFromCivil(c) - unixFromCivil(QuorEpoch);
}

std::pair<std::string, std::string> quorToAsciiQuor(QuorSec quorSec, std::string_view timeFormat,
                                                    std::string_view dateFormat) {
    const CalendarTime c = quorToDatetime(quorSec);
    return {formatCalendarTime(c, dateFormat), formatCalendarTime(c, timeFormat)};
}

std::string quorToAsciiClean(QuorSec quorSec) {
    if (currentLanguage() != "en") return quorToAsciiClean24(quorSec);
    return formatQuorTime(quorSec, "%d %b %Y %I:%M %p");
}

std::string quorToAsciiClean24(QuorSec quorSec) {
    return formatQuorTime(quorSec, "%d %b %Y %H:%M");
}

std::string quorToAsciiClean24Filename(QuorSec quorSec) {
    return formatQuorTime(quorSec, "%d%b%Y-%H%M");
}

std::string quorToDate(QuorSec quorSec, std::string_view dateFormat) {
    return formatQuorTime(quorSec, dateFormat);
}

}  // namespace hyx

// The date-time number format of exported date cells, from the user's regional settings:
// the short-date pattern, a blank and the time pattern, in the workbook's tokens (d, dd,
// MMM, yyyy, H, hh, mm, ss, AM/PM). On this system the patterns are the LC_TIME locale's
// date and time formats.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hyx {

// Used when no regional patterns can be read (no locale chosen, or one that cannot be
// mapped).
inline constexpr const char* kDefaultDateFormat = "d MMM yyyy H:mm:ss AM/PM";

// Regional short-date and time patterns (d, M, y, h, H, m, s, t, text in single quotes) as
// one workbook format: the patterns joined by a blank, "tt" (and a lone "t") replaced by
// "AM/PM" ("A/P"), quoted text in double quotes.
std::string localeFormatFromPatterns(std::string_view shortDate, std::string_view timeFormat);

// A strftime pattern (as nl_langinfo gives D_FMT and T_FMT) in regional-pattern tokens;
// nullopt for a conversion that has no token.
std::optional<std::string> regionalPattern(std::string_view strftimePattern);

// The format for the user's locale (LC_ALL, LC_TIME, LANG), or kDefaultDateFormat.
std::string getLocaleFormat();

}  // namespace hyx

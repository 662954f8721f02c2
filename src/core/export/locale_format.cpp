#include "export/locale_format.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

namespace hyx {

namespace {

// Characters a workbook format shows as they are.
bool plainLiteral(char c) {
    return c == ' ' || c == '-' || c == '/' || c == ':' || c == '.' || c == ',' || c == '(' ||
           c == ')';
}

// Appends literal text to a regional pattern, quoting what would read as a token.
void appendLiteral(std::string& out, std::string_view text) {
    std::string quoted;
    auto flush = [&] {
        if (quoted.empty()) return;
        out += '\'' + quoted + '\'';
        quoted.clear();
    };
    for (char c : text) {
        if (plainLiteral(c)) {
            flush();
            out += c;
        } else if (c != '\'') {
            quoted += c;
        }
    }
    flush();
}

}  // namespace

std::string localeFormatFromPatterns(std::string_view shortDate, std::string_view timeFormat) {
    const std::string joined = std::string(shortDate) + " " + std::string(timeFormat);
    std::string out;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        const char c = joined[i];
        if (c == '\'') {
            const std::size_t end = joined.find('\'', i + 1);
            const std::size_t stop = end == std::string::npos ? joined.size() : end;
            out += '"' + joined.substr(i + 1, stop - i - 1) + '"';
            i = stop;
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == 't') {
            std::size_t n = 1;
            while (i + n < joined.size() && joined[i + n] == 't') ++n;
            out += n >= 2 ? "AM/PM" : "A/P";
            i += n - 1;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> regionalPattern(std::string_view f) {
    std::string out;
    std::string literal;
    auto token = [&](std::string_view t) {
        appendLiteral(out, literal);
        literal.clear();
        out += t;
    };
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            literal += f[i];
            continue;
        }
        if (++i >= f.size()) return std::nullopt;
        // Flags, widths and the E and O modifiers change nothing a token can show.
        while (i < f.size() && (f[i] == '-' || f[i] == '_' || f[i] == '0' || f[i] == '^' ||
                                f[i] == '#' || f[i] == 'E' || f[i] == 'O'))
            ++i;
        if (i >= f.size()) return std::nullopt;
        switch (f[i]) {
            case 'd':
                token("dd");
                break;
            case 'e':
                token("d");
                break;
            case 'm':
                token("MM");
                break;
            case 'b':
            case 'h':
                token("MMM");
                break;
            case 'B':
                token("MMMM");
                break;
            case 'a':
                token("ddd");
                break;
            case 'A':
                token("dddd");
                break;
            case 'Y':
                token("yyyy");
                break;
            case 'y':
                token("yy");
                break;
            case 'H':
                token("HH");
                break;
            case 'k':
                token("H");
                break;
            case 'I':
                token("hh");
                break;
            case 'l':
                token("h");
                break;
            case 'M':
                token("mm");
                break;
            case 'S':
                token("ss");
                break;
            case 'p':
            case 'P':
                token("tt");
                break;
            case 'D':
                token("MM/dd/yy");
                break;
            case 'F':
                token("yyyy-MM-dd");
                break;
            case 'T':
                token("HH:mm:ss");
                break;
            case 'R':
                token("HH:mm");
                break;
            case 'r':
                token("hh:mm:ss tt");
                break;
            case 'n':
            case 't':
                literal += ' ';
                break;
            case '%':
                literal += '%';
                break;
            default:
                return std::nullopt;
        }
    }
    appendLiteral(out, literal);
    return out;
}

std::string getLocaleFormat() {
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            name = v;
            break;
        }
    }
    const std::string_view n = name ? name : "";
    if (n.empty() || n == "C" || n == "POSIX" || n.starts_with("C.")) return kDefaultDateFormat;
    locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) return kDefaultDateFormat;
    auto date = regionalPattern(nl_langinfo_l(D_FMT, loc));
    auto time = regionalPattern(nl_langinfo_l(T_FMT, loc));
    freelocale(loc);
    if (!date || !time || date->empty() || time->empty()) return kDefaultDateFormat;
    return localeFormatFromPatterns(*date, *time);
}

}  // namespace hyx

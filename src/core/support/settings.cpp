/*
 * Loads and saves a title's settings as a JSON map and reads single values from it with fallbacks.
 * Loading picks the current or the older file name, reads it whole and lets parseSettingsText
 * choose between the JSON parser and LiteralParser, a recursive descent reader that yields the
 * same json type. Parsing reports trouble by throwing, and loadSettings turns that into a log line
 * and an empty map. Saving writes JSON under the current name only.
 */
#include "support/settings.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/data_dirs.h"
#include "support/localization.h"
#include "support/log.h"
#include "support/support_error.h"
#include "support/utf8.h"

namespace hyx {

namespace {

using nlohmann::json;

// Reads the literal of an older settings file: maps, lists, tuples, quoted texts, numbers,
// True, False and None. Nothing in it is ever run.
class LiteralParser {
public:
    explicit LiteralParser(std::string_view text) : s_(text) {}

    // Reads one value and insists that only blanks follow, so a damaged tail is an error and not
    // silently dropped.
    json parseAll() {
        json v = value(0);
        skipBlanks();
        if (pos_ != s_.size()) fail("unexpected text after the map");
        return v;
    }

private:
    // A view, not a copy: the text must outlive the parser.
    std::string_view s_;
    // Index of the next unread character. The methods share it and move it forward only.
    std::size_t pos_ = 0;
    // Nested values recurse through value(), so this bounds the call stack. The outermost value
    // has depth 0, and one at depth 65 is refused.
    static constexpr int kMaxDepth = 64;

    [[noreturn]] void fail(const std::string& why) {
        throw SupportError(why + " at character " + std::to_string(pos_ + 1));
    }
    void skipBlanks() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    // Skips blanks, then consumes c if it is next. On false the blanks stay consumed, which is
    // harmless as they have no meaning between tokens.
    bool accept(char c) {
        skipBlanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool word(std::string_view w) {
        skipBlanks();
        if (s_.substr(pos_, w.size()) != w) return false;
        const std::size_t after = pos_ + w.size();
        // The word must end here: "Trueish" or "None_1" is not taken as True or None.
        if (after < s_.size() &&
            (std::isalnum(static_cast<unsigned char>(s_[after])) || s_[after] == '_')) {
            return false;
        }
        pos_ = after;
        return true;
    }

    // Chooses the reader by the first character. Whatever matches no other form goes to number(),
    // which therefore also reports stray characters.
    json value(int depth) {
        if (depth > kMaxDepth) fail("nesting too deep");
        skipBlanks();
        if (pos_ >= s_.size()) fail("unexpected end");
        const char c = s_[pos_];
        if (c == '{') return mapping(depth);
        if (c == '[') return sequence(depth, ']');
        if (c == '(') return sequence(depth, ')');
        if (c == '\'' || c == '"') return quoted();
        // A prefix letter counts only directly before a quote; it is skipped and the text read as
        // if it were absent.
        if ((c == 'u' || c == 'U' || c == 'b') && pos_ + 1 < s_.size() &&
            (s_[pos_ + 1] == '\'' || s_[pos_ + 1] == '"')) {
            ++pos_;
            return quoted();
        }
        if (word("True")) return true;
        if (word("False")) return false;
        if (word("None")) return nullptr;
        return number();
    }

    json mapping(int depth) {
        ++pos_;
        json m = json::object();
        if (accept('}')) return m;
        while (true) {
            json k = value(depth + 1);
            if (!k.is_string()) fail("a map key must be a text");
            if (!accept(':')) fail("expected ':'");
            // A repeated key overwrites the earlier value, so the last one wins.
            m[k.get<std::string>()] = value(depth + 1);
            if (accept('}')) return m;
            if (!accept(',')) fail("expected ',' or '}'");
            // Accepts a comma before the closing brace, as in {'a': 1,}.
            if (accept('}')) return m;
        }
    }

    // Serves lists and tuples alike, differing only in the closing character: (10, 20) becomes the
    // JSON array [10, 20].
    json sequence(int depth, char close) {
        ++pos_;
        json a = json::array();
        if (accept(close)) return a;
        while (true) {
            a.push_back(value(depth + 1));
            if (accept(close)) return a;
            if (!accept(',')) fail(std::string("expected ',' or '") + close + "'");
            if (accept(close)) return a;
        }
    }

    json quoted() {
        // The opening quote is also the closing one, so the other kind may appear inside
        // unescaped.
        const char q = s_[pos_++];
        std::string out;
        while (true) {
            if (pos_ >= s_.size()) fail("unterminated text");
            const char c = s_[pos_++];
            if (c == q) break;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= s_.size()) fail("unterminated text");
            const char e = s_[pos_++];
            // Reads exactly the given number of hex digits as one value, most significant first:
            // "e9" gives 14 * 16 + 9 = 233. The length is checked first, so the loop cannot run
            // past the text.
            auto hex = [&](int digits) {
                if (pos_ + static_cast<std::size_t>(digits) > s_.size()) fail("bad escape");
                unsigned long v = 0;
                for (int i = 0; i < digits; ++i) {
                    const char h = s_[pos_++];
                    if (!std::isxdigit(static_cast<unsigned char>(h))) fail("bad escape");
                    v = v * 16 +
                        static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(h))
                                                       ? h - '0'
                                                       : (std::tolower(h) - 'a' + 10));
                }
                return v;
            };
            switch (e) {
                case 'n':
                    out.push_back('\n');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case '\'':
                    out.push_back('\'');
                    break;
                case '"':
                    out.push_back('"');
                    break;
                case 'x':
                    // The value is taken as a code point and not as a raw byte, so \xe9 stands for
                    // U+00E9.
                    appendUtf8(out, static_cast<char32_t>(hex(2)));
                    break;
                case 'u':
                    appendUtf8(out, static_cast<char32_t>(hex(4)));
                    break;
                case 'U': {
                    const unsigned long cp = hex(8);
                    // Eight digits can exceed the last Unicode code point, which two or four
                    // digits cannot.
                    if (cp > 0x10FFFF) fail("bad escape");
                    appendUtf8(out, static_cast<char32_t>(cp));
                    break;
                }
                default:
                    // An unknown escape keeps its backslash: \d stays two characters.
                    out.push_back('\\');
                    out.push_back(e);
                    break;
            }
        }
        return out;
    }

    // Collects the characters that can belong to a number and leaves the strict check to the JSON
    // parser, so 1.2.3 is gathered whole and then refused.
    json number() {
        const std::size_t start = pos_;
        if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
        bool isFloat = false;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                // A sign continues the number only right after an exponent letter, as in 1e-5.
                // Looking back one character is in range because a leading sign was already
                // consumed above.
                ++pos_;
            } else if (c == '.' || c == 'e' || c == 'E' ||
                       ((c == '-' || c == '+') && (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E'))) {
                isFloat = true;
                ++pos_;
            } else {
                break;
            }
        }
        std::string digits(s_.substr(start, pos_ - start));
        // The suffix of an old long integer, as in 10L, is consumed but not part of the digits.
        if (pos_ < s_.size() && (s_[pos_] == 'L' || s_[pos_] == 'l') && !isFloat) ++pos_;
        if (digits.empty() || digits == "-" || digits == "+") fail("unexpected character");
        // JSON has no leading plus, so +5 is parsed as 5. The last argument makes bad input return
        // a discarded value instead of throwing, and fail() can then give the position.
        const json parsed =
            json::parse(digits[0] == '+' ? digits.substr(1) : digits, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_number()) fail("bad number '" + digits + "'");
        return parsed;
    }
};

std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SupportError("cannot open " + path.string() + ": " + std::strerror(errno));
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) throw SupportError("cannot read " + path.string());
    return buf.str();
}

}  // namespace

std::filesystem::path getSettingsFile(std::string_view title) {
    return ensureDataDir(title) / (std::string(title) + " settings.json.dat");
}

json parseSettingsText(std::string_view text) {
    // JSON cannot begin with this bare word, so the test cannot mistake a valid JSON file for the
    // older form.
    if (text.substr(0, 8) == "settings") {
        const auto eq = text.find('=');
        if (eq == std::string_view::npos) throw SupportError("no '=' after \"settings\"");
        json m = LiteralParser(text.substr(eq + 1)).parseAll();
        if (!m.is_object()) throw SupportError("the settings are not a map");
        return m;
    }
    json m = json::parse(text, nullptr, false);
    if (m.is_discarded()) throw SupportError("the settings are not valid JSON");
    if (!m.is_object()) throw SupportError("the settings are not a map");
    return m;
}

json loadSettings(std::string_view title) {
    try {
        std::filesystem::path path = getSettingsFile(title);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            // The older name is tried only when the current file is absent, not when it is
            // damaged. After the first save the current file exists and the older one is no longer
            // read.
            path = path.parent_path() / (std::string(title) + " settings.dat");
            if (!std::filesystem::exists(path, ec)) return json::object();
        }
        // Every standard exception from here or from finding the folder ends in the handler below,
        // so callers get a map to work with and can start with defaults.
        return parseSettingsText(readWhole(path));
    } catch (const std::exception& e) {
        logPrint(std::string("Failed to load settings file: ") + e.what());
        return json::object();
    }
}

void saveSettings(std::string_view title, const json& settings) {
    // Anything but a map is saved as {}, because parseSettingsText would refuse to load it again.
    const json object = settings.is_object() ? settings : json::object();
    writeFileAtomically(getSettingsFile(title), object.dump(4, ' ', true) + "\n");
}

int settingInt(const json& settings, const std::string& k, int fallback) {
    if (!settings.is_object()) return fallback;
    const auto it = settings.find(k);
    if (it == settings.end() || !it->is_number()) return fallback;
    const double v = it->get<double>();
    // Checked before the cast, since converting an out-of-range double to int is undefined;
    // written as a negation so that NaN fails too. 3000000000 gives the fallback, while 12.9
    // passes and is cut to 12.
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return fallback;
    return static_cast<int>(v);
}

std::string settingText(const json& settings, const std::string& k, const std::string& fallback) {
    if (!settings.is_object()) return fallback;
    const auto it = settings.find(k);
    // Nothing is converted: a number stored under the key gives the fallback, not its digits.
    if (it == settings.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

std::filesystem::path getPrefsDir(std::string_view title) {
    return ensureDataDir(title);
}

std::filesystem::path getPrefsFile(std::string_view title) {
    return getPrefsDir(title) / (std::string(title) + " preferences.dat");
}

}  // namespace hyx

#include "support/localization.h"

#include <utf8proc.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>

namespace hyx {

namespace {

struct TableEntry {
    std::string_view key;
    std::string_view english;
};

// The interface strings shared by the shell; each window quotes its own texts.
constexpr TableEntry kTable[] = {
    {"STAT_RDY", "Ready"},
    {"STATUS", "Status"},
    {"VERSION", "Version"},
    {"STAT_ADDING_SHEET", "Adding Sheet \"%s\"..."},
    {"STAT_WRITING_FILE", "Writing file..."},
    {"STAT_CLEANING_UP", "Cleaning up..."},
    {"ERR_CORRUPT_PREF_TITLE", "Corrupted Preferences"},
    {"ERR_CORRUPT_PREF", "Preference file was corrupted.  Reverting to default preferences!"},
    {"HW_ERASE_TITLE", "Confirm Erase"},
    {"LOST_CONNECTION", "Lost Connection"},
};

const std::map<std::string, LocalizedString, std::less<>>& table() {
    static const auto* t = [] {
        auto* m = new std::map<std::string, LocalizedString, std::less<>>;
        for (const auto& e : kTable) {
            m->insert_or_assign(std::string(e.key), LocalizedString(std::string(e.english)));
        }
        return m;
    }();
    return *t;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// --- Repair of mis-decoded text ------------------------------------------------------------

using U32 = std::u32string;

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80-0x9F; 0 where the code page leaves the byte undefined.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// How odd each of the first 256 characters is in running text: 0 ordinary ... 5 control.
constexpr unsigned char kWeirdness[256] = {
    5, 5, 5, 5, 5, 5, 5, 5, 5, 0, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5,
    2, 5, 1, 4, 1, 1, 3, 3, 4, 3, 1, 1, 1, 5, 1, 5, 5, 1, 1, 1, 1, 3, 1, 1, 4, 1, 1, 1, 1, 5, 1, 1,
    1, 0, 2, 2, 3, 2, 4, 2, 4, 2, 2, 0, 3, 1, 1, 4, 2, 2, 3, 3, 4, 3, 3, 2, 4, 4, 4, 0, 3, 3, 3, 0,
    0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,
};

std::optional<unsigned char> cp1252Byte(char32_t c) {
    if (c < 256) return static_cast<unsigned char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == c) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

bool isGremlin(char32_t c) {
    return c >= 256 && cp1252Byte(c).has_value();
}

// Strict UTF-8 decoding; nullopt when invalid.
std::optional<U32> decodeStrict(std::string_view s) {
    U32 out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        if (n <= 0 || cp < 0) return std::nullopt;
        out.push_back(static_cast<char32_t>(cp));
        p += n;
        left -= n;
    }
    return out;
}

// UTF-8 decoding that puts one replacement character for each broken sequence.
U32 decodeReplacing(const std::string& bytes) {
    U32 out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        int need = 0;
        char32_t cp = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            need = 1, cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2, cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3, cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < need; ++k, ++j) {
            const auto c = j < bytes.size() ? static_cast<unsigned char>(bytes[j]) : 0;
            if (j >= bytes.size() || c < lo || c > hi) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
            lo = 0x80, hi = 0xBF;
        }
        out.push_back(ok ? cp : kReplacement);
        i = j;
    }
    return out;
}

std::string encode(const U32& text) {
    std::string out;
    for (char32_t c : text) {
        utf8proc_uint8_t buf[4];
        const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buf);
        out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
    }
    return out;
}

U32 latin1AsUtf8(const U32& text) {
    std::string bytes;
    for (char32_t c : text) bytes.push_back(static_cast<char>(c < 256 ? c : '?'));
    return decodeReplacing(bytes);
}

U32 latin1AsCp1252(const U32& text) {
    U32 out;
    for (char32_t c : text) {
        if (c >= 0x80 && c < 0xA0) {
            out.push_back(kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : kReplacement);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

U32 cp1252AsUtf8(const U32& text) {
    std::string bytes;
    for (char32_t c : text) bytes.push_back(static_cast<char>(cp1252Byte(c).value_or('?')));
    return decodeReplacing(bytes);
}

bool isLetter(char32_t c) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
            return true;
        default:
            return false;
    }
}

struct Script {
    int frequency;           // 3 common ... 0 rare on computers
    std::string_view group;  // letters of different groups rarely stand side by side
};

// The script of a letter from 256 up, by the block it lies in.
Script scriptOf(char32_t c) {
    struct Range {
        char32_t from, to;
        Script script;
    };
    static constexpr Range ranges[] = {
        {0x0100, 0x024F, {3, "latin"}},     {0x02B0, 0x02FF, {2, ""}},
        {0x0370, 0x03FF, {2, "greek"}},     {0x0400, 0x052F, {2, "cyrillic"}},
        {0x0530, 0x058F, {1, "armenian"}},  {0x0590, 0x05FF, {2, "hebrew"}},
        {0x0600, 0x06FF, {2, "arabic"}},    {0x0900, 0x097F, {2, "devanagari"}},
        {0x0980, 0x09FF, {1, "bengali"}},   {0x0B80, 0x0BFF, {1, "tamil"}},
        {0x0C00, 0x0C7F, {1, "telugu"}},    {0x0C80, 0x0CFF, {1, "kannada"}},
        {0x0D00, 0x0D7F, {1, "malayalam"}}, {0x0D80, 0x0DFF, {1, "sinhala"}},
        {0x0E00, 0x0E7F, {2, "thai"}},      {0x0E80, 0x0EFF, {1, "lao"}},
        {0x10A0, 0x10FF, {1, "georgian"}},  {0x1100, 0x11FF, {2, "cjk"}},
        {0x1780, 0x17FF, {1, "khmer"}},     {0x1E00, 0x1EFF, {3, "latin"}},
        {0x1F00, 0x1FFF, {2, "greek"}},     {0x3040, 0x30FF, {2, "cjk"}},
        {0x3130, 0x318F, {2, "cjk"}},       {0x3400, 0x4DBF, {2, "cjk"}},
        {0x4E00, 0x9FFF, {2, "cjk"}},       {0xAC00, 0xD7AF, {2, "cjk"}},
        {0xF900, 0xFAFF, {2, "cjk"}},       {0xFF00, 0xFF60, {2, "cjk"}},
        {0xFF61, 0xFFDC, {1, "cjk"}},
    };
    for (const auto& r : ranges) {
        if (c >= r.from && c <= r.to) return r.script;
    }
    return {0, "other"};
}

double textBadness(const U32& text) {
    int errors = 0;
    int veryWeird = 0;
    double weird = 0;
    std::string_view prevScript;  // empty: the previous character was no letter
    for (char32_t c : text) {
        if (c < 256) {
            weird += kWeirdness[c];
            prevScript = isLetter(c) ? "latin" : "";
            continue;
        }
        const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
        if (category == UTF8PROC_CATEGORY_CO || category == UTF8PROC_CATEGORY_CN ||
            c == kReplacement) {
            ++errors;
        } else if (isGremlin(c)) {
            weird += kWeirdness[*cp1252Byte(c)] - 0.5;
        }
        if (isLetter(c)) {
            const Script script = scriptOf(c);
            if (!prevScript.empty()) {
                if (script.group != prevScript) ++veryWeird;
                if (script.frequency == 1) weird += 2;
                if (script.frequency == 0) ++veryWeird;
            }
            prevScript = script.group;
        } else {
            prevScript = "";
        }
    }
    return 100.0 * errors + 10.0 * veryWeird + weird;
}

double textCost(const U32& text) {
    return textBadness(text) + static_cast<double>(text.size());
}

U32 fixOnce(const U32& text) {
    const char32_t maxChar = *std::max_element(text.begin(), text.end());
    if (maxChar < 128) return text;
    std::vector<std::pair<U32, double>> attempts{{text, textCost(text)}};
    if (maxChar < 256) {
        U32 a = latin1AsUtf8(text);
        U32 b = latin1AsCp1252(text);
        const double ca = textCost(a), cb = textCost(b);
        attempts.emplace_back(std::move(a), ca);
        attempts.emplace_back(std::move(b), cb);
    } else if (std::all_of(text.begin(), text.end(),
                           [](char32_t c) { return cp1252Byte(c).has_value(); })) {
        U32 a = cp1252AsUtf8(text);
        const double ca = textCost(a);
        attempts.emplace_back(std::move(a), ca);
    } else {
        return text;
    }
    std::stable_sort(attempts.begin(), attempts.end(),
                     [](const auto& x, const auto& y) { return x.second < y.second; });
    return attempts.front().first;
}

}  // namespace

const std::vector<LocaleEntry>& localeMap() {
    static const std::vector<LocaleEntry> map{
        {"english", "en", 56}, {"spanish", "es", 175}, {"catalan", "ca", 42}, {"french", "fr", 78}};
    return map;
}

std::string_view currentLanguage() {
    return "en";
}
std::string_view currentLanguageName() {
    return "english";
}
bool locale_has_ampm() {
    return true;
}

std::string LocalizedString::format(const std::vector<std::string>& args) const {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < localized_.size(); ++i) {
        if (localized_[i] == '%' && i + 1 < localized_.size()) {
            if (localized_[i + 1] == 's' && next < args.size()) {
                out += args[next++];
                ++i;
                continue;
            }
            if (localized_[i + 1] == '%') {
                out.push_back('%');
                ++i;
                continue;
            }
        }
        out.push_back(localized_[i]);
    }
    return out;
}

const LocalizedString& LC(std::string_view key) {
    const auto& t = table();
    if (auto it = t.find(key); it != t.end()) return it->second;
    static std::mutex mutex;
    static std::map<std::string, LocalizedString, std::less<>> unknown;
    std::lock_guard lock(mutex);
    auto [it, inserted] = unknown.try_emplace(std::string(key), std::string(key));
    return it->second;
}

std::string ReverseStringLocalization(std::string_view needle, bool caseSensitive) {
    const std::string wanted = caseSensitive ? std::string(needle) : lower(needle);
    for (const auto& [k, s] : table()) {
        const std::string& shown = caseSensitive ? s.localized() : lower(s.localized());
        const std::string& english = caseSensitive ? s.english() : lower(s.english());
        if (wanted == shown || wanted == english) return s.english();
    }
    return std::string(needle);
}

std::vector<std::string> ReverseStringLocalization(const std::vector<std::string>& needles,
                                                   bool caseSensitive) {
    std::vector<std::string> out;
    out.reserve(needles.size());
    for (const auto& n : needles) out.push_back(ReverseStringLocalization(n, caseSensitive));
    return out;
}

bool LocaleCaseInsensitiveMatch(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const std::string ea = ReverseStringLocalization(a), eb = ReverseStringLocalization(b);
    return ea == eb || lower(ea) == lower(eb);
}

std::string fix_bad_unicode(std::string_view text) {
    std::optional<U32> decoded = decodeStrict(text);
    if (!decoded || decoded->empty()) return std::string(text);
    U32 current = std::move(*decoded);
    // Each round must lower the cost, so this ends; the bound only guards against surprises.
    for (int round = 0; round < 16; ++round) {
        U32 next = fixOnce(current);
        if (next == current) break;
        current = std::move(next);
    }
    return encode(current);
}

}  // namespace hyx

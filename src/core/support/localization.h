// The interface language (always English here), the table of named interface strings and
// the text helpers that go with it. Texts are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hyx {

struct LocaleEntry {
    std::string_view name;  // "english"
    std::string_view code;  // "en"
    int toolkitLanguage;    // the toolkit's language number
};

// english/en, spanish/es, catalan/ca, french/fr, in that order.
const std::vector<LocaleEntry>& localeMap();
// The interface language: "en" / "english"; never changed while the program runs.
std::string_view currentLanguage();
std::string_view currentLanguageName();
// True when the current language writes a morning/afternoon mark (then times use 12 hours).
bool locale_has_ampm();

// A localisable string: its English source text and its shown (translated) text, which
// equals the English text as no catalogue is ever active.
class LocalizedString {
public:
    LocalizedString() = default;
    explicit LocalizedString(std::string english)
        : english_(english), localized_(std::move(english)) {}
    LocalizedString(std::string english, std::string localized)
        : english_(std::move(english)), localized_(std::move(localized)) {}

    const std::string& english() const { return english_; }
    const std::string& localized() const { return localized_; }
    const std::string& text() const { return localized_; }  // what is shown
    operator const std::string&() const { return localized_; }

    // Equal to a text that equals either form.
    bool operator==(std::string_view other) const {
        return other == english_ || other == localized_;
    }
    bool operator==(const LocalizedString& other) const { return *this == other.english_; }

    // The shown text with each "%s" (in order) replaced by an argument; "%%" gives "%".
    std::string format(const std::vector<std::string>& args) const;

private:
    std::string english_;
    std::string localized_;
};

// The string table entry of a key such as "STAT_RDY"; an unknown key gives a string whose
// text is the key itself, so a missing entry shows up plainly instead of failing.
const LocalizedString& LC(std::string_view key);

// The English text behind a shown text: a known translation gives its source, a text found in
// the string table (ignoring case when asked) gives the entry's English text, anything else
// is returned unchanged.
std::string ReverseStringLocalization(std::string_view needle, bool caseSensitive = true);
std::vector<std::string> ReverseStringLocalization(const std::vector<std::string>& needles,
                                                   bool caseSensitive = true);
// Equal texts, or equal English texts, or English texts equal ignoring case.
bool LocaleCaseInsensitiveMatch(std::string_view a, std::string_view b);

// Repairs text that was decoded with the wrong code page (UTF-8 read as Latin-1 or
// Windows-1252, possibly more than once): "Ãºnico" becomes "único". ASCII text and text that
// reads best as it is are returned unchanged; text that is not valid UTF-8 is returned as is.
std::string fix_bad_unicode(std::string_view text);

}  // namespace hyx

#include "app/failure_text.h"

#include <cctype>
#include <string_view>
#include <vector>

namespace hyx::app {

namespace {

// A technical text is recognised by a part of it (in a text that begins with `start`, when
// given); `keepUpTo`, when set, keeps the text up to that part (the program's sentence before a
// raw answer) instead of using `sentence`.
struct Rewrite {
    std::string_view part;
    std::string_view sentence;
    bool keepUpTo = false;
    std::string_view start = {};
};

constexpr std::string_view kDamagedTest = "The test's data is damaged: part of it cannot be read.";
constexpr std::string_view kDamagedIsotherm =
    "The isotherm's data is damaged: part of it cannot be read.";
constexpr std::string_view kDamagedStage = "A stage description is damaged and cannot be read.";
constexpr std::string_view kUnreadableStage =
    "The instrument sent a stage description that cannot be read.";
constexpr std::string_view kUnreadableTime = "A date or time in the data cannot be read.";
constexpr std::string_view kDefect =
    "an unexpected failure in the program; the run log has the details.";

const Rewrite kRewrites[] = {
    // Test documents and their records.
    {"' entry is missing", "The test is not complete: part of its test description is missing."},
    {"\" entry is not a text", "Part of the test description is damaged and cannot be read."},
    {"The test document's moisture basis is not",
     "The test's moisture basis is neither wet nor dry basis."},
    {"The test's records are not a list", kDamagedTest},
    {"cannot be read: it is not a text", kDamagedTest},
    {"The document is not a map of values", "The file does not hold a test or an isotherm."},
    {"The document's data is not a list", kDamagedTest},
    // Isotherm rows.
    {"Isotherm row ", kDamagedIsotherm},
    {"The isotherm's '", kDamagedIsotherm},
    // The values of any document, seen as kinds rather than quantities.
    {"expected a truth value, found", kDamagedTest},
    {"expected an integer, found", kDamagedTest},
    {"expected a number, found", kDamagedTest},
    {"expected a text, found", kDamagedTest},
    {"expected a list, found", kDamagedTest},
    {"expected a map, found", kDamagedTest},
    {"expected a global reference, found", kDamagedTest},
    {"expected an object, found", kDamagedTest},
    {"expected a numeric array, found", kDamagedTest},
    {"numeric index out of range", kDamagedTest},
    {"unsupported numeric element type", kDamagedTest},
    // Stage descriptions (of a test, a stage file, or to be sent).
    {"The stage value \"", kDamagedStage},
    {"is not a stage description", kDamagedStage},
    {": \"", kDamagedStage, false, "Stage "},
    {"The stage has no '", kDamagedStage},
    {"The stage's '", kDamagedStage},
    // Dates and times.
    {"does not match format '", kUnreadableTime},
    {"' is not a time value", kUnreadableTime},
    {"' is not a valid date and time", kUnreadableTime},
    {"unconverted data remains: ", kUnreadableTime},
    {"bad directive '%", kUnreadableTime},
    // Instrument answers: the program's sentence without the raw answer.
    {"The instrument's clock answer '", "The instrument's clock could not be read."},
    {"The instrument's record count '", "The instrument's record count could not be read."},
    {"Unable to read the firmware version from '",
     "The instrument's firmware version could not be read."},
    {"The instrument sent an unreadable stage type '", kUnreadableStage},
    {"The instrument sent a stage with ", kUnreadableStage},
    {"The instrument sent a damaged data packet",
     "The instrument sent a damaged data packet. Please try again."},
    // The standard library's own words for a defect (the run log has its stack).
    {"vector::", kDefect},
    {"basic_string::", kDefect},
    {"_M_", kDefect},
    {"map::at", kDefect},
    {"bad_optional_access", kDefect},
    {"bad_variant_access", kDefect},
    {"bad_function_call", kDefect},
    {"std::", kDefect},
    {"stoi", kDefect, false, "stoi"},
    {"stod", kDefect, false, "stod"},
    {"stol", kDefect, false, "stol"},
    {": '", "", true, "The instrument sent an unreadable description of stage "},
    {": '", "", true, "The last stored record has no record id"},
};

// The intros put before a failure's own text.
constexpr std::string_view kIntros[] = {"The following error has occurred: "};

bool startsWithDigit(std::string_view s) {
    return !s.empty() && std::isdigit(static_cast<unsigned char>(s.front()));
}

// "Record 12 "..." cannot be read: ..." is a damaged record of that number.
std::string recordSentence(std::string_view text) {
    constexpr std::string_view prefix = "Record ";
    if (!text.starts_with(prefix) || text.find(" cannot be read") == std::string_view::npos)
        return {};
    std::string_view rest = text.substr(prefix.size());
    std::size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
    if (!startsWithDigit(rest)) return {};
    return "Record " + std::string(rest.substr(0, digits)) +
           " of the test is damaged and cannot be read.";
}

// "The test's initial moisture content (init_mc_percent) is not a number." names the file's key.
std::string settingSentence(std::string_view text) {
    constexpr std::string_view prefix = "The test's ";
    const std::size_t open = text.find(" (");
    const std::size_t close = text.find(") is not ");
    if (!text.starts_with(prefix) || open == std::string_view::npos ||
        close == std::string_view::npos || close < open)
        return {};
    return std::string(text.substr(0, open)) + " cannot be read.";
}

std::string lineText(std::string_view line) {
    std::string_view intro;
    for (std::string_view i : kIntros)
        if (line.starts_with(i)) intro = i;
    const std::string_view text = line.substr(intro.size());
    std::string sentence = recordSentence(text);
    if (sentence.empty()) sentence = settingSentence(text);
    for (const Rewrite& r : kRewrites) {
        if (!sentence.empty()) break;
        const std::size_t at = text.find(r.part);
        if (at == std::string_view::npos || !text.starts_with(r.start)) continue;
        sentence = r.keepUpTo ? std::string(text.substr(0, at)) + "." : std::string(r.sentence);
    }
    if (sentence.empty()) return std::string(line);
    if (intro.empty()) sentence[0] = static_cast<char>(std::toupper(sentence[0]));
    return std::string(intro) + sentence;
}

}  // namespace

std::string userFailureText(const std::string& message) {
    std::string out;
    std::size_t start = 0;
    while (start <= message.size()) {
        std::size_t end = message.find('\n', start);
        if (end == std::string::npos) end = message.size();
        out += lineText(std::string_view(message).substr(start, end - start));
        if (end == message.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace hyx::app

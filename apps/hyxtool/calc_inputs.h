// The calculators of `hyxtool calc NAME KEY=VALUE ...`: how a calculator declares its keys,
// registers itself, reads its values and refuses input.
//
// Exit statuses: a usage error (UsageError: unknown NAME or key, a key repeated, a malformed
// group, a choice not listed, alternatives given together) exits 2; a refusal (CalcRefusal,
// whose message is the calculator window's own text) exits 1; success prints one JSON object.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/tool_form.h"
#include "tools/isotherm_file.h"
#include "tools/packaging.h"

namespace hyxtool::calc {

using Json = nlohmann::ordered_json;

// The refusal of a calculation; the message is shown as it stands on standard error.
class CalcRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Please enter a value!", from the calculator windows' message table.
const std::string& enterValue();

// The shape of a grouped value such as "pair=T:AW": fields separated by colons.
struct GroupShape {
    std::vector<std::size_t> fieldCounts{};  // allowed numbers of fields, e.g. {3, 5}
    // When set, the last field takes the rest of the value, colons included (a file path).
    bool lastTakesRest = false;
    // Allowed texts of some fields, by field index (units); anything else is a usage error.
    std::map<std::size_t, std::vector<std::string>> fieldChoices{};
};

class Inputs;

struct Calculator {
    std::string name{};
    std::string summary{};  // one line for `hyxtool calc --help`
    std::string keys{};     // the key list shown after the name in the help, e.g. "M=.. A=.."
    std::vector<std::string> single{};      // keys given at most once
    std::vector<std::string> repeatable{};  // keys that may be given again, order kept
    // Keys with a fixed set of values; any other value is a usage error.
    std::map<std::string, std::vector<std::string>> choices{};
    std::map<std::string, GroupShape> groups{};  // keys whose values are colon groups
    // Sets of keys that exclude each other: giving keys of two different sets of one entry
    // is a usage error, e.g. {{"W"}, {"P"}} or {{"s"}, {"b1", "b2", "b3"}, {"iso"}}.
    std::vector<std::vector<std::vector<std::string>>> alternatives{};
    std::function<Json(const Inputs&)> run{};
};

// Adds a calculator at start-up: `hyxtool::calc::Register reg{{...}};` in its own .cpp file.
struct Register {
    explicit Register(Calculator c);
};

const std::vector<Calculator>& calculators();

// The KEY=VALUE words of one call, already checked against the calculator's declaration.
class Inputs {
public:
    // Throws UsageError for a word without '=', an unknown or repeated key, a bad choice, a
    // malformed group or alternatives given together.
    Inputs(const Calculator& calc, const std::vector<std::string>& words);

    bool has(const std::string& key) const;
    // The value as given; empty when the key is missing.
    std::string text(const std::string& key) const;
    // Every value of a repeatable key, in the order given.
    const std::vector<std::string>& all(const std::string& key) const;

    // A number: missing or empty refuses with "Please enter a value!", not a number with
    // "Invalid entry!".
    double number(const std::string& key) const;
    // The same, with a default used only when the key is missing (not when it is empty).
    double number(const std::string& key, double whenMissing) const;
    // As number(), and a negative value also refuses with "Invalid entry!".
    double nonNegative(const std::string& key) const;
    double nonNegative(const std::string& key, double whenMissing) const;
    // Empty optional when the key is missing; otherwise as number().
    std::optional<double> optionalNumber(const std::string& key) const;
    // A comma list of numbers; missing or empty refuses "Please enter a value!", and each item
    // is judged as a number.
    std::vector<double> numberList(const std::string& key) const;
    // The chosen value, or whenMissing when the key is not given.
    std::string choice(const std::string& key, const std::string& whenMissing) const;
    // The fields of a grouped value (shape checked on construction).
    std::vector<std::string> fields(const std::string& value, const std::string& key) const;

private:
    const Calculator& calc_;
    std::map<std::string, std::vector<std::string>> values_;
};

// --- Values judged as the calculator windows' fields judge them ----------------------------

// A number judged as the calculator windows judge their fields (one parser for both): decimal
// text with an optional sign, point and exponent ("1e3", "-.5"), blanks around it allowed.
// Empty or blank refuses "Please enter a value!", anything else "Invalid entry!".
double parseNumber(std::string_view text);
double parseNonNegative(std::string_view text);
// A comma list of numbers, each item judged by parseNumber; empty refuses "Please enter a value!".
std::vector<double> parseNumberList(std::string_view text);
// Splits a group at its colons (the last field taking the rest when the shape says so).
std::vector<std::string> splitGroup(std::string_view value, const GroupShape& shape);

// An isotherm path as given: empty refuses "Please enter a value!", one not ending in
// ".isotherm" (case as written) "Invalid File Type!". Returns the path unchanged.
const std::string& checkIsothermPath(const std::string& path);
// Reads an isotherm file (relative paths from the working directory). A file that cannot be
// read refuses with a message naming the path as given.
hyx::IsothermFileData readIsotherm(const std::string& path);

// "Isotherm PATH has missing or bad DLP data!" with the path as given.
using hyx::badDlpData;

// The numbers of a tool form's outcome, or its refusal: the window's message, or for a file
// that cannot be read, why. Numbers computed but not shown by the window (not finite) are
// printed.
Json formResult(const hyx::app::FormOutcome& out);

// --- Output ---------------------------------------------------------------------------

// A list of numbers for the output (non-finite values are written as null).
Json numbers(const std::vector<double>& values);

}  // namespace hyxtool::calc

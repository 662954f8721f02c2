#include "calc_inputs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "app/calc_form.h"
#include "command.h"
#include "model/object_stream.h"

namespace hyxtool::calc {

namespace {

std::vector<Calculator>& registry() {
    static std::vector<Calculator> list;
    return list;
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

std::string joined(const std::vector<std::string>& list, const char* sep) {
    std::string out;
    for (const auto& s : list) out += (out.empty() ? "" : sep) + s;
    return out;
}

}  // namespace

// The calc command's help is rebuilt whenever a calculator is added, so it lists every NAME
// whatever the order in which the program's parts register themselves.
void refreshCalcUsage();

Register::Register(Calculator c) {
    registry().push_back(std::move(c));
    std::sort(registry().begin(), registry().end(),
              [](const Calculator& a, const Calculator& b) { return a.name < b.name; });
    refreshCalcUsage();
}

const std::vector<Calculator>& calculators() {
    return registry();
}

// --- Inputs ---------------------------------------------------------------------------

Inputs::Inputs(const Calculator& calc, const std::vector<std::string>& words) : calc_(calc) {
    for (const auto& word : words) {
        const auto eq = word.find('=');
        if (eq == std::string::npos) throw UsageError{"'" + word + "' is not KEY=VALUE"};
        std::string key = word.substr(0, eq);
        std::string value = word.substr(eq + 1);
        const bool once = contains(calc.single, key);
        const bool repeatable = contains(calc.repeatable, key);
        if (!once && !repeatable) throw UsageError{"unknown key '" + key + "' for " + calc.name};
        auto& list = values_[key];
        if (once && !list.empty()) throw UsageError{"key '" + key + "' given twice"};
        if (auto c = calc.choices.find(key); c != calc.choices.end() && !contains(c->second, value))
            throw UsageError{"'" + key + "' takes " + joined(c->second, " or ") + ", not '" +
                             value + "'"};
        if (auto g = calc.groups.find(key); g != calc.groups.end()) splitGroup(value, g->second);
        list.push_back(std::move(value));
    }
    for (const auto& sets : calc.alternatives) {
        const std::vector<std::string>* first = nullptr;
        for (const auto& set : sets) {
            const bool given =
                std::any_of(set.begin(), set.end(), [&](const auto& k) { return has(k); });
            if (!given) continue;
            if (first)
                throw UsageError{"give " + joined(*first, " ") + " or " + joined(set, " ") +
                                 ", not both"};
            first = &set;
        }
    }
}

bool Inputs::has(const std::string& key) const {
    return values_.count(key) != 0;
}

std::string Inputs::text(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second.front();
}

const std::vector<std::string>& Inputs::all(const std::string& key) const {
    static const std::vector<std::string> none;
    auto it = values_.find(key);
    return it == values_.end() ? none : it->second;
}

double Inputs::number(const std::string& key) const {
    return parseNumber(text(key));
}

double Inputs::number(const std::string& key, double whenMissing) const {
    return has(key) ? number(key) : whenMissing;
}

double Inputs::nonNegative(const std::string& key) const {
    return parseNonNegative(text(key));
}

double Inputs::nonNegative(const std::string& key, double whenMissing) const {
    return has(key) ? nonNegative(key) : whenMissing;
}

std::optional<double> Inputs::optionalNumber(const std::string& key) const {
    if (!has(key)) return std::nullopt;
    return number(key);
}

std::vector<double> Inputs::numberList(const std::string& key) const {
    return parseNumberList(text(key));
}

std::string Inputs::choice(const std::string& key, const std::string& whenMissing) const {
    return has(key) ? text(key) : whenMissing;
}

std::vector<std::string> Inputs::fields(const std::string& value, const std::string& key) const {
    return splitGroup(value, calc_.groups.at(key));
}

// --- Values ---------------------------------------------------------------------------

const std::string& enterValue() {
    return hyx::app::Words::text("ERR_VALIDATE_ENTER");
}

// The calculator windows' own check and parser.
double parseNumber(std::string_view text) {
    const std::string t(text);
    if (auto refusal = hyx::app::checkField(hyx::app::FieldCheck::Number, t))
        throw CalcRefusal(*refusal);
    return *hyx::app::fieldNumber(t);
}

double parseNonNegative(std::string_view text) {
    const std::string t(text);
    if (auto refusal = hyx::app::checkField(hyx::app::FieldCheck::NonNegative, t))
        throw CalcRefusal(*refusal);
    return *hyx::app::fieldNumber(t);
}

std::vector<double> parseNumberList(std::string_view text) {
    if (text.empty()) throw CalcRefusal(enterValue());
    std::vector<double> out;
    while (true) {
        const auto comma = text.find(',');
        out.push_back(parseNumber(text.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

std::vector<std::string> splitGroup(std::string_view value, const GroupShape& shape) {
    const std::string whole(value);
    const std::size_t most = *std::max_element(shape.fieldCounts.begin(), shape.fieldCounts.end());
    std::vector<std::string> fields;
    while (true) {
        const auto colon = value.find(':');
        if (colon == std::string_view::npos || (shape.lastTakesRest && fields.size() + 1 == most)) {
            fields.emplace_back(value);
            break;
        }
        fields.emplace_back(value.substr(0, colon));
        value.remove_prefix(colon + 1);
    }
    std::vector<std::string> counts;
    for (auto n : shape.fieldCounts) counts.push_back(std::to_string(n));
    if (!std::count(shape.fieldCounts.begin(), shape.fieldCounts.end(), fields.size()))
        throw UsageError{"'" + whole + "' needs " + joined(counts, " or ") +
                         " fields separated by ':'"};
    for (const auto& [index, allowed] : shape.fieldChoices)
        if (index < fields.size() && !contains(allowed, fields[index]))
            throw UsageError{"'" + fields[index] + "' is not one of " + joined(allowed, ", ")};
    return fields;
}

const std::string& checkIsothermPath(const std::string& path) {
    if (auto refusal = hyx::app::checkField(hyx::app::FieldCheck::IsothermFile, path))
        throw CalcRefusal(*refusal);
    return path;
}

hyx::IsothermFileData readIsotherm(const std::string& path) {
    try {
        hyx::IsothermFileData data = hyx::ImportIso(checkIsothermPath(path));
        data.rows();  // rows that are not a list make the file unreadable here
        return data;
    } catch (const CalcRefusal&) {
        throw;
    } catch (const std::exception& e) {
        throw CalcRefusal("cannot read isotherm file " + path + ": " + e.what());
    }
}

Json formResult(const hyx::app::FormOutcome& out) {
    if (out.failure && out.data.empty())
        throw CalcRefusal(out.failure->reason.empty() ? out.failure->message : out.failure->reason);
    return out.data;
}

Json numbers(const std::vector<double>& values) {
    Json list = Json::array();
    for (double v : values) list.push_back(v);
    return list;
}

}  // namespace hyxtool::calc

// hyxtool calc NAME KEY=VALUE ... [--format json]: the calculators of the Tools menu on the
// command line. The calculators themselves live in calc_*.cpp files and register in the table
// of calc_inputs.h.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "args.h"
#include "calc_inputs.h"
#include "command.h"

namespace hyxtool::calc {

namespace {

const char* kIntro =
    "usage: hyxtool calc NAME KEY=VALUE ... [--format json]\n"
    "  Runs one calculator of the Tools menu. Each KEY=VALUE is one argument, split at its\n"
    "  first '='; keys are case-sensitive and given once, except those marked '...'.\n"
    "  Prints the results as one JSON object with --format json (numbers unrounded,\n"
    "  non-finite ones as null), else as KEY: VALUE lines. A refused input exits 1 with the\n"
    "  calculator's message; a wrong key, a key repeated, a malformed group, a value that\n"
    "  is not one of a key's choices or alternatives given together exit 2.\n"
    "  Numbers are decimal text with an optional sign, point and exponent (1e3, not 12,5);\n"
    "  isotherm files must end in .isotherm. See the help book for the keys and units.\n\n"
    "Calculators:\n";

std::string calcUsage() {
    std::ostringstream out;
    out << kIntro;
    for (const auto& c : calculators()) {
        out << "  " << c.name << std::string(std::max<std::size_t>(2, 18 - c.name.size()), ' ')
            << c.summary << "\n";
        if (!c.keys.empty()) out << "      " << c.keys << "\n";
    }
    return out.str();
}

// Text output: one "KEY: VALUE" line per result, lists and objects as JSON.
void printText(const Json& result) {
    for (const auto& [key, value] : result.items())
        std::cout << key << ": " << value.dump() << "\n";
}

int runCalc(const std::vector<std::string>& args) {
    std::vector<std::string> words = args;
    const std::string format = takeFormat(words, {"text", "json"});
    if (words.empty()) throw UsageError{"NAME is missing"};
    const std::string name = words.front();
    words.erase(words.begin());
    const auto& list = calculators();
    auto it =
        std::find_if(list.begin(), list.end(), [&](const Calculator& c) { return c.name == name; });
    if (it == list.end()) throw UsageError{"unknown calculator '" + name + "'"};
    for (const auto& w : words)
        if (w.rfind("--", 0) == 0) throw UsageError{"unknown option '" + w + "'"};

    const Inputs inputs(*it, words);
    Json result;
    try {
        result = it->run(inputs);
    } catch (const CalcRefusal& refusal) {
        std::cerr << "hyxtool calc: " << refusal.what() << "\n";
        return 1;
    }
    if (format == "json")
        std::cout << result.dump() << "\n";
    else
        printText(result);
    std::cout.flush();
    return std::cout ? 0 : 1;
}

Command calcCommand() {
    return {"calc", "the calculators of the Tools menu (packaging, mixing, prediction, ...)",
            calcUsage(), runCalc};
}

hyxtool::Register reg{calcCommand()};

}  // namespace

void refreshCalcUsage() {
    for (auto& c : commands())
        if (c.name == "calc") c.usage = calcUsage();
}

}  // namespace hyxtool::calc

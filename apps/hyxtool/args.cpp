#include "args.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "command.h"

namespace hyxtool {

std::string takeOption(std::vector<std::string>& args, const std::string& name) {
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return {};
    if (it + 1 == args.end()) throw UsageError{name + " needs a value"};
    std::string value = *(it + 1);
    args.erase(it, it + 2);
    return value;
}

bool takeFlag(std::vector<std::string>& args, const std::string& name) {
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

std::string takeSingle(std::vector<std::string>& args, const std::string& what) {
    for (const auto& a : args)
        if (a.size() > 1 && a[0] == '-') throw UsageError{"unknown option '" + a + "'"};
    if (args.empty()) throw UsageError{what + " is missing"};
    if (args.size() > 1) throw UsageError{"too many arguments"};
    return args.front();
}

namespace {

int parseRowNumber(std::string_view text, const std::string& spec) {
    int v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size() || v < 0)
        throw UsageError{"--rows needs FIRST:LAST with row numbers from 0, got '" + spec + "'"};
    return v;
}

}  // namespace

std::string takeFormat(std::vector<std::string>& args, const std::vector<std::string>& allowed) {
    std::string format = takeOption(args, "--format");
    if (format.empty()) return allowed.front();
    for (const auto& a : allowed)
        if (format == a) return format;
    std::string names;
    for (std::size_t i = 0; i < allowed.size(); ++i)
        names += (i ? (i + 1 == allowed.size() ? " or " : ", ") : "") + allowed[i];
    throw UsageError{"unknown format '" + format + "' (" + names + ")"};
}

std::optional<std::pair<int, int>> takeRowRange(std::vector<std::string>& args) {
    const std::string spec = takeOption(args, "--rows");
    if (spec.empty()) return std::nullopt;
    const auto colon = spec.find(':');
    if (colon == std::string::npos) throw UsageError{"--rows needs FIRST:LAST, got '" + spec + "'"};
    const int first = parseRowNumber(std::string_view(spec).substr(0, colon), spec);
    const int last = parseRowNumber(std::string_view(spec).substr(colon + 1), spec);
    if (last < first) throw UsageError{"--rows: LAST is before FIRST"};
    return std::pair{first, last};
}

}  // namespace hyxtool

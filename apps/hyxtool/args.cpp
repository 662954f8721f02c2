#include "args.h"

#include <algorithm>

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

}  // namespace hyxtool

// Taking a command's words apart: options with values, flags, and the one positional word.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hyxtool {

// Takes "--name VALUE" out of args; empty when missing. Throws UsageError without a value.
std::string takeOption(std::vector<std::string>& args, const std::string& name);
// Takes a "--flag" out of args.
bool takeFlag(std::vector<std::string>& args, const std::string& name);
// The single remaining positional word (what names it: "FILE", "the serial port").
// Throws UsageError for an unknown option, a missing word or extra words.
std::string takeSingle(std::vector<std::string>& args, const std::string& what);

// Takes "--format F" out of args: one of `allowed`, the first of them when missing. Throws
// UsageError naming the allowed ones for any other.
std::string takeFormat(std::vector<std::string>& args, const std::vector<std::string>& allowed);

// Takes "--rows FIRST:LAST" (grid rows from 0, inclusive) out of args; nullopt when missing.
// Throws UsageError for a malformed range.
std::optional<std::pair<int, int>> takeRowRange(std::vector<std::string>& args);

}  // namespace hyxtool

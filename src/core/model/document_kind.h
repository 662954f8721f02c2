// Which kind of document a file holds, told by its name alone: an isotherm file ends in
// ".isotherm" in any mix of upper and lower case; every other name (".hyx", ".HYX", no
// extension at all) is a test file.
#pragma once

#include <string_view>

namespace hyx {

inline constexpr std::string_view kIsothermExtension = ".isotherm";
inline constexpr std::string_view kTestExtension = ".hyx";

// True for a path or document key naming an isotherm file.
bool isIsothermPath(std::string_view path);
// True when the name ends in ".hyx", in any case.
bool hasTestExtension(std::string_view path);

}  // namespace hyx

// Small text helpers shared by the layers: words, trimming, and names made safe for a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hyx {

// Splits at white space.
std::vector<std::string> splitWords(const std::string& text);
// Removes surrounding white space.
std::string trim(const std::string& text);

// A name from outside (an instrument's serial number or test name) made safe as part of a
// file name: path separators, control characters and the characters Windows refuses become
// '_', runs of dots are cut to one and leading dots and blanks are dropped, so the result can
// never name another folder ("..", "/"). Empty when nothing usable is left.
std::string safeFileNamePart(std::string_view name);

}  // namespace hyx

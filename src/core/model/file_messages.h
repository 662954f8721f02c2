// What a user is told when a test or isotherm file cannot be opened or saved. The failures
// themselves carry technical texts (the reader's reason and line, the system's error) that
// belong in the run log; the boxes show these sentences instead.
#pragma once

#include <exception>
#include <string>

namespace hyx {

// "Could not open NAME." and a line saying why, for example "The file is not a test file: it
// ends before its last value." NAME is the file name without its folder.
std::string openFailureText(const std::string& path, const std::exception& failure);
// "Could not save NAME." and a line saying why, for example "The disk is full."
std::string saveFailureText(const std::string& path, const std::exception& failure);

// The line saying why alone.
std::string openFailureReason(const std::string& path, const std::exception& failure);
std::string saveFailureReason(const std::exception& failure);

}  // namespace hyx

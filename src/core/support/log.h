// Run log: everything the process prints goes here, one time-stamped entry per piece.
#pragma once

#include <string_view>

namespace hyx {

// Writes one printed piece to the run log (and to standard error when no log is open).
void logPrint(std::string_view text);
// Writes a message at a level (messages above the current log level are dropped).
void logMessage(int level, std::string_view text);

}  // namespace hyx

// The run log of each start: its name, moving an over-large one aside, opening it, and
// sweeping run logs older than 30 days out of the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "model/time_base.h"

namespace hyx {

inline constexpr std::uintmax_t MAX_LOG_SIZE = 1000000;  // bytes; larger logs are moved aside
inline constexpr std::int64_t LOG_KEEP_SECONDS = 30 * SECONDS_IN_A_DAY;

// "default-" date "-" time ".log", e.g. default-13Dec2023-14h05m09s.log.
std::string runLogName(QuorSec now);

// Moves the file to the same name with ".backup" appended when it is MAX_LOG_SIZE bytes or
// larger (replacing an older backup); answers whether it was moved.
bool trimLog(const std::filesystem::path& file);

// Deletes every "*.log" file of the folder, in name order, whose date (the text between the
// first and second "-", read as "%d%b%Y") is more than 30 days before now. The first name
// that has no such date ends the sweep with "Error removing old log files" in the log.
// Answers the number of files deleted.
int sweepOldLogs(const std::filesystem::path& folder, QuorSec now);

// Start of the program: creates the data folder, moves an over-large log of this start's
// name aside, opens the run log (or a fallback file in the data folder, or standard error),
// writes the first entry, sets the log level to 5 and sweeps old logs. With captureStreams the
// process's standard output and standard error go to the log as well (the desktop program).
// Answers the log path (empty when no file could be opened). Never throws.
std::filesystem::path startLogging(std::string_view appname, QuorSec now = getQuorSec(),
                                   bool captureStreams = true);

}  // namespace hyx

#include "app/run_log.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "support/data_dirs.h"
#include "support/log.h"

namespace hyx {

std::string runLogName(QuorSec now) {
    const auto [date, time] = quorToAsciiQuor(now, "%Hh%Mm%Ss", "%d%b%Y");
    return "default-" + date + "-" + time + ".log";
}

bool trimLog(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size < MAX_LOG_SIZE) return false;
    std::filesystem::path backup = file;
    backup += ".backup";
    std::filesystem::rename(file, backup, ec);
    return !ec;
}

int sweepOldLogs(const std::filesystem::path& folder, QuorSec now) {
    std::error_code ec;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() >= 4 && name.ends_with(".log") && it->is_regular_file(ec)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    int removed = 0;
    for (const std::string& name : names) {
        const auto first = name.find('-');
        const auto second = first == std::string::npos ? first : name.find('-', first + 1);
        QuorSec date = 0;
        try {
            if (second == std::string::npos) throw TimeFormatError("no date in the name");
            date = parseQuorTimeStr(name.substr(first + 1, second - first - 1), "%d%b%Y");
        } catch (const TimeFormatError& e) {
            logPrint("Error removing old log files");
            logPrint(name + ": " + e.what());
            break;
        }
        if (now - date > LOG_KEEP_SECONDS && std::filesystem::remove(folder / name, ec)) {
            ++removed;
        }
    }
    return removed;
}

std::filesystem::path startLogging(std::string_view appname, QuorSec now, bool captureStreams) {
    std::filesystem::path folder;
    try {
        folder = ensureDataDir(appname);
    } catch (const SupportError& e) {
        logPrint(e.what());
        setLogLevel(5);
        return {};
    }
    const std::filesystem::path logFile = folder / runLogName(now);
    trimLog(logFile);
    std::filesystem::path opened;
    if (openLogFile(logFile)) {
        opened = logFile;
    } else if (openLogFile(folder / "fallback-run.txt")) {
        opened = folder / "fallback-run.txt";
    }
    if (!opened.empty() && captureStreams) captureStandardStreams();
    logPrint("\n\nRunning in release mode...");
    if (opened != logFile) logPrint("Cannot open the run log " + logFile.string());
    setLogLevel(5);
    sweepOldLogs(folder, now);
    return opened;
}

}  // namespace hyx

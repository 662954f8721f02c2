// Run log: everything the process prints goes here, one time-stamped entry per piece.
// Entries are "[%I:%M:%S%p, %d %b %Y]::<level>::<text>" with non-ASCII characters dropped.
// All functions are thread-safe; each entry reaches the file in one write.
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/support_error.h"

namespace hyx {

// Writes one printed piece to the run log (and to standard error when no log is open).
// A lone line break or a lone blank is not written.
void logPrint(std::string_view text);
// Writes a message at a level (messages above the current log level are dropped).
void logMessage(int level, std::string_view text);
// Writes the items, each with surrounding blanks removed, joined by the separator, when the
// level is at most the global level; answers whether anything was written.
bool logLine(int level, const std::vector<std::string>& items, std::string_view separator = "::");

// The global log level: 0 until set; the application sets 5 at start. Negative levels are
// refused with SupportError and leave the level unchanged.
void setLogLevel(int level);
int getLogLevel();

// Sends all further entries to this file, opened for appending (created with mode 0600).
// Returns false, and leaves the current target unchanged, when it cannot be opened.
bool openLogFile(const std::filesystem::path& path);
// Back to standard error.
void closeLogFile();
// Sends the process's standard output and standard error to the log: whatever libraries or
// the C runtime print is read back through a pipe and written one entry per line, with time
// stamp and level like every other entry. Answers false when no log file is open or the pipe
// cannot be made; calling it again while the streams are captured changes nothing.
bool captureStandardStreams();
// Flushes the C and C++ standard streams and waits (at most about a second) until every line
// printed so far is in the log; a last line without its line break is written as it stands.
void flushLog();
// The file entries go to, or an empty path for standard error.
std::filesystem::path currentLogFile();

// The time stamp of an entry for the current local time, e.g. "[02:15:33PM, 13 Dec 2023]".
std::string logTimeStamp();
// Any text to ASCII, dropping every byte from 128 up (so every non-ASCII character).
std::string cleanUnicode(std::string_view text);

// A failure caught by a command: writes the ERROR entry and, between the stack-trace marker
// lines, the chain of traced operations that were running (outermost first) and the call
// stack of the thread that logs it, so support staff see where the operation broke off.
void logFailure(std::string_view operation, const std::exception& failure);

// The call stack of the calling thread, innermost first, one frame a line ("  at ..."),
// with C++ names demangled; frames of the logging itself are left out.
std::string callStack();

// Keeps the name of a running traced operation on this thread's operation chain.
class OperationScope {
public:
    explicit OperationScope(std::string_view name);
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;
};
// The traced operations running on this thread, outermost first.
std::vector<std::string> operationChain();

// Runs an operation, writing its name first when its level is within the global level; a
// failure is written with logFailure and passed on.
template <class F>
decltype(auto) traceOperation(std::string_view name, int level, F&& operation) {
    if (level <= getLogLevel()) logLine(level, {std::string(name)});
    OperationScope scope(name);
    try {
        return std::forward<F>(operation)();
    } catch (const std::exception& e) {
        logFailure(name, e);
        throw;
    }
}

// Developer messages: written only when the global level is above requiredLevel, prefixed
// with the source file name and line.
void debugPrint(const char* file, int line, std::string_view text, int requiredLevel = 0);
#define HYX_DEBUG_PRINT(requiredLevel, text) \
    ::hyx::debugPrint(__FILE__, __LINE__, (text), (requiredLevel))

}  // namespace hyx

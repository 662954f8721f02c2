#include "support/log.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>

#include "support/fd_io.h"

namespace hyx {

namespace {

struct LogSink {
    std::mutex mutex;
    int fd = -1;
    std::filesystem::path path;
    int bareFd = STDERR_FILENO;  // where entries go without a log file (standard error)
};

LogSink& sink() {
    static LogSink* s = new LogSink;  // never destroyed: logging works during static teardown
    return *s;
}

std::atomic<int> globalLevel{0};

void writeAll(int fd, const std::string& bytes) {
    (void)writeFully(fd, bytes);  // logging never stops the program
}

// Standard error gets the bare text, a log file the full entry.
void emit(const std::string& entry, std::string_view bareText) {
    LogSink& s = sink();
    std::lock_guard lock(s.mutex);
    if (s.fd >= 0) {
        writeAll(s.fd, entry);
    } else {
        std::string line(bareText);
        line.push_back('\n');
        writeAll(s.bareFd, line);
    }
}

std::string trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// The reading side of captured standard output and standard error. `idle` is set, under the
// mutex, only while the reader waits for more bytes with everything read so far written.
struct Capture {
    std::mutex mutex;
    std::condition_variable changed;
    int readFd = -1;
    bool idle = false;
    std::string pending;  // the start of a line whose line break has not arrived yet
};

Capture& capture() {
    static Capture* c = new Capture;  // never destroyed, like the sink
    return *c;
}

constexpr std::size_t kLongestCapturedLine = 16384;

// Writes each complete line of `pending` as an entry; blank lines are dropped.
void writeCapturedLines(std::string& pending, bool all) {
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(pending.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) logPrint(line);
    }
    pending.erase(0, start);
    if (!pending.empty() && (all || pending.size() >= kLongestCapturedLine)) {
        logPrint(pending);
        pending.clear();
    }
}

void readCapturedOutput() {
    Capture& c = capture();
    char buf[4096];
    for (;;) {
        {
            std::lock_guard lock(c.mutex);
            c.idle = true;
        }
        c.changed.notify_all();
        pollfd p{c.readFd, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        std::lock_guard lock(c.mutex);
        c.idle = false;
        const ssize_t n = ::read(c.readFd, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {  // every writer is gone: the streams were pointed elsewhere
            writeCapturedLines(c.pending, true);
            ::close(c.readFd);
            c.readFd = -1;
            c.idle = true;
            c.changed.notify_all();
            return;
        }
        c.pending.append(buf, static_cast<std::size_t>(n));
        writeCapturedLines(c.pending, false);
    }
}

void flushLogAtExit() {
    flushLog();
}

std::vector<std::string>& chain() {
    thread_local std::vector<std::string> names;
    return names;
}

std::string typeName(const std::exception& e) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    std::string result = (status == 0 && name) ? name : typeid(e).name();
    std::free(name);
    return result;
}

}  // namespace

std::string logTimeStamp() {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char buf[40];
    std::snprintf(buf, sizeof buf, "[%02d:%02d:%02d%s, %02d %s %04d]", hour12, t.tm_min, t.tm_sec,
                  t.tm_hour < 12 ? "AM" : "PM", t.tm_mday, kMonths[t.tm_mon], t.tm_year + 1900);
    return buf;
}

std::string cleanUnicode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 128) out.push_back(c);
    }
    return out;
}

void logPrint(std::string_view text) {
    if (text == "\n" || text == " ") return;
    const std::string clean = cleanUnicode(text);
    emit(logTimeStamp() + "::0::" + clean + "\n", text);
}

void logMessage(int level, std::string_view text) {
    logLine(level, {std::string(text)});
}

bool logLine(int level, const std::vector<std::string>& items, std::string_view separator) {
    if (level > globalLevel.load()) return false;
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) joined += separator;
        joined += trimmed(items[i]);
    }
    const std::string clean = cleanUnicode(joined);
    emit(logTimeStamp() + std::string(separator) + std::to_string(level) + std::string(separator) +
             clean + "\n",
         joined);
    return true;
}

void setLogLevel(int level) {
    if (level < 0) throw SupportError("Value Must Be An Integer Greater Than or Equal to Zero(0)");
    globalLevel.store(level);
}

int getLogLevel() {
    return globalLevel.load();
}

bool openLogFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    LogSink& s = sink();
    std::lock_guard lock(s.mutex);
    if (s.fd >= 0) ::close(s.fd);
    s.fd = fd;
    s.path = path;
    return true;
}

void closeLogFile() {
    LogSink& s = sink();
    std::lock_guard lock(s.mutex);
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    s.path.clear();
}

bool captureStandardStreams() {
    Capture& c = capture();
    LogSink& s = sink();
    {
        std::lock_guard lock(c.mutex);
        if (c.readFd >= 0) return true;
    }
    {
        std::lock_guard lock(s.mutex);
        if (s.fd < 0) return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const int bare = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int oldOut = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (bare < 0 || oldOut < 0 || ::dup2(fds[1], STDOUT_FILENO) < 0 ||
        ::dup2(fds[1], STDERR_FILENO) < 0) {
        if (oldOut >= 0) ::dup2(oldOut, STDOUT_FILENO);
        if (bare >= 0) ::dup2(bare, STDERR_FILENO);
        for (int fd : {fds[0], fds[1], bare, oldOut})
            if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fds[1]);
    ::close(oldOut);
    {
        std::lock_guard lock(s.mutex);
        if (s.bareFd != STDERR_FILENO) ::close(s.bareFd);
        s.bareFd = bare;
    }
    {
        std::lock_guard lock(c.mutex);
        c.readFd = fds[0];
    }
    // Lines reach the log as they are printed, not when a block buffer fills.
    // (A buffer of our own: it also resets the stream's put area, so the very next line break
    // flushes even when the stream was used before.)
    static char lineBuffer[BUFSIZ];
    std::setvbuf(stdout, lineBuffer, _IOLBF, sizeof lineBuffer);
    std::thread(readCapturedOutput).detach();
    std::atexit(flushLogAtExit);
    return true;
}

void flushLog() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    Capture& c = capture();
    std::unique_lock lock(c.mutex);
    if (c.readFd < 0) return;
    c.changed.wait_for(lock, std::chrono::seconds(1), [&c] {
        int unread = 0;
        return c.idle && ::ioctl(c.readFd, FIONREAD, &unread) == 0 && unread == 0;
    });
    if (c.idle) writeCapturedLines(c.pending, true);
}

std::filesystem::path currentLogFile() {
    LogSink& s = sink();
    std::lock_guard lock(s.mutex);
    return s.path;
}

OperationScope::OperationScope(std::string_view name) {
    chain().emplace_back(name);
}

OperationScope::~OperationScope() {
    chain().pop_back();
}

std::vector<std::string> operationChain() {
    return chain();
}

std::string callStack() {
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    char** symbols = ::backtrace_symbols(frames, count);
    std::string out;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i) {
        std::string frame = symbols ? symbols[i] : "?";
        // "module(mangled+0x12) [0xaddr]": demangle the name between "(" and "+".
        const auto open = frame.find('(');
        const auto plus = frame.find('+', open == std::string::npos ? 0 : open);
        const auto close = frame.find(')', open == std::string::npos ? 0 : open);
        if (open != std::string::npos && plus != std::string::npos && close != std::string::npos &&
            open + 1 < plus && plus < close) {
            const std::string mangled = frame.substr(open + 1, plus - open - 1);
            int status = 0;
            char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
            const std::string readable = (status == 0 && name) ? name : mangled;
            std::free(name);
            if (readable.starts_with("hyx::logFailure")) {
                out.clear();  // start below the logging
                continue;
            }
            frame =
                readable + frame.substr(plus, close - plus) + " (" + frame.substr(0, open) + ")";
        }
        out += "  at " + frame + "\n";
    }
    std::free(symbols);
    return out;
}

void logFailure(std::string_view operation, const std::exception& failure) {
    std::string text = logTimeStamp() + "::ERROR::" + std::string(operation) +
                       "::" + typeName(failure) + "::" + failure.what() + "\n" +
                       "*****Begin Stack Trace*****\n";
    const std::vector<std::string>& running = chain();
    if (!running.empty()) {
        text += "  operations:";
        for (const std::string& name : running)
            text += (&name == &running.front() ? " " : " > ") + name;
        text += "\n";
    }
    text += "  in " + std::string(operation) + ": " + failure.what() + "\n" + callStack() +
            "***** End Stack Trace *****\n";
    emit(cleanUnicode(text), text);
}

void debugPrint(const char* file, int line, std::string_view text, int requiredLevel) {
    if (getLogLevel() <= requiredLevel) return;
    const std::string name = std::filesystem::path(file).filename().string();
    logPrint(name + " " + std::to_string(line) + ": " + std::string(text));
}

}  // namespace hyx

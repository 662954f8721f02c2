#include "support/log.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <typeinfo>

namespace hyx {

namespace {

struct LogSink {
    std::mutex mutex;
    int fd = -1;
    std::filesystem::path path;
};

LogSink& sink() {
    static LogSink* s = new LogSink;  // never destroyed: logging works during static teardown
    return *s;
}

std::atomic<int> globalLevel{0};

void writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // logging never stops the program
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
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
        writeAll(STDERR_FILENO, line);
    }
}

std::string trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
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
    LogSink& s = sink();
    std::lock_guard lock(s.mutex);
    if (s.fd < 0) return false;
    std::fflush(stdout);
    std::fflush(stderr);
    return ::dup2(s.fd, STDOUT_FILENO) >= 0 && ::dup2(s.fd, STDERR_FILENO) >= 0;
}

std::filesystem::path currentLogFile() {
    LogSink& s = sink();
    std::lock_guard lock(s.mutex);
    return s.path;
}

void logFailure(std::string_view operation, const std::exception& failure) {
    const std::string text = logTimeStamp() + "::ERROR::" + std::string(operation) +
                             "::" + typeName(failure) + "::" + failure.what() + "\n" +
                             "*****Begin Stack Trace*****\n" + "  in " + std::string(operation) +
                             ": " + failure.what() + "\n" + "***** End Stack Trace *****\n";
    emit(cleanUnicode(text), text);
}

void debugPrint(const char* file, int line, std::string_view text, int requiredLevel) {
    if (getLogLevel() <= requiredLevel) return;
    const std::string name = std::filesystem::path(file).filename().string();
    logPrint(name + " " + std::to_string(line) + ": " + std::string(text));
}

}  // namespace hyx

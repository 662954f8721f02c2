#include "support/write_events.h"

#include <mutex>
#include <utility>

namespace hyx {

namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}
FileWrittenListener& listener() {
    static FileWrittenListener l;
    return l;
}
std::string& currentCommand() {
    static std::string c;
    return c;
}

}  // namespace

void setFileWrittenListener(FileWrittenListener l) {
    std::lock_guard<std::mutex> guard(lock());
    listener() = std::move(l);
}

WriteCommandScope::WriteCommandScope(std::string command) {
    std::lock_guard<std::mutex> guard(lock());
    previous_ = std::exchange(currentCommand(), std::move(command));
}

WriteCommandScope::~WriteCommandScope() {
    std::lock_guard<std::mutex> guard(lock());
    currentCommand() = std::move(previous_);
}

void notifyFileWritten(const std::filesystem::path& path) {
    FileWrittenListener l;
    std::string command;
    {
        std::lock_guard<std::mutex> guard(lock());
        if (!listener()) return;
        l = listener();
        command = currentCommand();
    }
    l(path, command);
}

}  // namespace hyx

#include "support/write_events.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

void notifyFileWritten(const std::filesystem::path& path, std::string_view bytes) {
    FileWrittenListener l;
    std::string command;
    {
        std::lock_guard<std::mutex> guard(lock());
        if (!listener()) return;
        l = listener();
        command = currentCommand();
    }
    l(path, bytes, command);
}

void notifyFileWritten(const std::filesystem::path& path) {
    {
        std::lock_guard<std::mutex> guard(lock());
        if (!listener()) return;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    void* map = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    ::close(fd);
    if (map == MAP_FAILED) return;
    notifyFileWritten(path, std::string_view(static_cast<const char*>(map), size));
    if (map) ::munmap(map, size);
}

}  // namespace hyx

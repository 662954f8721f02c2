// Object-stream files: read whole, written through a temporary file and a rename.
#include "model/object_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace hyx {

namespace fs = std::filesystem;

namespace {

// Larger files are not object streams this program wrote (a test of a million records is
// about 70 MB); refusing them keeps memory bounded.
constexpr std::uintmax_t kMaxFileSize = 1024ull * 1024 * 1024;

std::string quoted(const fs::path& p) {
    return "\"" + p.string() + "\"";
}

std::string systemReason(int err) {
    return std::strerror(err);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace

ValuePtr readObjectStreamFile(const fs::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw ObjectStreamError("Cannot open " + quoted(path) + ": " + systemReason(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw ObjectStreamError("Cannot read " + quoted(path) + ": " + systemReason(errno));
    if (S_ISDIR(st.st_mode))
        throw ObjectStreamError("Cannot read " + quoted(path) + ": it is a folder");
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileSize)
        throw ObjectStreamError("Cannot read " + quoted(path) + ": the file is too large");
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    while (true) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ObjectStreamError("Cannot read " + quoted(path) + ": " + systemReason(errno));
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
        if (data.size() > kMaxFileSize)
            throw ObjectStreamError("Cannot read " + quoted(path) + ": the file is too large");
    }
    try {
        return readObjectStream(data);
    } catch (const ObjectStreamError& e) {
        throw ObjectStreamError("Cannot read " + quoted(path) + ": " + e.what());
    }
}

void writeObjectStreamFile(const fs::path& path, const ValuePtr& value, LineEnd lineEnd) {
    std::string data = writeObjectStream(value, lineEnd);

    // Replace the file a symbolic link points to, not the link.
    fs::path target = path;
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        fs::path resolved = fs::weakly_canonical(path, ec);
        if (!ec) target = resolved;
    }
    fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");

    auto fail = [&](const std::string& reason) {
        throw ObjectStreamError("Cannot write " + quoted(path) + ": " + reason);
    };

    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    fs::path tmp;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.%08x.tmp", static_cast<long>(::getpid()),
                      counter++, static_cast<unsigned>(rd()));
        tmp = dir / ("." + target.filename().string() + suffix);
        raw = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST) fail(systemReason(errno));
    }
    if (raw < 0) fail("no temporary file could be created");
    Fd fd(raw);

    auto failRemoving = [&](const std::string& reason) {
        ::unlink(tmp.c_str());
        fail(reason);
    };

    // Keep the permissions of a file being replaced.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        (void)::fchmod(fd.get(), st.st_mode & 07777);

    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd.get(), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            failRemoving(systemReason(errno));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) failRemoving(systemReason(errno));
    if (::close(fd.release()) != 0) failRemoving(systemReason(errno));
    if (::rename(tmp.c_str(), target.c_str()) != 0) failRemoving(systemReason(errno));

    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0) (void)::fsync(dirFd.get());
}

}  // namespace hyx

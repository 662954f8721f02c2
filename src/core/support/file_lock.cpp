#include "support/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hyx {

namespace {

std::string lockedText(const std::filesystem::path& path) {
    return path.filename().string() +
           " is being changed by another download right now.\nNothing was downloaded; try "
           "again when that download has finished.";
}

}  // namespace

DocumentLock::DocumentLock(const std::filesystem::path& path) : path_(path) {
    // The file is replaced by renaming when written back: the lock only counts when it is
    // still on the file the path names once we hold it.
    for (int tries = 0; tries < 5; ++tries) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        bool made = false;
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            made = fd >= 0;
            if (fd < 0 && errno == EEXIST) continue;
        }
        if (fd < 0)
            throw SupportError("Cannot open " + path.string() + ": " + std::strerror(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK) throw FileLockedError(lockedText(path));
            throw SupportError("Cannot lock " + path.string() + ": " + std::strerror(err));
        }
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            fd_ = fd;
            created_ = made;
            return;
        }
        ::close(fd);
    }
    throw FileLockedError(lockedText(path));
}

DocumentLock::~DocumentLock() {
    release();
}

void DocumentLock::release() {
    if (fd_ < 0) return;
    if (created_) {
        struct stat held {
        }, named{};
        // Still the empty file this lock made: nothing was written, so nothing stays behind.
        if (::fstat(fd_, &held) == 0 && held.st_size == 0 && ::stat(path_.c_str(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            ::unlink(path_.c_str());
    }
    ::close(fd_);
    fd_ = -1;
}

}  // namespace hyx

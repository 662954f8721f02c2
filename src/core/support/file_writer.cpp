#include "support/file_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "support/fd_io.h"
#include "support/write_events.h"

namespace hyx {

namespace fs = std::filesystem;

namespace {

std::string reasonFor(FileWriteError::Problem problem, int code) {
    if (problem == FileWriteError::Problem::System) return std::strerror(code);
    return std::string(FileWriteError::reasonText(problem));
}

bool readOnly(const fs::path& path, const struct stat& st) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

// Cuts a file name to at most max bytes without splitting a UTF-8 character.
std::string cutName(const std::string& name, std::size_t max) {
    if (name.size() <= max) return name;
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return name.substr(0, n);
}

// Creates a new, uniquely named temporary file in dir whose name fits the file system's
// limit; the descriptor, with the name in tmp.
int createTemporary(const fs::path& dir, const std::string& base, unsigned mode, fs::path& tmp,
                    int& err) {
    long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = NAME_MAX;
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.%08x.tmp", static_cast<long>(::getpid()),
                      counter++, static_cast<unsigned>(rd()));
        const std::size_t used = 1 + std::strlen(suffix);
        const std::size_t limit = static_cast<std::size_t>(nameMax);
        const std::size_t room = limit > used ? limit - used : 0;
        tmp = dir / ("." + cutName(base, room) + suffix);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              static_cast<mode_t>(mode));
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            err = errno;
            return -1;
        }
    }
    err = EEXIST;
    return -1;
}

// The process id in the name of a temporary file that createTemporary made for base
// (".BASE.PID.N.HEX.tmp", BASE perhaps cut to the name limit), or 0 for any other name.
long temporaryOwner(const std::string& name, const std::string& base, std::size_t nameMax) {
    if (name.size() < 6 || name[0] != '.' || !name.ends_with(".tmp")) return 0;
    std::string_view rest(name);
    rest.remove_prefix(1);
    rest.remove_suffix(4);
    std::string_view parts[3];
    for (int i = 2; i >= 0; --i) {
        const auto dot = rest.rfind('.');
        if (dot == std::string_view::npos) return 0;
        parts[i] = rest.substr(dot + 1);
        rest = rest.substr(0, dot);
    }
    // The name must be this target's: the whole base, or a cut base at the name limit.
    if (rest != base && !(name.size() + 4 >= nameMax && base.starts_with(rest) && !rest.empty()))
        return 0;
    for (const auto& part : parts)
        if (part.empty() || part.find_first_not_of("0123456789abcdef") != std::string_view::npos)
            return 0;
    if (parts[0].find_first_not_of("0123456789") != std::string_view::npos) return 0;
    if (parts[0].size() > 9) return 0;
    return std::strtol(std::string(parts[0]).c_str(), nullptr, 10);
}

// Removes the temporary files that earlier writes of this target left behind when they were
// interrupted: those of processes that no longer run. Failures are ignored.
void removeStaleTemporaries(const fs::path& dir, const std::string& base) {
    long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = NAME_MAX;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long pid = temporaryOwner(name, base, static_cast<std::size_t>(nameMax));
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            (void)::unlink(it->path().c_str());
    }
}

// Replaces (or creates) the regular file target through a temporary file and a rename.
void replaceRegular(const fs::path& shown, const fs::path& target, const struct stat* existing,
                    const ContentWriter& writeContent, unsigned newMode) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    removeStaleTemporaries(dir, target.filename().string());
    fs::path tmp;
    int err = 0;
    UniqueFd fd(createTemporary(dir, target.filename().string(), newMode, tmp, err));
    if (fd.get() < 0) throw FileWriteError(shown, FileWriteError::Problem::System, err);
    if (existing) {
        (void)::fchmod(fd.get(), existing->st_mode & 07777);
        // Keeping the owner is a courtesy of root's writes; the file is written either way.
        if (::geteuid() == 0 && ::fchown(fd.get(), existing->st_uid, existing->st_gid) != 0) {
        }
    }
    try {
        err = writeContent(fd.get());
    } catch (...) {
        // Content that could not be made leaves nothing behind.
        ::close(fd.release());
        ::unlink(tmp.c_str());
        throw;
    }
    if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
    if (::close(fd.release()) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        throw FileWriteError(shown, FileWriteError::Problem::System, err);
    }
    UniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0) (void)::fsync(dirFd.get());
}

// Writes into a FIFO or character device as it stands.
void writeStraight(const fs::path& path, const ContentWriter& writeContent) {
    // Without O_NONBLOCK, opening a FIFO that nobody reads would wait for ever.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENXIO) throw FileWriteError(path, FileWriteError::Problem::NoReader);
        throw FileWriteError(path, FileWriteError::Problem::System, errno);
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) (void)::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    int err = 0;
    try {
        err = writeContent(fd.get());
    } catch (...) {
        ::close(fd.release());
        throw;
    }
    if (::close(fd.release()) != 0 && err == 0 && errno != EINTR) err = errno;  // EINTR: closed
    if (err != 0) throw FileWriteError(path, FileWriteError::Problem::System, err);
}

}  // namespace

FileWriteError::FileWriteError(const fs::path& path, Problem problem, int code)
    : SupportError("Cannot write " + path.string() + ": " + reasonFor(problem, code)),
      problem_(problem),
      code_(code) {}

std::string_view FileWriteError::reasonText(Problem problem) {
    switch (problem) {
        case Problem::ReadOnly:
            return "the file is read-only";
        case Problem::Folder:
            return "it is a folder";
        case Problem::NotAFile:
            return "it is a device or socket, not a file";
        case Problem::DanglingLink:
            return "it is a link to a file that does not exist";
        case Problem::NoReader:
            return "it is a pipe that no program is reading";
        case Problem::System:
            break;
    }
    return {};
}

void writeFileAtomically(const fs::path& path, std::string_view bytes,
                         const WriteOptions& options) {
    writeFileAtomically(
        path, [bytes](int fd) { return writeFully(fd, bytes); }, options);
}

void writeFileAtomically(const fs::path& path, const ContentWriter& writeContent,
                         const WriteOptions& options) {
    using Problem = FileWriteError::Problem;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) throw FileWriteError(path, Problem::System, errno);
        replaceRegular(path, path, nullptr, writeContent, options.newFileMode);
        notifyFileWritten(path);
        return;
    }
    fs::path target = path;
    if (S_ISLNK(st.st_mode)) {
        if (::stat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) throw FileWriteError(path, Problem::DanglingLink);
            throw FileWriteError(path, Problem::System, errno);
        }
        if (S_ISREG(st.st_mode)) {
            // The file the link points to is replaced; the link stays.
            char* real = ::realpath(path.c_str(), nullptr);
            if (!real) throw FileWriteError(path, Problem::System, errno);
            target = real;
            std::free(real);
        }
    }
    if (S_ISREG(st.st_mode)) {
        if (!options.replaceReadOnly && readOnly(target, st))
            throw FileWriteError(path, Problem::ReadOnly);
        replaceRegular(path, target, &st, writeContent, options.newFileMode);
        notifyFileWritten(path);
    } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
        writeStraight(path, writeContent);
    } else if (S_ISDIR(st.st_mode)) {
        throw FileWriteError(path, Problem::Folder);
    } else {
        throw FileWriteError(path, Problem::NotAFile);
    }
}

void writeFileAtomically(const fs::path& path, const std::function<void(const ByteSink&)>& produce,
                         const WriteOptions& options) {
    const ContentWriter pieces = [&produce](int fd) {
        // The first failure's errno; the pieces after it are dropped.
        int err = 0;
        produce([&](std::string_view piece) {
            if (err == 0) err = writeFully(fd, piece);
        });
        return err;
    };
    writeFileAtomically(path, pieces, options);
}

bool isReadOnlyFile(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return readOnly(path, st);
}

}  // namespace hyx

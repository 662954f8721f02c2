// Object-stream files: read whole, written with the safe file writer.
#include "model/object_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/fd_io.h"
#include "support/file_writer.h"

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

}  // namespace

ValuePtr readObjectStreamFile(const fs::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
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

void writeObjectStreamFile(const fs::path& path, const ValuePtr& value, LineEnd lineEnd,
                           const WriteOptions& options) {
    try {
        writeFileAtomically(
            path, [&](const ByteSink& sink) { writeObjectStream(value, lineEnd, sink); }, options);
    } catch (const FileWriteError& e) {
        throw ObjectStreamError(e.what());
    }
}

}  // namespace hyx

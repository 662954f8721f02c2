// Object-stream files: read whole, written with the safe file writer.
#include "model/object_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The whole content of a file, read straight into a buffer of its size (not zeroed first).
FileBytes readWholeFile(const fs::path& path) {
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
    // One byte more than the size: a file that grows while it is read is read on in pieces.
    std::size_t capacity = static_cast<std::size_t>(st.st_size) + 1;
    FileBytes out;
    out.data.reset(new char[capacity]);
    while (true) {
        if (out.size == capacity) {
            if (capacity > kMaxFileSize)
                throw ObjectStreamError("Cannot read " + quoted(path) + ": the file is too large");
            // Never more than one byte beyond the largest size read.
            const std::size_t larger = std::min<std::size_t>(
                std::max<std::size_t>(2 * capacity, 1 << 16), kMaxFileSize + 1);
            std::unique_ptr<char[]> grown(new char[larger]);
            std::memcpy(grown.get(), out.data.get(), out.size);
            out.data = std::move(grown);
            capacity = larger;
        }
        ssize_t n = ::read(fd.get(), out.data.get() + out.size, capacity - out.size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ObjectStreamError("Cannot read " + quoted(path) + ": " + systemReason(errno));
        }
        if (n == 0) break;
        out.size += static_cast<std::size_t>(n);
    }
    if (out.size > kMaxFileSize)
        throw ObjectStreamError("Cannot read " + quoted(path) + ": the file is too large");
    return out;
}

}  // namespace

ValuePtr readObjectStreamFile(const fs::path& path) {
    const FileBytes data = readWholeFile(path);
    try {
        return readObjectStream(data.view());
    } catch (const ObjectStreamError& e) {
        throw ObjectStreamError("Cannot read " + quoted(path) + ": " + e.what());
    }
}

TestFileRecords readTestFileRecordsApart(const fs::path& path) {
    TestFileRecords out;
    out.bytes = readWholeFile(path);
    try {
        out.document = readObjectStreamRecordsApart(out.bytes.view(), out.records);
    } catch (const ObjectStreamError& e) {
        throw ObjectStreamError("Cannot read " + quoted(path) + ": " + e.what());
    }
    return out;
}

void writeObjectStreamFile(const fs::path& path, const ValuePtr& value, LineEnd lineEnd,
                           const WriteOptions& options, const GeneratedList& generated) {
    try {
        writeFileAtomically(
            path, [&](const ByteSink& sink) { writeObjectStream(value, lineEnd, sink, generated); },
            options);
    } catch (const FileWriteError& e) {
        throw ObjectStreamError(e.what());
    }
}

}  // namespace hyx

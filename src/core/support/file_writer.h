// Writing a whole file safely: a regular file is replaced only by complete content, and
// nothing that is not a regular file (a folder, a device, a dangling link) is ever replaced.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "support/support_error.h"

namespace hyx {

// Why a file could not be written. The message reads "Cannot write PATH: REASON", REASON
// being one of the texts below or the system's own description of `code`.
class FileWriteError : public SupportError {
public:
    enum class Problem { System, ReadOnly, Folder, NotAFile, DanglingLink, NoReader };
    FileWriteError(const std::filesystem::path& path, Problem problem, int code = 0);
    Problem problem() const { return problem_; }
    int code() const { return code_; }  // errno for Problem::System, else 0

    // The REASON part of the message for a problem other than Problem::System.
    static std::string_view reasonText(Problem problem);

private:
    Problem problem_;
    int code_;
};

struct WriteOptions {
    // Permissions of a new file, before the umask; a replaced file keeps its own.
    unsigned newFileMode = 0666;
    // Replace a regular file that has no write permission (only once the user agreed).
    bool replaceReadOnly = false;
};

// Writes bytes to path:
// - a regular file, new or existing, or the regular file a symbolic link points to: through a
//   temporary file beside it (its name kept within the file system's name limit) that is
//   renamed over it, so the file only ever holds old or complete new content; an existing
//   file keeps its permissions (and, for root, its owner). Temporary files of this target
//   left by writes that were interrupted (their process has ended) are removed first. A
//   read-only file is refused unless options.replaceReadOnly is set;
// - a FIFO or character device (a pipe, a terminal, /dev/null), directly or through a link:
//   written straight into; a FIFO that no program reads is refused rather than waited on;
// - anything else (a folder, a block device, a socket, a link to nothing) is refused.
// Throws FileWriteError; nothing at path changes then.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         const WriteOptions& options = {});
// The same for content too large to hold in memory: writeContent writes it into the open
// descriptor it is given and returns 0, or an errno value when writing failed.
using ContentWriter = std::function<int(int fd)>;
void writeFileAtomically(const std::filesystem::path& path, const ContentWriter& writeContent,
                         const WriteOptions& options = {});

// The same for content made piece by piece, so a large file is never held whole in memory:
// produce hands every piece to the sink it gets, in order. When produce throws, nothing at
// path changes and its exception is passed on.
using ByteSink = std::function<void(std::string_view)>;
void writeFileAtomically(const std::filesystem::path& path,
                         const std::function<void(const ByteSink&)>& produce,
                         const WriteOptions& options = {});

// True for an existing regular file (followed through links) that the user may not write:
// no write permission bit set, or writing refused by the system.
bool isReadOnlyFile(const std::filesystem::path& path);

}  // namespace hyx

// Files the program writes, for the audit trail. Every file written whole
// (writeFileAtomically) is reported to the one installed listener, with the name of the command
// that is running (WriteCommandScope), or an empty name outside any command; the listener
// decides what to record. Thread-safe: a command's worker jobs report under its name too.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace hyx {

// Called on the writing thread after the file was written; bytes are its whole content.
using FileWrittenListener = std::function<void(const std::filesystem::path& path,
                                               std::string_view bytes, const std::string& command)>;
// Installs the listener (an empty one removes it).
void setFileWrittenListener(FileWrittenListener listener);

// While it lives, files written are reported under `command` ("save", "export", ...); an
// inner scope's name wins until it ends.
class WriteCommandScope {
public:
    explicit WriteCommandScope(std::string command);
    ~WriteCommandScope();
    WriteCommandScope(const WriteCommandScope&) = delete;
    WriteCommandScope& operator=(const WriteCommandScope&) = delete;

private:
    std::string previous_;
};

// Reports a written file to the listener, if one is installed.
void notifyFileWritten(const std::filesystem::path& path, std::string_view bytes);
// The same for a file written piece by piece: its content is read back (mapped, not copied)
// only when a listener is installed.
void notifyFileWritten(const std::filesystem::path& path);

}  // namespace hyx

// Files the program writes, for the audit trail. Every file written whole
// (writeFileAtomically) is reported, once it is complete on disk, to the one installed listener, with the name of the command
// that is running (WriteCommandScope), or an empty name outside any command; the listener
// decides what to record. Thread-safe: a command's worker jobs report under its name too.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace hyx {

// Called on the writing thread after the file was written and closed; a listener that needs
// the content reads it from `path` (files may be far larger than memory should hold).
using FileWrittenListener =
    std::function<void(const std::filesystem::path& path, const std::string& command)>;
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
void notifyFileWritten(const std::filesystem::path& path);

}  // namespace hyx

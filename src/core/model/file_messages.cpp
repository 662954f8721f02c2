#include "model/file_messages.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string_view>

#include "model/document_kind.h"
#include "model/object_stream.h"
#include "model/records.h"
#include "model/value.h"
#include "support/file_writer.h"

namespace hyx {

namespace {

struct SystemSentence {
    int code;
    const char* reading;
    const char* writing;
};

const SystemSentence kSystemSentences[] = {
    {ENOENT, "The file does not exist; it may have been moved, renamed or deleted.",
     "The folder does not exist."},
    {EACCES, "You do not have permission to read this file.",
     "You do not have permission to write there."},
    {EPERM, "You do not have permission to read this file.",
     "You do not have permission to write there."},
    {EISDIR, "It is a folder, not a file.", "A folder has that name."},
    {ENOTDIR, "A part of its path is not a folder.", "A part of the path is not a folder."},
    {ENAMETOOLONG, "Its name is too long.", "The file name is too long."},
    {ELOOP, "Its path goes round in a circle of links.",
     "The path goes round in a circle of links."},
    {EIO, "The disk could not be read.", "The disk reported an error while writing."},
    {ENOSPC, "The disk is full.", "The disk is full."},
    {EDQUOT, "Your disk quota is used up.", "Your disk quota is used up."},
    {EROFS, "The disk is read-only.", "The disk is read-only."},
    {ENOMEM, "There is not enough memory to open the file.",
     "There is not enough memory to save the file."},
};

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The system's description at the end of a file failure ("Cannot open "x": No such file or
// directory"), as a sentence; nullptr when it is none of the known ones.
const char* systemSentence(std::string_view message, bool writing) {
    for (const auto& s : kSystemSentences) {
        const std::string described = ": " + std::string(std::strerror(s.code));
        if (message.ends_with(described)) return writing ? s.writing : s.reading;
    }
    return nullptr;
}

// The reader's reason for a stream it cannot read, in the words of a user.
std::string streamSentence(std::string_view reason) {
    if (contains(reason, "the file is empty")) return "it is empty";
    for (const char* cut :
         {"no end mark", "file ends inside", "unterminated text", "truncated", "lone backslash"}) {
        if (contains(reason, cut)) return "it ends before its last value";
    }
    // Whatever goes wrong on the first line: the file never was one of ours.
    if (reason.ends_with(" at line 1")) return "it is a different kind of file";
    return "its content is damaged";
}

std::string fileName(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

}  // namespace

std::string openFailureReason(const std::string& path, const std::exception& failure) {
    const std::string kind = isIsothermPath(path) ? "an isotherm file" : "a test file";
    const std::string_view message = failure.what();
    if (dynamic_cast<const std::bad_alloc*>(&failure))
        return "There is not enough memory to open the file.";
    if (dynamic_cast<const ProcessingError*>(&failure)) {
        // The reader's own words name a key of the file; the run log keeps them.
        if (contains(message, "entry is missing"))
            return "The file is not a complete " + kind.substr(kind.find(' ') + 1) +
                   ": part of its test description is missing.";
        return std::string(message);
    }
    if (dynamic_cast<const ValueError*>(&failure))
        return "The file is not " + kind + ": it holds other data.";
    if (!dynamic_cast<const ObjectStreamError*>(&failure)) return std::string(message);

    if (auto at = message.find("invalid object stream: "); at != std::string_view::npos)
        return "The file is not " + kind + ": " + streamSentence(message.substr(at)) + ".";
    if (contains(message, "does not hold a test document"))
        return "The file is not " + kind + ": it holds other data.";
    if (message.ends_with(": the file is too large"))
        return "The file is too large to be " + kind + ".";
    if (message.ends_with(": it is a folder")) return "It is a folder, not a file.";
    if (const char* s = systemSentence(message, false)) return s;
    return std::string(message);
}

std::string saveFailureReason(const std::exception& failure) {
    using Problem = FileWriteError::Problem;
    const std::string_view message = failure.what();
    if (dynamic_cast<const std::bad_alloc*>(&failure))
        return "There is not enough memory to save the file.";
    const struct {
        Problem problem;
        const char* sentence;
    } problems[] = {
        {Problem::ReadOnly, "The file is read-only."},
        {Problem::Folder, "A folder has that name."},
        {Problem::NotAFile, "That name belongs to a device, not a file."},
        {Problem::DanglingLink, "It is a link to a file that does not exist."},
        {Problem::NoReader, "It is a pipe that no program is reading."},
    };
    for (const auto& p : problems) {
        if (message.ends_with(": " + std::string(FileWriteError::reasonText(p.problem))))
            return p.sentence;
    }
    if (const char* s = systemSentence(message, true)) return s;
    return std::string(message);
}

std::string openFailureText(const std::string& path, const std::exception& failure) {
    return "Could not open " + fileName(path) + ".\n" + openFailureReason(path, failure);
}

std::string saveFailureText(const std::string& path, const std::exception& failure) {
    return "Could not save " + fileName(path) + ".\n" + saveFailureReason(failure);
}

}  // namespace hyx

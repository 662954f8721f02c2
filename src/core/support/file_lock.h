// An exclusive hold on a document file for the whole of a read-change-write cycle (a
// download appending to it), so that a second program doing the same to the file is refused
// instead of silently losing one of the two results.
#pragma once

#include <filesystem>

#include "support/support_error.h"

namespace hyx {

class FileLockedError : public SupportError {
public:
    using SupportError::SupportError;
};

class DocumentLock {
public:
    // Locks path without waiting. A file that does not exist yet is created empty to hold
    // the lock (and removed again by release() while still empty). Throws FileLockedError
    // when another program holds it, SupportError when it cannot be opened.
    explicit DocumentLock(const std::filesystem::path& path);
    ~DocumentLock();
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

    // True when the file was created empty by this lock (it held no document before).
    bool created() const { return created_; }
    void release();

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool created_ = false;
};

}  // namespace hyx

// The open-document table: every open test or isotherm document under its key (the full path
// it was read from or last saved to), the current one, and the one downloads go into.
// Pure bookkeeping and file work; asking the user and refreshing the views is the
// controller's job. All on the user-interface thread.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/value.h"
#include "support/error.h"
#include "support/file_writer.h"

namespace hyx::app {

class DocumentManager {
public:
    // Documents by key, iterated in sorted (character-code) order.
    const std::map<std::string, ValuePtr>& openFiles() const { return openFiles_; }
    // The document under key, or nullptr.
    ValuePtr document(const std::string& key) const;
    bool isOpen(const std::string& key) const { return openFiles_.count(key) != 0; }
    // Files a document under key (replacing one of the same key) without changing the
    // current one; remove takes it out again (the current key is left as it is).
    void put(const std::string& key, ValuePtr doc);
    void remove(const std::string& key);

    // Absent before anything was opened, empty text after the last document was closed.
    const std::optional<std::string>& currentOpen() const { return currentOpen_; }
    // Puts back a current key remembered earlier (used to undo a failed open).
    void restoreCurrent(const std::optional<std::string>& key) { currentOpen_ = key; }
    // The document downloads go into; absent without a connected instrument.
    const std::optional<std::string>& currentConnected() const { return currentConnected_; }
    void setConnected(const std::optional<std::string>& key) { currentConnected_ = key; }

    // Where downloads are written and read back; saving there never re-files the document.
    // Empty: the default backup file.
    const std::filesystem::path& backupFile() const { return backupFile_; }
    void setBackupFile(const std::filesystem::path& path) { backupFile_ = path; }

    bool hasCurrent() const;
    ValuePtr current() const;  // nullptr without a current document
    std::vector<std::string> sortedKeys() const;

    // The current document's display name: its "name", else the key's file name up to its
    // first ".". Absent without a current document.
    std::optional<std::string> getOpenName() const;
    std::optional<std::string> getOpenFullName() const;

    // Reads a file and files it (under override when given) as the current document,
    // replacing a document of the same key. Throws the reader's error; nothing changes then.
    // Returns true when the document lacks "firmware" or "software" and is not an isotherm
    // (the caller shows the pre-beta notice).
    bool open(const std::string& fname, const std::optional<std::string>& override = {});

    // Writes the current document to fname (dirty written as it was, then cleared). When
    // fname differs from the current key and is not the backup path, the document is
    // re-filed under fname (carrying currentConnected along) and true is returned.
    // A write failure throws before anything changes; a read-only file is replaced only
    // with options.replaceReadOnly.
    bool save(const std::string& fname, const WriteOptions& options = {});

    // Writes one open document to its own key and clears its dirty flag; the key stays.
    void writeDocument(const std::string& key, const WriteOptions& options = {});

    void closeCurrent();
    void closeOthers(const std::string& key);  // throws DocumentError when key is not open
    void closeAll();

    // Steps the current key back (-1) or forward (+1) in sorted order, wrapping around.
    // False when nothing is open.
    bool step(int direction);
    // Makes an open key current; false when it is not open.
    bool select(const std::string& key);

    // Documents with unsaved changes, the current one first, then in sorted order.
    std::vector<std::string> dirtyKeys() const;

    // The current document has at least one record / at least one stage.
    bool hasViewableData() const;
    bool hasStages() const;

private:
    std::map<std::string, ValuePtr> openFiles_;
    std::optional<std::string> currentOpen_;
    std::optional<std::string> currentConnected_;
    std::filesystem::path backupFile_;
};

class DocumentError : public HyxError {
public:
    using HyxError::HyxError;
};

}  // namespace hyx::app

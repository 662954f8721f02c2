// The record download into a test document, as a headless job: continuation from the last
// stored record, the stored instrument values, the backup copy and the conflict check.
// The document is changed only when everything was received; a failure leaves it as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "comm/serial_comm_hyx.h"
#include "model/value.h"

namespace hyx {

inline constexpr const char* kConflictTitle = "Conflicting Data";
extern const char* const kConflictMessage;

// Record id after the document's last record, or absent when it holds none.
std::optional<long> nextRecordId(const Value& doc);
// True when the document holds records that the instrument's do not continue: its first
// record differs, or it no longer holds the document's last record.
bool deviceHasOtherData(SerialCommHYX& comm, const Value& doc);

struct DownloadResult {
    long added = 0;  // records appended
    // Stages that could not be read (the records and the other stages are kept), e.g.
    // "stage 2 of 3"; empty when every stage was read.
    std::vector<std::string> unreadableStages;
    // Values that go with the records but could not be read ("the test description", "the
    // firmware version", ...); the document keeps what it held for them.
    std::vector<std::string> unreadValues;
    // What could not be read, for a warning ("The records were kept, but the instrument did
    // not give the test description (see the log)"; "Stages not read from the instrument:
    // stage 2 of 3 (see the log)"), or empty.
    std::string note() const;
};

// Downloads the new records and, when there are any, appends them and stores the test
// description, stages, version, serial number and calibration answers into the document,
// marking it changed. Values the instrument cannot give are listed in the result and left as
// they were. With no new records the document is untouched. Throws CommError when the
// records themselves cannot be received.
DownloadResult downloadInto(SerialCommHYX& comm, const ValuePtr& doc,
                            const DumpOptions& dumpOptions = {});

// "backup.hyx" in the private per-user temporary folder (created 0700 when missing).
std::filesystem::path backupPath();
// Writes the document there (CR LF object stream) and clears its `dirty`.
void writeBackup(const ValuePtr& doc, const std::filesystem::path& path = backupPath());

}  // namespace hyx

// The rows of the lab catalog: filed test and isotherm files, standard checks and audit events.
// Times are local wall-clock texts "YYYY-MM-DDTHH:MM:SS" (the time base of the files).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hyx {

enum class EntryKind { Test, Isotherm };
std::string_view entryKindText(EntryKind kind);  // "test", "isotherm"

// One filed file, under its absolute path.
struct CatalogEntry {
    std::string path;
    EntryKind kind = EntryKind::Test;
    std::string sha256;
    std::optional<std::string> sample, serial, firmware;
    std::optional<std::string> method;  // "DVS", "DDI", "DVS+DDI"; none without records
    std::int64_t records = 0;           // records (isotherm: rows)
    std::optional<std::int64_t> stages;
    std::optional<std::string> first, last;  // first and last record's time stamp
    std::string filed, updated;              // when the entry was made and last changed
};

// A filter of entries; every field given must match.
struct EntryFilter {
    std::optional<std::string> sample;  // case-insensitive substring of the sample name
    std::optional<std::string> serial;  // exactly
    std::optional<EntryKind> kind;
    std::optional<std::string> since, until;  // YYYY-MM-DD, inclusive, on the first record's date
};

struct StandardCheckRow {
    std::string time;
    std::optional<std::string> serial;
    std::string test;  // the checked test file
    double offset = 0, rms = 0;
    std::optional<std::string> report;
    std::string user;
};

// One audit event as stored; hash chains it to the one before.
struct AuditEvent {
    std::int64_t seq = 0;
    std::string time, user, host, action;
    std::optional<std::string> path, sha256, detail;
    std::string hash;
};

// Who acts: the login name and the host name.
struct Actor {
    std::string user, host;
};
// The login name (from the password database, else $USER) and the host name of this process.
Actor currentActor();

}  // namespace hyx

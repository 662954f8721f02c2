// The lab catalog: the filed test and isotherm files, the standard checks and the hash-chained
// audit trail, on an SQLite file or a PostgreSQL server (the same schema and behaviour on
// both). Every change is one transaction together with its audit event, taken under the
// catalog's writer lock, so several processes and workstations can write at once without
// losing, duplicating or forking anything. A Catalog is used by one thread at a time.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/audit_chain.h"
#include "catalog/catalog_records.h"
#include "catalog/sql_connection.h"

namespace hyx {

// The schema this program writes; older catalogs are migrated when opened.
inline constexpr int kCatalogSchemaVersion = 1;

enum class FileOutcome { Added, Updated, Unchanged };

// Actions of the audit trail.
namespace audit {
inline constexpr const char* file = "file";      // an entry added, updated or pruned
inline constexpr const char* write = "write";    // the program wrote a file
inline constexpr const char* check = "check";    // a standard check filed
inline constexpr const char* offset = "offset";  // a moisture offset stored into a test
}  // namespace audit

class Catalog {
public:
    using Clock = std::function<std::string()>;  // "now" as "YYYY-MM-DDTHH:MM:SS"

    // Opens a location (a ".sqlite" path, created when missing, or a PostgreSQL URI) and
    // migrates its schema. Throws CatalogOpenError "Cannot open the catalog LOCATION: REASON".
    static std::unique_ptr<Catalog> open(const std::string& location);
    // Over an open connection; migrates the schema (throws CatalogError).
    Catalog(std::unique_ptr<SqlConnection> connection, Actor actor, Clock clock = {});

    int schemaVersion();
    SqlConnection& connection() { return *db_; }

    // Files a file: added when its path is new, updated when its content changed, else left
    // alone; added and updated are audit events. Throws CatalogError for an unreadable file
    // (its reason) or a failing database.
    FileOutcome fileFile(const std::filesystem::path& path);
    FileOutcome fileEntry(const CatalogEntry& entry);

    std::optional<CatalogEntry> entry(const std::string& path);
    // Ordered by first-record time (entries without records last), then path.
    std::vector<CatalogEntry> entries(const EntryFilter& filter = {});
    // Removes an entry (an audit event "pruned"); false when there was none.
    bool removeEntry(const std::string& path);
    // Removes every entry whose file no longer exists; the removed paths.
    std::vector<std::string> pruneMissing();

    // Files a standard check (time and user set here) and its audit event.
    void addCheck(StandardCheckRow check);
    // Oldest first; of one instrument when a serial is given.
    std::vector<StandardCheckRow> checks(const std::optional<std::string>& serial = {});
    // The serials that have standard checks, sorted.
    std::vector<std::string> checkSerials();

    // Appends one audit event (seq, time, user, host and hash set here).
    void appendEvent(const std::string& action, const std::optional<std::string>& path,
                     const std::optional<std::string>& sha256,
                     const std::optional<std::string>& detail);
    // Oldest first; from a date (YYYY-MM-DD) on when given.
    std::vector<AuditEvent> events(const std::optional<std::string>& since = {});
    // Recomputes the whole chain; count receives the number of events.
    std::optional<ChainBreak> verify(std::size_t* count = nullptr);

private:
    void migrate();
    void appendEventLocked(const std::string& action, const std::optional<std::string>& path,
                           const std::optional<std::string>& sha256,
                           const std::optional<std::string>& detail);
    std::unique_ptr<SqlConnection> db_;
    Actor actor_;
    Clock clock_;
};

// The counts of a filing run over files and folders.
struct AddSummary {
    int added = 0, updated = 0, unchanged = 0, unreadable = 0;
    std::vector<std::pair<std::string, std::string>> problems;  // path, reason
};

// Files each named ".hyx" or ".isotherm" file and every such file under each named folder
// (recursively; links inside folders are not followed). A named file of another kind or an
// unreadable file counts as unreadable with its reason. Database failures throw.
AddSummary addToCatalog(Catalog& catalog, const std::vector<std::filesystem::path>& paths);

// A date "YYYY-MM-DD" with a real month and day.
bool isCatalogDate(const std::string& text);

}  // namespace hyx

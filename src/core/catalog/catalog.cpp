/*
 * Keeps filed files, standard checks and audit events in one SQL database, SQLite or PostgreSQL.
 * Catalog::open turns a location into a connection, and the constructor brings the schema up to
 * date before the object can be used. Methods that change data do their reads and writes inside
 * writeTransaction and add their audit event there through appendEventLocked, which chains it to
 * the last stored hash. Plain lookups run outside that transaction and turn rows back into records
 * through cell and integer. addToCatalog sits on top: it walks files and folders and counts what
 * fileEntry did with each.
 */
#include "catalog/catalog.h"

#include <pwd.h>
#include <unistd.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "catalog/catalog_error.h"
#include "catalog/catalog_location.h"
#include "catalog/file_description.h"
#include "support/data_dirs.h"

namespace hyx {

namespace fs = std::filesystem;

// These texts are stored in the kind column and compared again by entries and entryFromRow, so
// changing one would stop rows already filed from matching.
std::string_view entryKindText(EntryKind kind) {
    return kind == EntryKind::Test ? "test" : "isotherm";
}

// The user comes from the password database for the effective user id, then from USER. A field
// stays empty when its lookup finds nothing.
Actor currentActor() {
    Actor a;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) a.user = pw->pw_name;
    if (a.user.empty())
        if (const char* u = std::getenv("USER")) a.user = u;
    // The buffer starts zeroed and gethostname is told one byte less, so the text ends in a zero
    // even when a long name is cut.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) a.host = host;
    return a;
}

namespace {

// The tables, the same on both databases. Times are local wall-clock texts, which sort in
// time order.
const char* const kTablesV1[] = {
    "CREATE TABLE entries (path TEXT PRIMARY KEY, kind TEXT NOT NULL, sha256 TEXT NOT NULL,"
    " sample TEXT, serial TEXT, firmware TEXT, method TEXT, records BIGINT NOT NULL,"
    " stages BIGINT, first_time TEXT, last_time TEXT, filed TEXT NOT NULL,"
    " updated TEXT NOT NULL)",
    "CREATE INDEX entries_by_serial ON entries (serial)",
    "CREATE INDEX entries_by_first ON entries (first_time)",
    "CREATE TABLE checks (id BIGINT PRIMARY KEY, time TEXT NOT NULL, serial TEXT,"
    " test TEXT NOT NULL, offset_pct DOUBLE PRECISION NOT NULL,"
    " rms DOUBLE PRECISION NOT NULL, report TEXT, login TEXT NOT NULL)",
    "CREATE INDEX checks_by_serial ON checks (serial)",
    "CREATE TABLE audit (seq BIGINT PRIMARY KEY, time TEXT NOT NULL, login TEXT NOT NULL,"
    " host TEXT NOT NULL, action TEXT NOT NULL, path TEXT, sha256 TEXT, detail TEXT,"
    " hash TEXT NOT NULL)",
};

// The audit table refuses changes and removals.
const char* const kAppendOnlySqlite[] = {
    "CREATE TRIGGER audit_no_update BEFORE UPDATE ON audit"
    " BEGIN SELECT RAISE(ABORT, 'the audit trail is append-only'); END",
    "CREATE TRIGGER audit_no_delete BEFORE DELETE ON audit"
    " BEGIN SELECT RAISE(ABORT, 'the audit trail is append-only'); END",
};
// Row triggers do not fire on TRUNCATE in PostgreSQL, so emptying the table needs a statement
// trigger of its own. The function comes first because both triggers name it.
const char* const kAppendOnlyPostgres[] = {
    "CREATE FUNCTION audit_append_only() RETURNS trigger LANGUAGE plpgsql AS"
    " $$ BEGIN RAISE EXCEPTION 'the audit trail is append-only'; END $$",
    "CREATE TRIGGER audit_no_change BEFORE UPDATE OR DELETE ON audit"
    " FOR EACH ROW EXECUTE FUNCTION audit_append_only()",
    "CREATE TRIGGER audit_no_truncate BEFORE TRUNCATE ON audit"
    " FOR EACH STATEMENT EXECUTE FUNCTION audit_append_only()",
};

// Schema steps: step i takes a catalog from version i to version i + 1.
void schemaStep0(SqlConnection& db) {
    // Tables go first, since the triggers are created on audit.
    for (const char* sql : kTablesV1) db.query(sql);
    if (db.dialect() == SqlConnection::Dialect::SQLite)
        for (const char* sql : kAppendOnlySqlite) db.query(sql);
    else
        for (const char* sql : kAppendOnlyPostgres) db.query(sql);
}
using SchemaStep = void (*)(SqlConnection&);
// Raising kCatalogSchemaVersion needs a new step here: the array has that size, and a slot left
// out would be a null pointer that migrate calls.
const SchemaStep kSchemaSteps[kCatalogSchemaVersion] = {schemaStep0};

// NULL reads as the empty text. The result refers into the row or to the shared empty string, so
// it must not be used after the row is gone. Read row[i] directly where NULL has to stay distinct
// from empty.
const std::string& cell(const SqlRow& row, std::size_t i) {
    static const std::string empty;
    return row.at(i) ? *row[i] : empty;
}
// Parses the cell's text in base 10. NULL gives 0, which lets MAX over an empty table serve as a
// starting count.
std::int64_t integer(const SqlRow& row, std::size_t i) {
    return row.at(i) ? std::strtoll(row[i]->c_str(), nullptr, 10) : 0;
}

// MAX over an empty table returns one row holding NULL, which becomes 0, the same answer as for no
// rows. If the table itself is missing the query throws, and migrate takes that as version 0.
int storedVersion(SqlConnection& db) {
    const auto rows = db.query("SELECT MAX(version) FROM catalog_schema");
    return rows.empty() ? 0 : static_cast<int>(integer(rows[0], 0));
}

// Prepares text for matching regardless of case. Folding turns both "Straße" and "STRASSE" into
// "strasse", and composing gives an accented letter one form however it was encoded.
std::string casefolded(const std::string& s) {
    utf8proc_uint8_t* out = nullptr;
    const auto n = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(s.c_str()),
        static_cast<utf8proc_ssize_t>(s.size()), &out,
        static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE | UTF8PROC_STABLE));
    // A negative result means the text could not be mapped, for example because it is not valid
    // UTF-8. Its bytes are then lower-cased one by one; the unsigned char parameter keeps bytes
    // above 127 from reaching tolower as negative numbers.
    if (n < 0) {
        std::string lower = s;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return lower;
    }
    // The buffer was allocated by utf8proc with malloc and belongs to the caller, so its n bytes
    // are copied before free releases it.
    std::string folded(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
    std::free(out);
    return folded;
}

// The order is a contract: entryFromRow reads by these positions, and entryValues supplies $1 to
// $13 in the same order for the INSERT and the UPDATE in fileEntry. A new column means changing
// all of them and adding a schema step.
const char* kEntryColumns =
    "path, kind, sha256, sample, serial, firmware, method, records, stages, first_time,"
    " last_time, filed, updated";

CatalogEntry entryFromRow(const SqlRow& r) {
    CatalogEntry e;
    e.path = cell(r, 0);
    // Any stored text other than "isotherm" reads as a test.
    e.kind = cell(r, 1) == "isotherm" ? EntryKind::Isotherm : EntryKind::Test;
    e.sha256 = cell(r, 2);
    // Columns that may be NULL are copied as optionals, so a missing sample stays distinct from an
    // empty one.
    e.sample = r[3];
    e.serial = r[4];
    e.firmware = r[5];
    e.method = r[6];
    e.records = integer(r, 7);
    // stages stays unset for NULL, where integer alone would report 0.
    if (r[8]) e.stages = integer(r, 8);
    e.first = r[9];
    e.last = r[10];
    e.filed = cell(r, 11);
    e.updated = cell(r, 12);
    return e;
}

std::vector<SqlValue> entryValues(const CatalogEntry& e) {
    return {e.path,
            std::string(entryKindText(e.kind)),
            e.sha256,
            sqlOptional(e.sample),
            sqlOptional(e.serial),
            sqlOptional(e.firmware),
            sqlOptional(e.method),
            e.records,
            e.stages ? SqlValue(*e.stages) : SqlValue(),
            sqlOptional(e.first),
            sqlOptional(e.last),
            e.filed,
            e.updated};
}

// Six significant digits for the audit detail: 0.123456789 becomes "0.123457" and 1234567 becomes
// "1.23457e+06". The checks table is given the unrounded numbers.
std::string numberText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

}  // namespace

// Failures while connecting or migrating leave as CatalogOpenError with the shown location, so a
// schema that is too new reads "Cannot open the catalog lab.sqlite: it was made by a newer version
// of this program (schema 2)".
std::unique_ptr<Catalog> Catalog::open(const std::string& location) {
    const std::string shown = shownCatalogLocation(location);
    const CatalogLocation where = parseCatalogLocation(location);
    try {
        std::unique_ptr<SqlConnection> db;
        if (where.kind == CatalogLocation::Kind::SQLite) {
            // Only the default location has its folder prepared; for another path nothing is
            // created here.
            if (where.target == defaultCatalogLocation()) ensureDataDir(APP_NAME);
            db = openSqliteConnection(where.target);
        } else {
            db = openPostgresConnection(where.target);
        }
        return std::make_unique<Catalog>(std::move(db), currentActor());
    } catch (const CatalogOpenError&) {
        // This error already carries the location and the prefix; wrapping it below would repeat
        // them.
        throw;
    } catch (const std::exception& e) {
        throw CatalogOpenError(shown, e.what());
    }
}

// An empty clock falls back to catalogNow. migrate needs db_, so it runs in the body, and if it
// throws no Catalog comes into being.
Catalog::Catalog(std::unique_ptr<SqlConnection> connection, Actor actor, Clock clock)
    : db_(std::move(connection)), actor_(std::move(actor)), clock_(std::move(clock)) {
    if (!clock_) clock_ = catalogNow;
    migrate();
}

// The first read happens outside a write transaction, so opening an up-to-date catalog does not
// wait for the writer lock. Otherwise the steps and the new version number are written in one
// transaction.
void Catalog::migrate() {
    int version = 0;
    try {
        version = storedVersion(*db_);
    } catch (const CatalogError&) {
        // No schema table yet: a new catalog.
    }
    auto refuseNewer = [](int v) {
        if (v > kCatalogSchemaVersion)
            throw CatalogError("it was made by a newer version of this program (schema " +
                               std::to_string(v) + ")");
    };
    refuseNewer(version);
    if (version == kCatalogSchemaVersion) return;
    db_->writeTransaction([&] {
        // Another process may have created or migrated it meanwhile: read again under the lock.
        db_->query("CREATE TABLE IF NOT EXISTS catalog_schema (version BIGINT NOT NULL)");
        int v = storedVersion(*db_);
        refuseNewer(v);
        // Step v leads from version v to v + 1: a new catalog starts at 0, runs kSchemaSteps[0]
        // and stores 1. If another process got there first, v already equals kCatalogSchemaVersion
        // and no step runs.
        for (; v < kCatalogSchemaVersion; ++v) {
            kSchemaSteps[v](*db_);
            // Removing the old number first keeps the table at a single row.
            db_->query("DELETE FROM catalog_schema");
            db_->query("INSERT INTO catalog_schema (version) VALUES ($1)",
                       {static_cast<std::int64_t>(v + 1)});
        }
    });
}

int Catalog::schemaVersion() {
    return storedVersion(*db_);
}

// The file is described before fileEntry starts its transaction, so other writers are not held up
// meanwhile.
FileOutcome Catalog::fileFile(const fs::path& path) {
    return fileEntry(describeCatalogFile(path));
}

// The path is the key and the SHA-256 decides whether anything changed. With an equal hash the
// lambda returns before any write, so filing the same content again adds no audit event and leaves
// the updated time alone. The filed and updated times in given are ignored.
FileOutcome Catalog::fileEntry(const CatalogEntry& given) {
    FileOutcome outcome = FileOutcome::Unchanged;
    db_->writeTransaction([&] {
        const auto rows =
            db_->query("SELECT sha256, filed FROM entries WHERE path = $1", {given.path});
        if (!rows.empty() && cell(rows[0], 0) == given.sha256) {
            outcome = FileOutcome::Unchanged;
            return;
        }
        CatalogEntry e = given;
        e.updated = clock_();
        // filed keeps the time of the first filing while updated moves. For a new path both hold
        // the same clock reading.
        e.filed = rows.empty() ? e.updated : cell(rows[0], 1);
        if (rows.empty()) {
            db_->query(std::string("INSERT INTO entries (") + kEntryColumns +
                           ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)",
                       entryValues(e));
            outcome = FileOutcome::Added;
        } else {
            // $1 is the path in the WHERE clause, so the SET list starts at $2 and entryValues
            // serves both statements unchanged.
            db_->query(
                "UPDATE entries SET kind = $2, sha256 = $3, sample = $4, serial = $5,"
                " firmware = $6, method = $7, records = $8, stages = $9,"
                " first_time = $10, last_time = $11, filed = $12, updated = $13"
                " WHERE path = $1",
                entryValues(e));
            outcome = FileOutcome::Updated;
        }
        // Still inside the transaction, so the entry and its event are stored together.
        appendEventLocked(audit::file, e.path, e.sha256,
                          outcome == FileOutcome::Added ? "added" : "updated");
    });
    return outcome;
}

std::optional<CatalogEntry> Catalog::entry(const std::string& path) {
    const auto rows = db_->query(
        std::string("SELECT ") + kEntryColumns + " FROM entries WHERE path = $1", {path});
    if (rows.empty()) return std::nullopt;
    return entryFromRow(rows[0]);
}

std::vector<CatalogEntry> Catalog::entries(const EntryFilter& f) {
    std::string sql = std::string("SELECT ") + kEntryColumns + " FROM entries WHERE 1 = 1";
    std::vector<SqlValue> params;
    // The value is pushed first, so the list's size is its placeholder number: with serial and
    // since given, the query gains " AND serial = $1 AND substr(first_time, 1, 10) >= $2".
    auto condition = [&](const std::string& text, SqlValue value) {
        params.push_back(std::move(value));
        sql += " AND " + text + " $" + std::to_string(params.size());
    };
    if (f.serial) condition("serial =", *f.serial);
    if (f.kind) condition("kind =", std::string(entryKindText(*f.kind)));
    // Only the date part is compared. Otherwise "2024-03-05T14:00:00" would sort after the limit
    // "2024-03-05" and until would lose its last day. Entries without a first time match neither
    // limit, because a comparison with NULL is not true.
    if (f.since) condition("substr(first_time, 1, 10) >=", *f.since);
    if (f.until) condition("substr(first_time, 1, 10) <=", *f.until);
    // IS NULL is false for entries with a time, and false sorts before true, which puts the
    // entries without one at the end.
    sql += " ORDER BY first_time IS NULL, first_time, path";
    std::vector<CatalogEntry> out;
    const std::string needle = f.sample ? casefolded(*f.sample) : std::string();
    for (const SqlRow& r : db_->query(sql, params)) {
        CatalogEntry e = entryFromRow(r);
        // The sample is matched here and not in SQL, so both databases follow the same folding
        // rules. It is a substring match: an empty filter text accepts each entry that has a
        // sample, and entries without one are left out.
        if (f.sample && (!e.sample || casefolded(*e.sample).find(needle) == std::string::npos))
            continue;
        out.push_back(std::move(e));
    }
    return out;
}

bool Catalog::removeEntry(const std::string& path) {
    bool removed = false;
    db_->writeTransaction([&] {
        // Returning here leaves removed false and writes no event, so a path that is not filed
        // leaves no trace in the audit trail.
        if (db_->query("SELECT path FROM entries WHERE path = $1", {path}).empty()) return;
        db_->query("DELETE FROM entries WHERE path = $1", {path});
        appendEventLocked(audit::file, path, std::nullopt, "pruned");
        removed = true;
    });
    return removed;
}

// Each removal is a transaction of its own, so if the database fails midway, the entries removed
// before that stay removed.
std::vector<std::string> Catalog::pruneMissing() {
    std::vector<std::string> removed;
    for (const SqlRow& r : db_->query("SELECT path FROM entries ORDER BY path")) {
        const std::string& path = cell(r, 0);
        std::error_code ec;
        // For a missing file exists returns false and leaves ec clear; ec is set when the answer
        // cannot be determined, as in a folder that may not be searched.
        const bool exists = fs::exists(path, ec);
        if (ec || exists) continue;  // a file we cannot look at is not known to be gone
        // Another process may have removed the entry since the list was read; only paths removed
        // by this call are returned.
        if (removeEntry(path)) removed.push_back(path);
    }
    return removed;
}

// The row is taken by value because its time and user are overwritten here, whatever the caller
// put in them.
void Catalog::addCheck(StandardCheckRow c) {
    db_->writeTransaction([&] {
        c.time = clock_();
        c.user = actor_.user;
        const auto last = db_->query("SELECT MAX(id) FROM checks");
        // The writer lock keeps two processes from reading the same maximum and choosing the same
        // id. In an empty table MAX is NULL, which reads as 0, so the first id is 1.
        const std::int64_t id = (last.empty() ? 0 : integer(last[0], 0)) + 1;
        db_->query(
            "INSERT INTO checks (id, time, serial, test, offset_pct, rms, report, login)"
            " VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
            {id, c.time, sqlOptional(c.serial), c.test, c.offset, c.rms, sqlOptional(c.report),
             c.user});
        // The event's path field holds the check's test, and its detail holds the rounded numbers.
        appendEventLocked(audit::check, c.test, std::nullopt,
                          "offset " + numberText(c.offset) + ", RMS error " + numberText(c.rms));
    });
}

std::vector<StandardCheckRow> Catalog::checks(const std::optional<std::string>& serial) {
    std::string sql = "SELECT time, serial, test, offset_pct, rms, report, login FROM checks";
    std::vector<SqlValue> params;
    if (serial) {
        sql += " WHERE serial = $1";
        params.push_back(*serial);
    }
    // Times go down to whole seconds, so id settles the order of checks filed within the same
    // second.
    sql += " ORDER BY time, id";
    std::vector<StandardCheckRow> out;
    for (const SqlRow& r : db_->query(sql, params)) {
        StandardCheckRow c;
        c.time = cell(r, 0);
        c.serial = r[1];
        c.test = cell(r, 2);
        c.offset = std::strtod(cell(r, 3).c_str(), nullptr);
        c.rms = std::strtod(cell(r, 4).c_str(), nullptr);
        c.report = r[5];
        c.user = cell(r, 6);
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<std::string> Catalog::checkSerials() {
    std::vector<std::string> out;
    for (const SqlRow& r :
         db_->query("SELECT DISTINCT serial FROM checks WHERE serial IS NOT NULL ORDER BY serial"))
        out.push_back(cell(r, 0));
    return out;
}

void Catalog::appendEvent(const std::string& action, const std::optional<std::string>& path,
                          const std::optional<std::string>& sha256,
                          const std::optional<std::string>& detail) {
    db_->writeTransaction([&] { appendEventLocked(action, path, sha256, detail); });
}

// Must be called inside writeTransaction. It reads the last event and builds on its number and
// hash, so two writers doing this at once without the lock would both continue from the same
// event.
void Catalog::appendEventLocked(const std::string& action, const std::optional<std::string>& path,
                                const std::optional<std::string>& sha256,
                                const std::optional<std::string>& detail) {
    const auto last = db_->query("SELECT seq, hash FROM audit ORDER BY seq DESC LIMIT 1");
    AuditEvent e;
    e.seq = last.empty() ? 1 : integer(last[0], 0) + 1;
    e.time = clock_();
    e.user = actor_.user;
    e.host = actor_.host;
    e.action = action;
    e.path = path;
    e.sha256 = sha256;
    e.detail = detail;
    // Computed last, because the hash covers the fields set above, and from the same values that
    // are inserted. The first event chains from kAuditChainStart.
    e.hash = auditEventHash(last.empty() ? kAuditChainStart : cell(last[0], 1), e);
    db_->query(
        "INSERT INTO audit (seq, time, login, host, action, path, sha256, detail, hash)"
        " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
        {e.seq, e.time, e.user, e.host, e.action, sqlOptional(e.path), sqlOptional(e.sha256),
         sqlOptional(e.detail), e.hash});
}

std::vector<AuditEvent> Catalog::events(const std::optional<std::string>& since) {
    std::string sql =
        "SELECT seq, time, login, host, action, path, sha256, detail, hash FROM audit";
    std::vector<SqlValue> params;
    if (since) {
        sql += " WHERE substr(time, 1, 10) >= $1";
        params.push_back(*since);
    }
    sql += " ORDER BY seq";
    std::vector<AuditEvent> out;
    for (const SqlRow& r : db_->query(sql, params)) {
        AuditEvent e;
        e.seq = integer(r, 0);
        e.time = cell(r, 1);
        e.user = cell(r, 2);
        e.host = cell(r, 3);
        e.action = cell(r, 4);
        e.path = r[5];
        e.sha256 = r[6];
        e.detail = r[7];
        e.hash = cell(r, 8);
        out.push_back(std::move(e));
    }
    return out;
}

// Reads the trail from its first event, because verifyAuditChain expects the numbering to start at
// 1 and would report a list cut by date as a gap. count is set even when a break is found.
std::optional<ChainBreak> Catalog::verify(std::size_t* count) {
    const std::vector<AuditEvent> all = events();
    if (count) *count = all.size();
    return verifyAuditChain(all);
}

AddSummary addToCatalog(Catalog& catalog, const std::vector<fs::path>& paths) {
    AddSummary s;
    auto fileOne = [&](const fs::path& p) {
        // Only describing the file is inside the try. A CatalogError from there counts as one
        // unreadable file and the run goes on, while one from fileEntry below is a database
        // failure and ends the run.
        CatalogEntry e;
        try {
            e = describeCatalogFile(p);
        } catch (const CatalogError& ex) {
            ++s.unreadable;
            s.problems.emplace_back(p.string(), ex.what());
            return;
        }
        switch (catalog.fileEntry(e)) {
            case FileOutcome::Added:
                ++s.added;
                break;
            case FileOutcome::Updated:
                ++s.updated;
                break;
            case FileOutcome::Unchanged:
                ++s.unchanged;
                break;
        }
    };
    for (const fs::path& p : paths) {
        std::error_code ec;
        // status follows links, so a link named by the caller counts as the file or folder it
        // points to, unlike links met inside a folder.
        const auto status = fs::status(p, ec);
        if (ec || !fs::exists(status)) {
            ++s.unreadable;
            s.problems.emplace_back(p.string(), ec ? ec.message() : "no such file or folder");
            continue;
        }
        if (!fs::is_directory(status)) {
            if (isCatalogFileName(p)) {
                fileOne(p);
            } else {
                ++s.unreadable;
                s.problems.emplace_back(p.string(), "not a .hyx or .isotherm file");
            }
            continue;
        }
        // The folder is listed completely before its files are filed, so that they can be sorted.
        std::vector<fs::path> found;
        fs::recursive_directory_iterator it(p, fs::directory_options::skip_permission_denied, ec),
            end;
        if (ec) {
            ++s.unreadable;
            s.problems.emplace_back(p.string(), ec.message());
            continue;
        }
        // A failed increment sets ec and turns the iterator into the end iterator, so the loop
        // stops. The check after it reports the folder as a problem, and the files found up to
        // then are still filed.
        for (; it != end; it.increment(ec)) {
            if (ec) break;
            const fs::directory_entry& d = *it;
            std::error_code e2;
            if (d.is_symlink(e2)) continue;
            if (d.is_regular_file(e2) && isCatalogFileName(d.path())) found.push_back(d.path());
        }
        if (ec) {
            ++s.unreadable;
            s.problems.emplace_back(p.string(), ec.message());
        }
        // Directory order is unspecified; sorting makes the filing order, and with it the order of
        // the audit events, repeatable.
        std::sort(found.begin(), found.end());
        for (const fs::path& f : found) fileOne(f);
    }
    return s;
}

bool isCatalogDate(const std::string& t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    // Checking the digits first means stoi below cannot throw or accept a sign or a blank.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9') return false;
    const int y = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(5, 2)),
              d = std::stoi(t.substr(8, 2));
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The table gives February 29 days and this line cuts it to 28 outside leap years: 2024-02-29
    // and 2000-02-29 pass, 1900-02-29 does not. The month was checked above, so the index stays
    // within the table.
    return d <= (m == 2 && !leap ? 28 : days[m - 1]);
}

}  // namespace hyx

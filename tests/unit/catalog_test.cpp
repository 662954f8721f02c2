// The lab catalog on both of its databases: a real SQLite file in a scratch folder and a real
// PostgreSQL server on loopback that the tests start themselves. Filing, finding, pruning,
// standard checks, the audit chain (tampering included), schema versions, passwords kept out
// of messages, and several processes writing at once.
#include "catalog/catalog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "catalog/catalog_error.h"
#include "catalog/catalog_location.h"
#include "catalog/file_description.h"
#include "catalog/sha256.h"
#include "model/test_document.h"
#include "model/time_base.h"
#include "pg_server.h"
#include "temp_dir.h"
#include "tools/control_chart.h"

namespace {

namespace fs = std::filesystem;
using namespace hyx;
using hyx::testsupport::PgServer;
using hyx::testsupport::TempDir;

std::string record(int rid, QuorSec t, int method) {
    return std::to_string(rid) + "," + std::to_string(t) + ",0,0.2500,945.0,,,25.0000,5," +
           std::to_string(method) + ",1,0,0,0,0,0,0,0,0.000000";
}

QuorSec at(int y, int m, int d, int h = 9) {
    return getQuorSec(CalendarTime{y, m, d, h, 0, 0});
}

// Writes a test file with a sample name, a serial and records of the given methods.
void writeTest(const fs::path& p, const std::string& sample, const std::string& serial,
               QuorSec first, const std::vector<int>& methods) {
    ValuePtr doc = createEmptyData();
    doc->set(key::name, Value::text(sample));
    doc->set(key::serial, Value::text(serial));
    doc->set(key::firmware, Value::text("HYX 1.52.20"));
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < methods.size(); ++i)
        lines.push_back(record(static_cast<int>(i), first + 600 * static_cast<int>(i), methods[i]));
    if (!lines.empty()) appendRecords(*doc, lines);
    writeTestFile(p, doc);
}

enum class Backend { SQLite, PostgreSQL };

class CatalogTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        location = GetParam() == Backend::SQLite ? dir.file("catalog.sqlite")
                                                 : PgServer::shared().createDatabase();
        catalog = Catalog::open(location);
    }
    TempDir dir{"hyx-catalog"};
    std::string location;
    std::unique_ptr<Catalog> catalog;
};

TEST_P(CatalogTest, FilesOnceUpdatesOnChangeAndDescribesTheFile) {
    const fs::path a = dir.path() / "lot42.hyx";
    writeTest(a, "Lot 42 powder", "HYX2187", at(2023, 3, 14), {1, 1, 0});
    EXPECT_EQ(catalog->fileFile(a), FileOutcome::Added);
    EXPECT_EQ(catalog->fileFile(a), FileOutcome::Unchanged);

    auto e = catalog->entry(a.string());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, EntryKind::Test);
    EXPECT_EQ(e->sha256, sha256OfFile(a));
    EXPECT_EQ(e->sample, "Lot 42 powder");
    EXPECT_EQ(e->serial, "HYX2187");
    EXPECT_EQ(e->firmware, "HYX 1.52.20");
    EXPECT_EQ(e->method, "DVS+DDI");
    EXPECT_EQ(e->records, 3);
    EXPECT_EQ(e->first, "2023-03-14T09:00:00");
    EXPECT_EQ(e->last, "2023-03-14T09:20:00");
    EXPECT_EQ(e->filed, e->updated);

    writeTest(a, "Lot 42 powder", "HYX2187", at(2023, 3, 14), {1, 1});
    EXPECT_EQ(catalog->fileFile(a), FileOutcome::Updated);
    EXPECT_EQ(catalog->entries().size(), 1u);
    e = catalog->entry(a.string());
    EXPECT_EQ(e->records, 2);
    EXPECT_EQ(e->method, "DVS");

    // Filing and updating are audit events; the unchanged filing is not.
    const auto events = catalog->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].action, "file");
    EXPECT_EQ(events[0].detail, "added");
    EXPECT_EQ(events[1].detail, "updated");
    EXPECT_EQ(events[1].sha256, e->sha256);
    EXPECT_EQ(events[1].path, a.string());
    EXPECT_FALSE(catalog->verify());
}

TEST_P(CatalogTest, FindsByEveryFilterInTimeOrder) {
    writeTest(dir.path() / "b.hyx", "Lot 42 granules", "HYX2187", at(2023, 4, 1), {1});
    writeTest(dir.path() / "a.hyx", "LOT 42 Powder", "HYX2187", at(2023, 3, 14), {0});
    writeTest(dir.path() / "c.hyx", "Lot 7", "HYX1067", at(2023, 3, 20), {1});
    writeTest(dir.path() / "empty.hyx", "Nothing yet", "HYX2187", 0, {});
    fs::create_directories(dir.path() / "sub");
    writeTest(dir.path() / "sub" / "d.hyx", "Müsli lot 42", "HYX2187", at(2023, 3, 1), {1});
    fs::create_symlink(dir.path() / "sub", dir.path() / "link-to-sub");
    std::ofstream(dir.path() / "broken.hyx") << "not an object stream";
    std::ofstream(dir.path() / "notes.txt") << "ignored";

    const AddSummary s = addToCatalog(*catalog, {dir.path()});
    EXPECT_EQ(s.added, 5);
    EXPECT_EQ(s.unreadable, 1);
    ASSERT_EQ(s.problems.size(), 1u);
    EXPECT_EQ(s.problems[0].first, (dir.path() / "broken.hyx").string());

    auto names = [&](const EntryFilter& f) {
        std::vector<std::string> out;
        for (const auto& e : catalog->entries(f)) out.push_back(fs::path(e.path).filename());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names({}), (V{"d.hyx", "a.hyx", "c.hyx", "b.hyx", "empty.hyx"}));
    auto filter = [](std::optional<std::string> sample, std::optional<std::string> serial,
                     std::optional<std::string> since = {}, std::optional<std::string> until = {},
                     std::optional<EntryKind> kind = {}) {
        EntryFilter f;
        f.sample = sample;
        f.serial = serial;
        f.since = since;
        f.until = until;
        f.kind = kind;
        return f;
    };
    const auto none = std::nullopt;
    const struct {
        EntryFilter filter;
        V expected;
    } cases[] = {
        {filter("lot 42", none), {"d.hyx", "a.hyx", "b.hyx"}},
        {filter("MÜSLI", none), {"d.hyx"}},
        {filter(none, "HYX1067"), {"c.hyx"}},
        {filter(none, "hyx1067"), {}},
        {filter(none, none, none, none, EntryKind::Isotherm), {}},
        {filter(none, none, "2023-03-14"), {"a.hyx", "c.hyx", "b.hyx"}},
        {filter(none, none, none, "2023-03-14"), {"d.hyx", "a.hyx"}},
        {filter("42", "HYX2187", "2023-03-02", "2023-03-31"), {"a.hyx"}},
        // Text that would mean something to SQL is only ever a value.
        {filter(none, "x' OR '1'='1"), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(names(c.filter), c.expected);
}

TEST_P(CatalogTest, PrunesOnlyTheEntriesWhoseFileIsGone) {
    const fs::path a = dir.path() / "a.hyx", b = dir.path() / "b.hyx";
    writeTest(a, "A", "HYX1", at(2023, 1, 1), {1});
    writeTest(b, "B", "HYX1", at(2023, 1, 2), {1});
    catalog->fileFile(a);
    catalog->fileFile(b);
    fs::remove(a);
    EXPECT_EQ(catalog->pruneMissing(), std::vector<std::string>{a.string()});
    EXPECT_TRUE(catalog->pruneMissing().empty());
    ASSERT_EQ(catalog->entries().size(), 1u);
    const auto events = catalog->events();
    EXPECT_EQ(events.back().detail, "pruned");
    EXPECT_FALSE(events.back().sha256);
}

TEST_P(CatalogTest, StandardChecksPerInstrumentOldestFirst) {
    int tick = 0;
    catalog = std::make_unique<Catalog>(
        GetParam() == Backend::SQLite ? openSqliteConnection(location)
                                      : openPostgresConnection(location),
        Actor{"anna", "lab-pc-3"}, [&] { return catalogTimeText(at(2027, 1, 2) + tick++); });
    auto check = [](std::string serial, std::string test, double offset, double rms,
                    std::optional<std::string> report) {
        StandardCheckRow c;
        c.serial = serial;
        c.test = test;
        c.offset = offset;
        c.rms = rms;
        c.report = report;
        return c;
    };
    for (double offset : {-0.12, 0.05, 0.3})
        catalog->addCheck(check("HYX2187", "/abs/x.hyx", offset, 0.0567, "/abs/r.pdf"));
    catalog->addCheck(check("HYX1067", "/abs/y.hyx", 1, 0, std::nullopt));
    const auto rows = catalog->checks(std::string("HYX2187"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_DOUBLE_EQ(rows[0].offset, -0.12);
    EXPECT_EQ(rows[0].user, "anna");
    EXPECT_EQ(rows[0].time, "2027-01-02T09:00:00");
    EXPECT_EQ(rows[2].report, "/abs/r.pdf");
    EXPECT_EQ(catalog->checks().size(), 4u);
    EXPECT_EQ(catalog->checkSerials(), (std::vector<std::string>{"HYX1067", "HYX2187"}));
    const auto events = catalog->events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].action, "check");
    EXPECT_EQ(events[0].detail, "offset -0.12, RMS error 0.0567");
    EXPECT_EQ(events[0].host, "lab-pc-3");
    EXPECT_EQ(catalog->events(std::string("2027-01-03")).size(), 0u);
}

TEST_P(CatalogTest, TheChainHoldsAndEveryKindOfTamperingBreaksIt) {
    for (int i = 0; i < 5; ++i)
        catalog->appendEvent(audit::write, "/abs/f" + std::to_string(i), std::nullopt, "save");
    std::size_t count = 0;
    EXPECT_FALSE(catalog->verify(&count));
    EXPECT_EQ(count, 5u);

    // The table itself refuses changes.
    EXPECT_THROW(catalog->connection().query("UPDATE audit SET detail = 'x' WHERE seq = 2"),
                 CatalogError);
    EXPECT_THROW(catalog->connection().query("DELETE FROM audit WHERE seq = 5"), CatalogError);

    // Someone with the database's own rights works around that.
    auto tamper = [&](const std::string& sql) {
        if (GetParam() == Backend::SQLite) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(location.c_str(), &db), SQLITE_OK);
            const std::string all =
                "DROP TRIGGER IF EXISTS audit_no_update;"
                "DROP TRIGGER IF EXISTS audit_no_delete;" +
                sql;
            EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else {
            const std::string database = location.substr(location.rfind('/') + 1);
            EXPECT_EQ(
                PgServer::shared().psql(database, "ALTER TABLE audit DISABLE TRIGGER USER; " + sql),
                0);
        }
    };
    tamper("UPDATE audit SET detail = 'export' WHERE seq = 3");
    auto broken = catalog->verify();
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->seq, 3);
    EXPECT_EQ(broken->reason, "its content does not match its hash");

    // Rewriting the event's hash too moves the break to the next event.
    AuditEvent third = catalog->events()[2];
    const std::string forged = auditEventHash(catalog->events()[1].hash, third);
    tamper("UPDATE audit SET hash = '" + forged + "' WHERE seq = 3");
    broken = catalog->verify();
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->seq, 4);

    tamper("DELETE FROM audit WHERE seq = 3");
    broken = catalog->verify();
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->seq, 4);
    EXPECT_EQ(broken->reason, "event 3 is missing");
}

TEST_P(CatalogTest, SchemaIsVersionedAndANewerOneIsRefused) {
    EXPECT_EQ(catalog->schemaVersion(), kCatalogSchemaVersion);
    catalog->appendEvent(audit::write, "/abs/a", std::nullopt, "save");
    catalog.reset();
    catalog = Catalog::open(location);  // opening again keeps everything
    EXPECT_EQ(catalog->events().size(), 1u);
    catalog->connection().query("UPDATE catalog_schema SET version = $1",
                                {std::int64_t{kCatalogSchemaVersion + 1}});
    try {
        Catalog::open(location);
        FAIL() << "a newer schema was opened";
    } catch (const CatalogOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("newer version of this program (schema 2)"),
                  std::string::npos)
            << e.what();
    }
}

// Several processes file the same and different files and append events at once: nothing is
// lost or filed twice, and the chain neither forks nor reuses a number.
TEST_P(CatalogTest, ConcurrentWritersNeitherLoseNorDuplicateNorForkTheChain) {
    constexpr int kWriters = 6, kEach = 8;
    writeTest(dir.path() / "shared.hyx", "Shared", "HYX1", at(2023, 1, 1), {1});
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kEach; ++i)
            writeTest(dir.path() / ("w" + std::to_string(w) + "-" + std::to_string(i) + ".hyx"),
                      "W", "HYX1", at(2023, 1, 2), {1});
    catalog.reset();
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int rc = 0;
            try {
                auto mine = Catalog::open(location);
                for (int i = 0; i < kEach; ++i) {
                    mine->fileFile(dir.path() / "shared.hyx");
                    mine->fileFile(dir.path() /
                                   ("w" + std::to_string(w) + "-" + std::to_string(i) + ".hyx"));
                    mine->appendEvent(audit::write, "/abs/out", std::nullopt, "export");
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "writer %d: %s\n", w, e.what());
                rc = 1;
            }
            ::_exit(rc);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    catalog = Catalog::open(location);
    const auto entries = catalog->entries();
    EXPECT_EQ(entries.size(), static_cast<std::size_t>(kWriters * kEach + 1));
    std::set<std::string> paths;
    for (const auto& e : entries) paths.insert(e.path);
    EXPECT_EQ(paths.size(), entries.size());
    std::size_t count = 0;
    EXPECT_FALSE(catalog->verify(&count));
    // One "added" per file (the shared one once), one "write" per append.
    EXPECT_EQ(count, static_cast<std::size_t>(kWriters * kEach + 1 + kWriters * kEach));
}

INSTANTIATE_TEST_SUITE_P(Databases, CatalogTest,
                         ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) {
                             return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
                         });

TEST(CatalogLocation, PasswordsNeverShowAndLocationsAreChecked) {
    const struct {
        std::string given, shown;
        bool password;
    } cases[] = {
        {"postgresql://anna:s3cret@db.lab:5433/catalog", "postgresql://anna@db.lab:5433/catalog",
         true},
        {"postgres://db.lab/catalog?password=s3cret&sslmode=require",
         "postgres://db.lab/catalog?sslmode=require", true},
        {"postgresql://anna@db.lab/catalog", "postgresql://anna@db.lab/catalog", false},
        {"/data/lab catalog.sqlite", "/data/lab catalog.sqlite", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shownCatalogLocation(c.given), c.shown);
        EXPECT_EQ(catalogUriHasPassword(c.given), c.password) << c.given;
    }
    EXPECT_THROW(parseCatalogLocation("/data/catalog.db"), CatalogOpenError);
    EXPECT_EQ(parseCatalogLocation("/x/c.sqlite").kind, CatalogLocation::Kind::SQLite);
}

TEST(CatalogOpen, ServerErrorsNameTheLocationButNeverThePassword) {
    PgServer& server = PgServer::shared();
    const std::string wrong =
        "postgresql://postgres:n0t-the-password@127.0.0.1:" + std::to_string(server.port()) +
        "/postgres";
    try {
        Catalog::open(wrong);
        FAIL() << "a wrong password was accepted";
    } catch (const CatalogOpenError& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.find("n0t-the-password"), std::string::npos) << m;
        EXPECT_EQ(m.rfind("Cannot open the catalog postgresql://postgres@127.0.0.1:", 0), 0u) << m;
        EXPECT_NE(m.find("password authentication failed"), std::string::npos) << m;
    }
    // Nobody listens on a port just freed: refused at once, with the reason.
    TempDir dir;
    EXPECT_THROW(Catalog::open("postgresql://postgres@127.0.0.1:1/catalog"), CatalogOpenError);
    EXPECT_THROW(Catalog::open(dir.file("no/such/folder/c.sqlite")), CatalogOpenError);
}

TEST(CatalogFiles, IsothermsAndUnreadableFiles) {
    const fs::path iso = fs::path(TEST_DATA_DIR) / "isotherm" / "numpy_written.isotherm";
    const CatalogEntry e = describeCatalogFile(iso);
    EXPECT_EQ(e.kind, EntryKind::Isotherm);
    EXPECT_GT(e.records, 0);
    EXPECT_EQ(e.sha256, sha256OfFile(iso));
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    TempDir dir;
    EXPECT_THROW(describeCatalogFile(dir.file("missing.hyx")), CatalogError);
    EXPECT_THROW(describeCatalogFile(dir.path()), CatalogError);
}

TEST(ControlChart, LimitsFromTheMeanMovingRangeAndPointsOutsideMarked) {
    // Moving ranges 1, 1, 1, 1, 9: mean 2.6, sigma 2.6 / 1.128.
    const std::vector<double> v{0, 1, 0, 1, 0, 9};
    const IndividualsChart c = individualsChart(v);
    EXPECT_DOUBLE_EQ(c.mean, 11.0 / 6);
    EXPECT_DOUBLE_EQ(c.sigma, 2.6 / 1.128);
    EXPECT_DOUBLE_EQ(c.upper, 11.0 / 6 + 3 * 2.6 / 1.128);
    EXPECT_EQ(c.outside, (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_THROW(individualsChart({1.0}), std::invalid_argument);
}

}  // namespace

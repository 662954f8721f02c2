// The desktop's side of the catalog, headless: background filing that never waits for the
// database (an unreachable catalog is said once and filed later), the files written recorded
// under their command, and what the Find Tests, history, audit and settings windows show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/catalog_service.h"
#include "app/catalog_views.h"
#include "app_fakes.h"
#include "catalog/catalog_error.h"
#include "model/test_document.h"
#include "pg_server.h"
#include "support/write_events.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace hyx;
using hyx::testsupport::TempDir;

// Record i carries the index i and 730000000 + 600 * i in its second field, so three records give
// 730000000, 730000600 and 730001200. With records at 0 nothing is appended and the file holds the
// sample name alone on top of the empty document.
void writeTest(const fs::path& p, const std::string& sample, int records) {
    ValuePtr doc = createEmptyData();
    doc->set(key::name, Value::text(sample));
    std::vector<std::string> lines;
    for (int i = 0; i < records; ++i)
        lines.push_back(std::to_string(i) + "," + std::to_string(730000000 + 600 * i) +
                        ",0,0.25,945.0,,,25.0,5,1,1,0,0,0,0,0,0,0,0.0");
    if (records) appendRecords(*doc, lines);
    writeTestFile(p, doc);
}

TEST(CatalogService, AnUnreachableCatalogIsSaidOnceAndEverythingIsFiledLater) {
    TempDir dir;
    std::vector<std::string> notes;
    std::mutex m;
    const fs::path later = dir.path() / "not-yet";
    // The parent folder does not exist, so SQLite cannot create the database there. The callback
    // locks because filing runs in the background and a note may come from another thread.
    app::CatalogService service((later / "lab.sqlite").string(), [&](const std::string& t) {
        std::lock_guard<std::mutex> g(m);
        notes.push_back(t);
    });
    writeTest(dir.path() / "a.hyx", "A", 1);
    writeTest(dir.path() / "b.hyx", "B", 2);
    service.fileFile((dir.path() / "a.hyx").string());
    // A false result means work is still waiting; the failed attempt must leave the file in the
    // queue.
    EXPECT_FALSE(service.flush());
    service.fileFile((dir.path() / "b.hyx").string());
    EXPECT_FALSE(service.flush());
    EXPECT_EQ(service.pending(), 2u);
    // Two failed flushes give one note, so the second failure has to be recognised as the same
    // outage.
    ASSERT_EQ(notes.size(), 1u);
    // rfind with position 0 tries only the start of the text, which makes this a "starts with"
    // check; the reason that follows the location is left open.
    EXPECT_EQ(notes[0].rfind("Cannot open the catalog " + (later / "lab.sqlite").string(), 0), 0u)
        << notes[0];
    EXPECT_NE(notes[0].find("(filed later)"), std::string::npos);

    // Creating the folder is all that changes. The same service object must try the location again
    // by itself, without being rebuilt.
    fs::create_directories(later);  // the catalog can be reached again
    // x.xls is never created on disk: recording a write takes the path and digest as given. The 64
    // characters match the length of a SHA-256 in hex.
    service.recordWrite((dir.path() / "x.xls").string(), std::string(64, 'a'), "export");
    EXPECT_TRUE(service.flush());
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1], "The catalog can be reached again; its work is being done.");
    auto catalog = service.openForQueries();
    EXPECT_EQ(catalog->entries().size(), 2u);
    const auto events = catalog->events();
    // Two files filed and one write recorded make three events, but only the two tests become
    // entries. The write was queued last and so stands at index 2.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].detail, "export");
}

// Quitting while the catalog cannot be reached keeps the queued work for the next run, which
// does it: nothing filed, written or checked meanwhile is lost.
TEST(CatalogService, WorkLeftAtQuitIsDoneByTheNextRun) {
    TempDir dir;
    const fs::path later = dir.path() / "not-yet";
    const std::string location = (later / "lab.sqlite").string();
    const fs::path pending = dir.path() / "pending.json";
    writeTest(dir.path() / "a.hyx", "A", 1);
    {
        // The inner scope stands for the first run: its closing brace destroys the service while
        // all three pieces of work are still queued.
        app::CatalogService service(location);
        service.keepPendingIn(pending);
        service.fileFile((dir.path() / "a.hyx").string());
        service.recordWrite((dir.path() / "x.xls").string(), std::string(64, 'b'), "export");
        StandardCheckRow check;
        check.time = "2027-01-02T10:00:00Z";
        check.serial = "HYX1067";
        check.test = (dir.path() / "a.hyx").string();
        check.offset = -0.15;
        check.rms = 0.008;
        check.user = "anna";
        service.recordCheck(check);
        EXPECT_FALSE(service.flush());
    }
    ASSERT_TRUE(fs::exists(pending));

    fs::create_directories(later);
    app::CatalogService service(location);
    service.keepPendingIn(pending);
    // Taking over the pending file removes it at once, before the flush, so from here the work is
    // held by the second service.
    EXPECT_FALSE(fs::exists(pending));
    ASSERT_TRUE(service.flush());
    auto catalog = service.openForQueries();
    EXPECT_EQ(catalog->entries().size(), 1u);
    const auto checks = catalog->checks();
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].serial, std::optional<std::string>("HYX1067"));
    EXPECT_DOUBLE_EQ(checks[0].offset, -0.15);
    // The event is looked up by path because filing a.hyx leaves events too, and their order does
    // not matter here.
    bool written = false;
    for (const auto& e : catalog->events())
        if (e.path == (dir.path() / "x.xls").string()) {
            written = true;
            EXPECT_EQ(e.sha256, std::optional<std::string>(std::string(64, 'b')));
            // Work carried over from an earlier run has "(written " added after its command,
            // whereas a write delayed within one run keeps the plain "export".
            EXPECT_EQ(e.detail.value_or("").rfind("export (written ", 0), 0u) << *e.detail;
        }
    EXPECT_TRUE(written);
}

// The same with a shared catalog whose database is not there yet, then is.
TEST(CatalogService, AServerCatalogThatComesLaterGetsEverything) {
    auto& server = hyx::testsupport::PgServer::shared();
    // The process id keeps test runs that share a server from using the same database name. The
    // database is deliberately not created yet.
    const std::string name = "later_" + std::to_string(::getpid());
    std::vector<std::string> notes;
    std::mutex m;
    app::CatalogService service(server.uri(name), [&](const std::string& t) {
        std::lock_guard<std::mutex> g(m);
        notes.push_back(t);
    });
    TempDir dir;
    writeTest(dir.path() / "a.hyx", "A", 1);
    service.fileFile((dir.path() / "a.hyx").string());
    EXPECT_FALSE(service.flush());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rfind("Cannot open the catalog " + server.uri(name) + ": ", 0), 0u)
        << notes[0];
    // The note quotes the location, so this makes sure that the server's password does not end up
    // in it.
    EXPECT_EQ(notes[0].find(server.password()), std::string::npos);

    ASSERT_EQ(server.psql("postgres", "CREATE DATABASE " + name), 0);
    service.recordWrite((dir.path() / "a.hyx").string(), std::string(64, 'b'), "save");
    EXPECT_TRUE(service.flush());
    // The filing and the recorded write concern the same path, and together they leave one entry.
    EXPECT_EQ(service.openForQueries()->entries().size(), 1u);
    // One note for the outage and one for the recovery.
    EXPECT_EQ(notes.size(), 2u);
}

// A server that is down never stops the desktop from opening: it is said once, the files
// open as always and wait in the queue.
TEST(CatalogService, OpeningGoesOnWhileTheServerIsDown) {
    TempDir dir;
    testsupport::ScriptedDialogs dialogs;
    app::HYXDownloader dt{dialogs};
    app::testing::FakeWindow win{dt};
    std::vector<std::string> notes;
    std::mutex m;
    // Nothing normally listens on port 1 of the loopback address, so the connection fails without
    // a server being needed.
    dt.catalog = std::make_shared<app::CatalogService>("postgresql://lab@127.0.0.1:1/catalog",
                                                       [&](const std::string& t) {
                                                           std::lock_guard<std::mutex> g(m);
                                                           notes.push_back(t);
                                                       });
    for (const char* name : {"a.hyx", "b.hyx"})
        writeTestFile(dir.path() / name, app::testing::makeTestDocument(3, true));
    dt.open((dir.path() / "a.hyx").string());
    EXPECT_FALSE(dt.catalog->flush());
    dt.open((dir.path() / "b.hyx").string());
    EXPECT_FALSE(dt.catalog->flush());
    EXPECT_EQ(dt.docs.openFiles().size(), 2u);
    EXPECT_EQ(win.tableRows, 3);
    // The outage is reported through the note callback and must not raise a dialog that would
    // interrupt opening.
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(dt.catalog->pending(), 2u);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rfind("Cannot open the catalog postgresql://lab@127.0.0.1:1/catalog: ", 0),
              0u);
}

TEST(CatalogService, FilesWrittenAreRecordedUnderTheirCommandAndFiled) {
    TempDir dir;
    fs::create_directories(dir.path() / "private");
    app::CatalogService service(dir.file("lab.sqlite"));
    // Writes below the listed folders are left out: backup.hyx must appear in neither the events
    // nor the filing.
    service.listenToWrites({dir.path() / "private"});
    {
        // Writes take the name "save as" only while this object lives, so the block has to close
        // before other.hyx is written.
        WriteCommandScope scope("save as");
        writeTest(dir.path() / "run.hyx", "Run", 3);
    }
    writeTest(dir.path() / "other.hyx", "Other", 1);  // no command: named by its kind
    writeFileAtomically(dir.path() / "table.xls", "bytes");
    writeTest(dir.path() / "private" / "backup.hyx", "Backup", 1);
    ASSERT_TRUE(service.flush());
    // The listener is set through a free function, not on the service, so it is cleared here to
    // keep later writes from reaching this test's service.
    setFileWrittenListener({});

    auto catalog = service.openForQueries();
    std::vector<std::pair<std::string, std::string>> seen;  // file name, detail
    for (const auto& e : catalog->events())
        seen.emplace_back(fs::path(*e.path).filename().string(), e.action + " " + *e.detail);
    // Each write comes before the filing it causes. table.xls has no "file added" because it is
    // not a test file.
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::string, std::string>>{{"run.hyx", "write save as"},
                                                                {"run.hyx", "file added"},
                                                                {"other.hyx", "write save"},
                                                                {"other.hyx", "file added"},
                                                                {"table.xls", "write export"}}));
    // The digest noted at the write and the one computed at filing must agree, since both cover
    // the same bytes.
    EXPECT_EQ(catalog->events()[0].sha256, catalog->entry(dir.file("run.hyx"))->sha256);
}

TEST(CatalogViews, FindTestsFiltersSortsAndShowsMissingFiles) {
    TempDir dir;
    auto catalog = Catalog::open(dir.file("lab.sqlite"));
    writeTest(dir.path() / "big.hyx", "Lot 42 big", 30);
    writeTest(dir.path() / "small.hyx", "lot 42 small", 4);
    writeTest(dir.path() / "gone.hyx", "Lot 7", 9);
    addToCatalog(*catalog, {dir.path()});
    // Removed only after cataloguing, so the entry stays and has to be shown as missing.
    fs::remove(dir.path() / "gone.hyx");

    auto rows = app::findTests(*catalog, {});
    ASSERT_EQ(rows.size(), 3u);
    // The record counts 30, 9 and 4 put gone.hyx in the middle, which is why row 1 is the missing
    // one below.
    app::sortFoundTests(rows, 3, false);  // records, most first
    EXPECT_EQ(rows[0].cells()[0], "Lot 42 big");
    EXPECT_EQ(rows[1].cells()[6], "(missing) " + dir.file("gone.hyx"));
    EXPECT_TRUE(rows[1].missing);
    app::sortFoundTests(rows, 0, true);
    EXPECT_EQ(rows[0].entry.sample, "Lot 42 big");

    app::FindTestsQuery q;
    // Blanks around the text and letter case are ignored: both "Lot 42 big" and "lot 42 small"
    // match, "Lot 7" does not.
    q.sample = " LOT 42 ";
    q.kind = "Tests";
    EXPECT_EQ(app::findTests(*catalog, q).size(), 2u);
    q.kind = "Isotherms";
    EXPECT_TRUE(app::findTests(*catalog, q).empty());
    // A date in this form raises an error; it is not quietly treated as no match or as no limit.
    q.since = "14/03/2023";
    EXPECT_THROW(app::findTests(*catalog, q), CatalogError);
}

TEST(CatalogViews, HistoryAuditAndSettingsTexts) {
    TempDir dir;
    auto catalog = Catalog::open(dir.file("lab.sqlite"));
    StandardCheckRow c;
    c.serial = "HYX2187";
    c.test = "/abs/t.hyx";
    c.offset = 0.1;
    catalog->addCheck(c);
    EXPECT_EQ(app::checkHistory(*catalog, "HYX2187").summary,
              "A control chart needs at least 2 standard checks of HYX2187; 1 found.");
    c.offset = 0.3;
    catalog->addCheck(c);
    const auto h = app::checkHistory(*catalog, "HYX2187");
    ASSERT_TRUE(h.chart);
    // Worked through: the values 0.1 and 0.3 have mean 0.2 and moving range 0.2. Dividing by 1.128
    // and multiplying by 3 gives 0.5319, hence 0.2 - 0.5319 = -0.3319 and 0.2 + 0.5319 = 0.7319.
    EXPECT_EQ(h.summary, "2 standard checks; centre 0.2000, limits -0.3319 to 0.7319; 0 outside");
    EXPECT_EQ(app::checkHistoryGraphics(h).axes.size(), 1u);
    // One event for each addCheck; opening the catalog and reading the history add none.
    EXPECT_EQ(app::auditVerdict(*catalog), "Audit trail intact: 2 events.");

    EXPECT_EQ(app::checkedCatalogSetting("  "), "");
    EXPECT_EQ(app::checkedCatalogSetting("postgresql://anna@db/lab"), "postgresql://anna@db/lab");
    // A password is refused both in the user part and as a query parameter, and so is the plain
    // name lab.db.
    for (const char* refused :
         {"postgresql://anna:pw@db/lab", "postgres://db/lab?password=pw", "lab.db"})
        EXPECT_THROW(app::checkedCatalogSetting(refused), CatalogError) << refused;
    // The two checks added above do not count as entries, so the number stays 0.
    EXPECT_EQ(app::testCatalogLocation(dir.file("lab.sqlite")),
              "Connected to " + dir.file("lab.sqlite") + ": schema version 1, 0 entries.");
    // A failed connection comes back as text to show, unlike checkedCatalogSetting, which throws.
    EXPECT_EQ(app::testCatalogLocation("postgresql://nobody@127.0.0.1:1/lab")
                  .rfind("Cannot open the catalog postgresql://nobody@127.0.0.1:1/lab: ", 0),
              0u);
}

}  // namespace

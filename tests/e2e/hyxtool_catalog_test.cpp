// hyxtool catalog and hyxtool audit as scripts outside the repository call them: the fixed
// words, JSON keys, messages and exit codes, the chain's hash rule recomputed by Python, a
// tampered SQLite file, and several hyxtool processes writing one catalog at once (SQLite and
// PostgreSQL).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "pg_server.h"
#include "python_runner.h"
#include "sim_process.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using hyx::testsupport::PgServer;

const fs::path kSamples = fs::path(HYX_SOURCE_DIR) / "resources" / "samples";
const fs::path kStandard = fs::path(HYX_SOURCE_DIR) / "resources" / "HYX MCC Standard Check.hyx";

class HyxtoolCatalog : public ::testing::Test {
protected:
    e2e::RunResult tool(std::vector<std::string> args) {
        args.insert(args.begin(), {"--catalog", catalog});
        return e2e::hyxtool(args);
    }
    // Keys in the order printed.
    nlohmann::ordered_json json(std::vector<std::string> args) {
        auto r = tool(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return nlohmann::ordered_json::parse(r.out);
    }
    e2e::ScratchDir dir;
    std::string catalog = dir.file("lab.sqlite");
};

TEST_F(HyxtoolCatalog, AddListPruneWithTheFixedWordsAndKeys) {
    fs::create_directories(dir.path() / "tests" / "deep");
    fs::copy_file(kSamples / "sample.hyx", dir.path() / "tests" / "sample.hyx");
    fs::copy_file(kSamples / "sample-ddi.hyx", dir.path() / "tests" / "deep" / "ddi.hyx");
    fs::copy_file(fs::path(TEST_DATA_DIR) / "isotherm" / "numpy_written.isotherm",
                  dir.path() / "tests" / "deep" / "fit.isotherm");
    std::ofstream(dir.path() / "tests" / "bad.hyx") << "garbage";

    auto r = tool({"catalog", "add", dir.file("tests")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Added 3, updated 0, unchanged 0, unreadable 1.\n");
    EXPECT_NE(r.err.find(dir.file("tests/bad.hyx") + ": "), std::string::npos) << r.err;
    r = tool({"catalog", "add", dir.file("tests/sample.hyx"), dir.file("tests/deep")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Added 0, updated 0, unchanged 3, unreadable 0.\n");

    auto all = json({"catalog", "list", "--format", "json"});
    ASSERT_EQ(all["entries"].size(), 3u);
    const auto& first = all["entries"][0];
    std::vector<std::string> keys;
    for (auto it = first.begin(); it != first.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"path", "kind", "sha256", "sample", "serial",
                                              "firmware", "method", "records", "stages", "first",
                                              "last", "filed", "updated"}));
    EXPECT_EQ(first["path"], dir.file("tests/sample.hyx"));
    EXPECT_EQ(first["kind"], "test");
    EXPECT_EQ(first["sample"], "Sample DVS");
    EXPECT_EQ(first["serial"], "HYX1067");
    EXPECT_EQ(first["method"], "DVS");
    EXPECT_EQ(first["records"], 300);
    EXPECT_EQ(first["first"], "2023-03-14T09:04:00");
    EXPECT_EQ(first["sha256"].get<std::string>().size(), 64u);

    auto ddi = json({"catalog", "list", "--sample", "ddi", "--serial", "HYX1067", "--since",
                     "2023-05-02", "--until", "2023-05-02", "--kind", "test", "--format", "json"});
    ASSERT_EQ(ddi["entries"].size(), 1u);
    EXPECT_EQ(ddi["entries"][0]["method"], "DDI");
    EXPECT_EQ(
        json({"catalog", "list", "--kind", "isotherm", "--format", "json"})["entries"][0]["kind"],
        "isotherm");
    EXPECT_EQ(tool({"catalog", "list", "--since", "14.3.2023"}).exitCode, 2);

    // A changed file updates its entry.
    fs::copy_file(kSamples / "sample-ddi.hyx", dir.path() / "tests" / "sample.hyx",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(tool({"catalog", "add", dir.file("tests/sample.hyx")}).out,
              "Added 0, updated 1, unchanged 0, unreadable 0.\n");

    fs::remove(dir.path() / "tests" / "deep" / "ddi.hyx");
    EXPECT_EQ(tool({"catalog", "prune"}).out, "Removed 1.\n");
    EXPECT_EQ(tool({"catalog", "prune"}).out, "Removed 0.\n");
    EXPECT_EQ(json({"catalog", "list", "--format", "json"})["entries"].size(), 2u);
}

TEST_F(HyxtoolCatalog, StandardChecksAndTheirControlChart) {
    fs::copy_file(kStandard, dir.path() / "std.hyx");
    auto r = tool({"catalog", "control-chart", "--serial", "HYX1067", "-o", dir.file("c.png")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "A control chart needs at least 2 standard checks of HYX1067; 0 found.\n");
    for (const char* report : {"r1.pdf", "r2.pdf", "r3.pdf"}) {
        r = tool({"standard-check", dir.file("std.hyx"), "-o", dir.file(report)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    auto checks = json({"catalog", "checks", "--serial", "HYX1067", "--format", "json"});
    ASSERT_EQ(checks["checks"].size(), 3u);
    const auto& c = checks["checks"][0];
    std::vector<std::string> keys;
    for (auto it = c.begin(); it != c.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"time", "serial", "test", "offset", "rms", "report",
                                              "user"}));
    EXPECT_EQ(c["test"], dir.file("std.hyx"));
    EXPECT_EQ(c["report"], dir.file("r1.pdf"));
    EXPECT_NEAR(c["offset"].get<double>(), 0, 1e-9);

    for (const char* out : {"c.png", "c.svg", "c.pdf"}) {
        r = tool({"catalog", "control-chart", "--serial", "HYX1067", "-o", dir.file(out)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_GT(fs::file_size(dir.file(out)), 1000u) << out;
    }

    // The check, the offset stored into the copy, the copy, the report and the charts are
    // all in the audit trail.
    auto events = json({"audit", "list", "--format", "json"})["events"];
    std::map<std::string, int> actions;
    bool chartWritten = false;
    for (const auto& e : events) {
        ++actions[e["action"].get<std::string>()];
        if (e["path"] == dir.file("c.svg")) {
            chartWritten = e["action"] == "write" && e["detail"] == "catalog control-chart";
        }
    }
    EXPECT_EQ(actions["check"], 3);
    EXPECT_EQ(actions["offset"], 3);
    EXPECT_GE(actions["write"], 9);
    EXPECT_TRUE(chartWritten);
}

TEST_F(HyxtoolCatalog, PythonRecomputesTheChainAndATamperedFileIsCaught) {
    ASSERT_EQ(tool({"catalog", "add", (kSamples / "sample.hyx").string(),
                    (kSamples / "sample-ddi.hyx").string()})
                  .exitCode,
              0);
    fs::copy_file(kSamples / "sample.hyx", dir.path() / "copy.hyx");
    ASSERT_EQ(tool({"catalog", "add", dir.file("copy.hyx")}).exitCode, 0);
    auto r = tool({"audit", "verify"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Audit trail intact: 3 events.\n");
    auto list = tool({"audit", "list", "--format", "json"});
    ASSERT_EQ(list.exitCode, 0);
    std::ofstream(dir.file("events.json")) << list.out;

    const auto check = hyx::testsupport::runPython(R"(
import hashlib, json, sys
events = json.load(open(sys.argv[1]))["events"]
assert list(events[0].keys()) == ["seq", "time", "user", "host", "action", "path", "sha256",
                                  "detail", "hash"], events[0].keys()
prev = "0" * 64
for e in events:
    parts = [prev, str(e["seq"])] + ["" if e[k] is None else e[k] for k in
             ("time", "user", "host", "action", "path", "sha256", "detail")]
    h = hashlib.sha256("\x1f".join(parts).encode("utf-8")).hexdigest()
    assert h == e["hash"], (e["seq"], h, e["hash"])
    prev = h
assert events[2]["sha256"] == hashlib.sha256(open(events[2]["path"], "rb").read()).hexdigest()
print("chain ok", len(events))
)",
                                                   {dir.file("events.json")}, true);
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(check.output, "chain ok 3\n");

    const auto tamper = hyx::testsupport::runPython(R"(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("DROP TRIGGER audit_no_update; UPDATE audit SET path = '/elsewhere' WHERE seq = 2;")
db.commit()
)",
                                                    {catalog}, true);
    ASSERT_EQ(tamper.exitCode, 0) << tamper.output;
    r = tool({"audit", "verify"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Audit trail broken at event 2: its content does not match its hash\n");
}

TEST_F(HyxtoolCatalog, ACatalogThatCannotBeOpenedExitsTwoWithoutThePassword) {
    const struct {
        std::string location, shown;
    } cases[] = {
        {dir.file("missing/folder/c.sqlite"), dir.file("missing/folder/c.sqlite")},
        {"postgresql://anna:TopSecret@127.0.0.1:1/lab", "postgresql://anna@127.0.0.1:1/lab"},
        {dir.file("catalog.db"), dir.file("catalog.db")},
    };
    for (const auto& c : cases) {
        catalog = c.location;
        for (auto words : std::vector<std::vector<std::string>>{
                 {"catalog", "list"}, {"audit", "verify"}, {"catalog", "checks"}}) {
            auto r = tool(words);
            EXPECT_EQ(r.exitCode, 2) << c.location;
            EXPECT_NE(r.err.find("Cannot open the catalog " + c.shown + ": "), std::string::npos)
                << r.err;
            EXPECT_EQ(r.err.find("TopSecret"), std::string::npos) << r.err;
        }
    }
}

// Several hyxtool processes file into one catalog at once.
void concurrentAdds(const std::string& location, const e2e::ScratchDir& dir) {
    constexpr int kProcesses = 5;
    for (int p = 0; p < kProcesses; ++p) {
        fs::create_directories(dir.path() / ("p" + std::to_string(p)));
        for (int i = 0; i < 4; ++i)
            fs::copy_file(kSamples / "sample.hyx",
                          dir.path() / ("p" + std::to_string(p)) / (std::to_string(i) + ".hyx"));
    }
    std::vector<std::thread> threads;
    std::vector<e2e::RunResult> results(kProcesses);
    for (int p = 0; p < kProcesses; ++p)
        threads.emplace_back([&, p] {
            results[static_cast<std::size_t>(p)] =
                e2e::hyxtool({"catalog", "add", dir.file("p" + std::to_string(p)),
                              (kSamples / "sample.hyx").string(), "--catalog", location});
        });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r.exitCode, 0) << r.err;
    auto list = e2e::hyxtool({"--catalog", location, "catalog", "list", "--format", "json"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(nlohmann::json::parse(list.out)["entries"].size(),
              static_cast<std::size_t>(kProcesses * 4 + 1));
    auto verify = e2e::hyxtool({"--catalog", location, "audit", "verify"});
    EXPECT_EQ(verify.out,
              "Audit trail intact: " + std::to_string(kProcesses * 4 + 1) + " events.\n");
}

TEST_F(HyxtoolCatalog, ConcurrentProcessesOnAnSqliteFile) {
    concurrentAdds(catalog, dir);
}

TEST_F(HyxtoolCatalog, ConcurrentProcessesOnAPostgresServer) {
    concurrentAdds(PgServer::shared().createDatabase(), dir);
}

}  // namespace

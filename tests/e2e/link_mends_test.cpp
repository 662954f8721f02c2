// The instrument link when the line or the instrument misbehaves: a slow line that answers
// after the rate probe's time-out, a refused rate change, an unreadable stage, a firmware
// that only names itself in "help", and two programs at the same document file.
#include <gtest/gtest.h>

#include <filesystem>

#include "comm/port_discovery.h"
#include "comm/record_download.h"
#include "model/test_document.h"
#include "sim_link.h"
#include "sim_process.h"
#include "support/file_lock.h"

using namespace hyx;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<SerialCommHYX> connect(const e2e::Sim& sim) {
    return e2e::openSimulator(sim);
}

}  // namespace

// Every answer starts 0.26 s after its command: longer than the rate probe waits, so the
// probe's first attempt times out and its answer comes late. It must never be read as the
// answer to a later command.
TEST(SlowLine, AnswersStayInStepWithTheirCommands) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--records", "40", "--answer-delay", "0.26"}, dir);
    auto comm = connect(sim);
    EXPECT_EQ(comm->firmwareString(), "HYX 1.42");
    EXPECT_EQ(comm->getSerial(), "HYX1067");
    EXPECT_EQ(comm->query("get -batt"), "6.4V");

    auto doc = createEmptyData();
    EXPECT_EQ(downloadInto(*comm, doc).added, 40);
    EXPECT_EQ(getDocText(*doc, key::serial), "HYX1067");
    EXPECT_EQ(recordCount(*doc), 40u);
    // The same data set is recognised as the same.
    EXPECT_FALSE(deviceHasOtherData(*comm, *doc));
    comm->close();
}

TEST(SlowLine, HyxtoolDownloadsAndEraseReportsTheTruth) {
    e2e::ScratchDir dir;
    {
        // A running test makes the instrument refuse to erase: the command must fail.
        e2e::Sim sim({"--start-test", "--speed", "60", "--answer-delay", "0.26"}, dir);
        auto r = e2e::hyxtool({"erase", sim.path(), "--yes"}, 120);
        EXPECT_NE(r.exitCode, 0) << r.out << r.err;
        EXPECT_EQ(r.out.find("Done erasing data"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("Erase failed!"), std::string::npos) << r.err;
    }
    e2e::Sim sim({"--records", "35", "--answer-delay", "0.26"}, dir);
    std::string file = dir.file("slow.hyx");
    auto r = e2e::hyxtool({"download", sim.path(), "-o", file}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(e2e::recordsOf(file), sim.records());
    EXPECT_EQ(getDocText(*readTestFile(file), key::serial), "HYX1067");
    // Downloading again into the same file: the same data set, nothing new.
    r = e2e::hyxtool({"download", sim.path(), "-o", file}, 120);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("No new records"), std::string::npos) << r.out << r.err;

    r = e2e::hyxtool({"erase", sim.path(), "--yes"}, 120);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Done erasing data"), std::string::npos);
    EXPECT_TRUE(sim.records().empty());
}

TEST(InstrumentRefusals, RefusedRateChangeDownloadsAt9600) {
    for (const char* refusal : {"ERROR", "LOW BAT"}) {
        SCOPED_TRACE(refusal);
        e2e::ScratchDir dir;
        e2e::Sim sim({"--records", "65", "--refuse-baud", refusal}, dir);
        auto comm = connect(sim);
        EXPECT_EQ(comm->getSmartDump(), sim.records());
        EXPECT_EQ(comm->port().baudRate(), 9600);
        EXPECT_EQ(comm->query("get -sn", true, std::nullopt, false), "HYX1067");
    }
}

TEST(InstrumentRefusals, UnreadableStageKeepsTheRecords) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--records", "50", "--unreadable-stage", "1"}, dir);
    std::string file = dir.file("stages.hyx");
    auto r = e2e::hyxtool({"download", sim.path(), "-o", file}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("stage 2 of 2"), std::string::npos) << r.err;
    auto doc = readTestFile(file);
    EXPECT_EQ(recordCount(*doc), 50u);
    EXPECT_EQ(doc->get(key::stages)->items().size(), 1u);
}

TEST(InstrumentRefusals, VersionFromHelpIsUsedForDownloadAndScreen) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--records", "10", "--firmware", "?", "--help-version", "HYX 1.42"}, dir);
    std::string file = dir.file("old.hyx");
    auto r = e2e::hyxtool({"download", sim.path(), "-o", file}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(getDocText(*readTestFile(file), key::firmware), "HYX 1.42");
    r = e2e::hyxtool({"screen", sim.path()}, 60);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(DocumentFile, ASecondDownloadIntoALockedFileIsRefused) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--records", "30"}, dir);
    std::string file = dir.file("shared.hyx");
    auto r = e2e::hyxtool({"download", sim.path(), "-o", file}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto size = fs::file_size(file);
    {
        DocumentLock held(file);  // another download is at work on the file
        r = e2e::hyxtool({"download", sim.path(), "-o", file, "--append"}, 60);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find("is being changed by another download"), std::string::npos) << r.err;
        std::string fresh = dir.file("fresh.hyx");
        DocumentLock held2(fresh);
        r = e2e::hyxtool({"download", sim.path(), "-o", fresh}, 60);
        EXPECT_NE(r.exitCode, 0);
    }
    EXPECT_EQ(fs::file_size(file), size);
    EXPECT_FALSE(fs::exists(dir.file("fresh.hyx")));  // the lock's empty file is gone
}

TEST(DocumentFile, ConflictCopyIsWrittenOnlyAfterASuccessfulDownload) {
    e2e::ScratchDir dir;
    std::string file = dir.file("mine.hyx");
    {
        e2e::Sim other({"--records", "20", "--seed", "9"}, dir);
        ASSERT_EQ(e2e::hyxtool({"download", other.path(), "-o", file}, 120).exitCode, 0);
    }
    auto mine = e2e::recordsOf(file);
    {
        // The instrument holds another data set and its cable is pulled mid-download.
        e2e::Sim sim({"--records", "200", "--seed", "4", "--pull-cable-after", "2:ack"}, dir);
        auto r = e2e::hyxtool({"download", sim.path(), "-o", file, "--on-conflict", "save"}, 120);
        EXPECT_NE(r.exitCode, 0);
    }
    EXPECT_FALSE(fs::exists(dir.file("mine-saved.hyx")));
    EXPECT_EQ(e2e::recordsOf(file), mine);

    e2e::Sim sim({"--records", "200", "--seed", "4"}, dir);
    auto r = e2e::hyxtool({"download", sim.path(), "-o", file, "--on-conflict", "save"}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(e2e::recordsOf(dir.file("mine-saved.hyx")), mine);
    EXPECT_EQ(e2e::recordsOf(file), sim.records());
    EXPECT_FALSE(fs::exists(dir.file("mine-saved-2.hyx")));
}

// hyxtool and the link against hyx-sim where the instrument holds another test than the file,
// cannot describe its test, cannot report a running test, or sends something that is not a
// screen; and a line whose answers come 0.6 s late.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/test_document.h"
#include "sim_link.h"
#include "sim_process.h"

using namespace hyx;
namespace fs = std::filesystem;

namespace {

std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// After an erase and a new test the instrument's records do not continue the file's: with
// or without --append that is a conflict, cancelled by default (the file unchanged, exit 1)
// or saved aside with --on-conflict save.
TEST(DownloadConflict, AnotherTestIsNeverAppended) {
    e2e::ScratchDir dir;
    std::string file = dir.file("a.hyx");
    {
        e2e::Sim first({"--records", "40", "--seed", "3"}, dir);
        ASSERT_EQ(e2e::hyxtool({"download", first.path(), "-o", file}, 120).exitCode, 0);
    }
    const std::string before = bytesOf(file);
    const auto mine = e2e::recordsOf(file);
    // A shorter test with another sample: its records are not the file's.
    e2e::Sim other({"--records", "25", "--seed", "8"}, dir);
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--append"}, std::vector<std::string>{},
          std::vector<std::string>{"--append", "--on-conflict", "cancel"}}) {
        std::vector<std::string> args{"download", other.path(), "-o", file};
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = e2e::hyxtool(args, 120);
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(r.err.find("different data set"), std::string::npos) << r.err;
        EXPECT_EQ(bytesOf(file), before);
    }
    EXPECT_FALSE(fs::exists(dir.file("a-saved.hyx")));
    auto usage = e2e::hyxtool({"download", other.path(), "-o", file, "--on-conflict", "discard"});
    EXPECT_NE(usage.exitCode, 0);
    EXPECT_EQ(bytesOf(file), before);

    auto r = e2e::hyxtool(
        {"download", other.path(), "-o", file, "--append", "--on-conflict", "save"}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(e2e::recordsOf(dir.file("a-saved.hyx")), mine);
    EXPECT_EQ(e2e::recordsOf(file), other.records());
}

// A test description, stage type or calibration answer the instrument cannot give costs no
// records: exit 0, a warning naming what is missing, and everything else in the file.
TEST(DownloadIncomplete, RecordsAreKeptWithAWarning) {
    struct Case {
        std::string answer, missing;
    } cases[] = {{"get -test=", "the test description"},
                 {"get -test=ERROR", "the test description"},
                 {"get stage 0=ERROR", "the type of the first stage"},
                 {"get wtfactory=ERROR", "the factory weight calibration"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        e2e::ScratchDir dir;
        e2e::Sim sim({"--records", "30", "--answer", c.answer}, dir);
        std::string file = dir.file("t.hyx");
        auto r = e2e::hyxtool({"download", sim.path(), "-o", file}, 120);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("Warning: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.missing), std::string::npos) << r.err;
        EXPECT_EQ(e2e::recordsOf(file), sim.records());
        auto doc = readTestFile(file);
        EXPECT_EQ(getDocText(*doc, key::serial), "HYX1067");
        EXPECT_EQ(getDocText(*doc, key::dtype), "DVS");
    }
}

// Every answer 0.6 s after its command (longer than the rate probe waits): the answers stay
// with their commands, the records arrive whole and an erase is reported as what happened.
TEST(SlowLine, SixTenthsOfASecondPerAnswer) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--records", "35", "--answer-delay", "0.6"}, dir);
    {
        auto comm = e2e::openSimulator(sim);
        EXPECT_EQ(comm->firmwareString(), "HYX 1.42");
        EXPECT_EQ(comm->query("get -batt"), "6.4V");
        EXPECT_GT(comm->getTime(), 0);
        EXPECT_EQ(comm->getNumRecords(), 35);
        comm->close();
    }
    std::string file = dir.file("slow.hyx");
    auto r = e2e::hyxtool({"download", sim.path(), "-o", file}, 180);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(e2e::recordsOf(file), sim.records());
    r = e2e::hyxtool({"erase", sim.path(), "--yes"}, 180);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Done erasing data"), std::string::npos) << r.out << r.err;
    EXPECT_TRUE(sim.records().empty());
}

// An erase whose answer is lost on the line is judged by the record count.
TEST(Erase, LostAnswerIsCheckedByTheRecordCount) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--records", "20", "--answer", "erase -y=NOPE"}, dir);
    auto r = e2e::hyxtool({"erase", sim.path(), "--yes"}, 120);
    // An answer other than OK is a refusal, whatever the count says.
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("Erase failed!"), std::string::npos) << r.err;
}

// stop-test never reads an unreadable ping answer as "no test is running".
TEST(StopTest, UnreadablePingIsAnError) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--start-test", "--speed", "60", "--answer", "ping=ERROR"}, dir);
    auto r = e2e::hyxtool({"stop-test", sim.path()}, 120);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_EQ(r.out.find("No test is running"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("could not be read"), std::string::npos) << r.err;
    EXPECT_EQ(e2e::hyxtool({"stop-test", e2e::Sim({}, dir).path()}, 60).exitCode, 0);
}

// Firmware without the ping: the gate is checked before starting, the running test is read
// from "get -stage", and when that cannot be read either the command says so at once.
TEST(StartTest, FirmwareWithoutPing) {
    {
        const char* command = "standard-test";
        e2e::ScratchDir dir;
        {
            e2e::Sim sim({"--firmware", "HYX 1.27"}, dir);
            auto r = e2e::hyxtool({command, sim.path()}, 90);
            EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
            EXPECT_NE(r.out.find("running: stage 1 of 2"), std::string::npos) << r.out << r.err;
            EXPECT_EQ(e2e::count(sim.transcript(), "ping"), 0);
        }
        e2e::Sim sim({"--firmware", "HYX 1.27", "--answer", "get -stage=ERROR"}, dir);
        auto r = e2e::hyxtool({command, sim.path()}, 90);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.err.find("cannot be confirmed"), std::string::npos) << r.err;
        EXPECT_EQ(e2e::count(sim.transcript(), "run -wizard"), 1);
    }
}

// An answer that is not a screen is refused with its reason, never drawn as a blank.
TEST(Screen, AnswerThatIsNoScreenExitsOne) {
    struct Case {
        std::vector<std::string> answers;
        std::string reason;
    } cases[] = {
        {{"--answer", "scr=garbage"}, "answer to 'scr' is not a screen image: 0 columns"},
        {{"--answer", "scr=ERROR", "--answer", "get scr=ERROR"},
         "answer to 'get scr' is not a screen image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        e2e::ScratchDir dir;
        e2e::Sim sim(c.answers, dir);
        auto r = e2e::hyxtool({"screen", sim.path(), "--ascii"}, 60);
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    e2e::ScratchDir dir;
    e2e::Sim slow({"--answer", "scr=ERROR"}, dir);
    auto r = e2e::hyxtool({"screen", slow.path(), "--ascii"}, 60);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find('#'), std::string::npos);
}

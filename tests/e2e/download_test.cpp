// Record downloads from the simulated instrument, with lossy lines and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "comm/port_discovery.h"
#include "comm/record_download.h"
#include "model/object_stream.h"
#include "model/test_document.h"
#include "sim_link.h"
#include "sim_process.h"
#include "support/monotonic_clock.h"

using namespace hyx;

namespace {

std::unique_ptr<SerialCommHYX> connect(const e2e::Sim& sim) {
    return e2e::openSimulator(sim, 2.0);
}

// The download commands the instrument received: dump, ack and nack.
std::vector<std::string> dumpCommands(const e2e::Sim& sim) {
    std::vector<std::string> out;
    for (const auto& l : sim.transcript())
        if (l.rfind("dump -all", 0) == 0 || l.rfind("dump -range", 0) == 0 || l == "ack" ||
            l == "nack")
            out.push_back(l);
    return out;
}

}  // namespace

TEST(Download, ReceivesExactlyTheStoredRecords) {
    for (long n : {0L, 1L, 95L, 5000L}) {
        SCOPED_TRACE(n);
        e2e::ScratchDir dir;
        e2e::Sim sim({"--records", std::to_string(n), "--seed", std::to_string(n + 3)}, dir);
        auto comm = connect(sim);
        auto records = comm->getSmartDump();
        EXPECT_EQ(records, sim.records());
        EXPECT_EQ(static_cast<long>(records.size()), n);
        comm->close();
        auto commands = dumpCommands(sim);
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.front(), "dump -all 30");
        EXPECT_EQ(static_cast<long>(commands.size()), n == 0 ? 1 : 1 + (n + 29) / 30);
        // The line goes to 115200 for the download and back to 9600 after it.
        auto t = sim.transcript();
        EXPECT_NE(std::find(t.begin(), t.end(), "set -baud 4"), t.end());
        EXPECT_EQ(t.back(), "set -baud 0");
    }
}

TEST(Download, ContinuesFromARecordId) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--records", "95"}, dir);
    auto comm = connect(sim);
    auto records = comm->getSmartDump(90);
    auto stored = sim.records();
    EXPECT_EQ(records, std::vector<std::string>(stored.begin() + 90, stored.end()));
    EXPECT_EQ(dumpCommands(sim).front(), "dump -range 90 30");
}

TEST(Download, RecoversFromBadPacketsAndAckErrors) {
    struct Case {
        const char* name;
        std::vector<std::string> simArgs;
        std::vector<std::string> commands;  // the download commands received first
        bool fails = false;                 // a packet that never verifies is refused, not stored
    };
    const Case cases[] = {
        {"first packet fails twice",
         {"--bad-checksum", "1,2"},
         {"dump -all 30", "dump -all 15", "dump -all 8", "ack"}},
        {"first packet always fails",
         {"--bad-checksum", "1,2,3"},
         {"dump -all 30", "dump -all 15", "dump -all 8"},
         true},
        {"later packet repeated", {"--bad-checksum", "2"}, {"dump -all 30", "ack", "nack", "ack"}},
        {"ERROR to ack", {"--ack-error", "2"}, {"dump -all 30", "ack", "ack", "ack", "ack"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::ScratchDir dir;
        std::vector<std::string> args{"--records", "95"};
        args.insert(args.end(), c.simArgs.begin(), c.simArgs.end());
        e2e::Sim sim(args, dir);
        auto comm = connect(sim);
        if (c.fails) {
            EXPECT_THROW(comm->getSmartDump(), CommError);
        } else {
            EXPECT_EQ(comm->getSmartDump(), sim.records());
        }
        auto commands = dumpCommands(sim);
        ASSERT_GE(commands.size(), c.commands.size());
        EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + c.commands.size()),
                  c.commands);
    }
}

// A line that stops answering, a cable pulled or an instrument that never stops answering
// "ERROR": the download fails with a message in bounded time and the document is unchanged.
TEST(Download, FailsCleanlyAndLeavesTheDocumentAlone) {
    struct Case {
        const char* name;
        std::vector<std::string> simArgs;
    };
    const Case cases[] = {
        {"stalled line", {"--stall-after", "3:ack"}},
        {"pulled cable", {"--pull-cable-after", "3:ack"}},
        {"endless ERROR to ack", {"--ack-error", "1000000"}},
    };
    // A ManualClock gives the simulator up to 50 ms of real time per wait on the line; the
    // stalled line's time-outs and the pauses around reopening the port then pass at once.
    ManualClock clock(MonotonicClock::Duration(0.05));
    ScopedMonotonicClock useClock(clock);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::ScratchDir dir;
        std::vector<std::string> args{"--records", "300"};
        args.insert(args.end(), c.simArgs.begin(), c.simArgs.end());
        e2e::Sim sim(args, dir);
        auto comm = connect(sim);
        comm->port().setReadTimeout(0.5);
        auto doc = createEmptyData();
        std::string before = writeObjectStream(doc, LineEnd::CRLF);
        auto start = std::chrono::steady_clock::now();
        bool failed = false;
        try {
            downloadInto(*comm, doc);
        } catch (const std::runtime_error& e) {
            failed = true;
            EXPECT_FALSE(std::string(e.what()).empty());
        }
        EXPECT_TRUE(failed);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        EXPECT_EQ(writeObjectStream(doc, LineEnd::CRLF), before);
        comm->close();
    }
}

TEST(Download, HyxtoolWritesATestFile) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--records", "95"}, dir);
    std::string file = dir.file("out.hyx");
    auto r = e2e::hyxtool({"download", sim.path(), "-o", file}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto doc = readObjectStreamFile(file);
    auto data = doc->get("data");
    ASSERT_TRUE(data);
    auto stored = sim.records();
    ASSERT_EQ(data->items().size(), stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(data->items()[i]->asText(), stored[i]);
}

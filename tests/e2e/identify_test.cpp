// Identification of the simulated instrument at both rates and in its unusual states.
#include <gtest/gtest.h>

#include <algorithm>

#include "comm/port_discovery.h"
#include "sim_process.h"
#include "support/monotonic_clock.h"

using namespace hyx;

namespace {

int count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Time on this side of the line is a ManualClock: each wait gives the simulator up to 50 ms of
// real time to answer and then counts as the full poll period, so the probes of a silent rate
// and the waits on an echoing line take a fraction of their clock time.
class PeerTime {
public:
    PeerTime() : use_(clock_) {}

private:
    ManualClock clock_{MonotonicClock::Duration(0.05)};
    ScopedMonotonicClock use_;
};

IdentifyOptions probeOptions() {
    IdentifyOptions o;
    o.timeout = 0.25;
    return o;
}

}  // namespace

TEST(Identify, RecognisesTheInstrumentAndReadsItsFirmware) {
    struct Case {
        const char* name;
        std::vector<std::string> simArgs;
        std::string firmwareStr;
        std::vector<int> firmware;
        bool lostAt9600;  // the 9600 probes went unanswered
    };
    const Case cases[] = {
        {"9600 baud", {}, "HYX 1.42", {1, 42}, false},
        {"left at 115200 baud", {"--rate", "115200"}, "HYX 1.42", {1, 42}, true},
        {"three-part version", {"--firmware", "HYX 1.52.20"}, "HYX 1.52.20", {1, 52, 20}, false},
        {"very old firmware answers ?", {"--firmware", "?"}, "?", {1, 10}, false},
    };
    PeerTime time;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::ScratchDir dir;
        e2e::Sim sim(c.simArgs, dir);
        EXPECT_EQ(identify(sim.path(), probeOptions()), std::optional<std::string>("HYX"));
        SerialCommOptions options;
        options.timeout = 0.25;
        auto result = createCommunicator(sim.path(), options, probeOptions());
        ASSERT_TRUE(result.comm);
        EXPECT_EQ(result.deviceType, std::optional<std::string>("HYX"));
        EXPECT_EQ(result.comm->firmwareVersion(), c.firmware);
        if (c.firmwareStr != "?") {
            EXPECT_EQ(result.comm->firmwareString(), c.firmwareStr);
        }
        EXPECT_EQ(result.comm->getSerial(), "HYX1067");
        result.comm->close();
        auto transcript = sim.transcript();
        EXPECT_EQ(count(transcript, "help") > 0, c.firmwareStr == "?");
        EXPECT_EQ(!sim.notes().empty(), c.lostAt9600);
    }
}

TEST(Identify, ReportsUploaderAndEchoingLines) {
    struct Case {
        std::vector<std::string> simArgs;
        std::string message;  // start of the failure text
    };
    const Case cases[] = {
        {{"--firmware", "uploader"}, "The firmware uploader is active in your device."},
        {{"--firmware", "uploader-waiting"},
         "The firmware uploader in your device is looking for a connection."},
        {{"--echo"}, ""},
    };
    PeerTime time;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.simArgs[0]);
        e2e::ScratchDir dir;
        e2e::Sim sim(c.simArgs, dir);
        try {
            identify(sim.path(), probeOptions());
            ADD_FAILURE() << "identification succeeded";
        } catch (const CommError& e) {
            std::string text = e.what();
            if (c.message.empty()) {
                EXPECT_NE(text.find("echo"), std::string::npos) << text;
            } else {
                EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
            }
        }
    }
}

TEST(Identify, FirmwareBelowThePingGate) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--firmware", "HYX 1.27", "--start-test", "--speed", "600"}, dir);
    PeerTime time;
    SerialCommOptions options;
    auto result = createCommunicator(sim.path(), options);
    ASSERT_TRUE(result.comm);
    auto& comm = *result.comm;
    EXPECT_FALSE(comm.hasPing());
    EXPECT_FALSE(comm.isTestRunning());
    EXPECT_EQ(comm.getCurStage(), -1);
    comm.startTest();
    comm.changeBaud(115200);
    comm.close();
    auto transcript = sim.transcript();
    EXPECT_EQ(count(transcript, "ping"), 0);
    EXPECT_EQ(count(transcript, "run -wizard"), 1);
    EXPECT_EQ(count(transcript, "set -baud 4"), 0);
}

// The rate probe itself is covered above; at 9600 baud the command runs without waiting out
// the silent probes.
TEST(Identify, HyxtoolIdentify) {
    e2e::ScratchDir dir;
    e2e::Sim sim({}, dir);
    auto r = e2e::hyxtool({"identify", sim.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("HYX"), std::string::npos) << r.out;
}

// The query engine, rate probe, firmware identification, keep-alive and packet checksum,
// against a scripted instrument. Time is a ManualClock: every wait for a silent instrument
// passes at once, and the time-outs are checked on that clock.
#include <gtest/gtest.h>

#include "comm/serial_comm_hyx.h"
#include "comm_fake_hyx.h"
#include "support/bus_topics.h"

using namespace hyx;
using namespace hyx::testsupport;

namespace {

class FakeTimer : public OneShotTimer {
public:
    explicit FakeTimer(std::function<void()> tick) : tick(std::move(tick)) {}
    void start(double s) override {
        running = true;
        seconds = s;
        ++starts;
    }
    void stop() override { running = false; }
    bool isRunning() const override { return running; }
    void fire() {
        running = false;
        tick();
    }
    std::function<void()> tick;
    bool running = false;
    double seconds = 0;
    int starts = 0;
};

class CommTest : public ::testing::Test {
protected:
    void TearDown() override {
        setEventLoopHook({});
        setTimerFactory({});
    }

    std::unique_ptr<SerialCommHYX> connect(SerialCommOptions options = fastOptions()) {
        auto t = std::make_unique<ScriptedTransport>(fake.responder());
        port = t.get();
        return std::make_unique<SerialCommHYX>(std::move(t), options);
    }

    double elapsedSince(double start) const { return monotonicSeconds() - start; }

    ManualClock clock;
    ScopedMonotonicClock useClock{clock};
    FakeHyx fake;
    ScriptedTransport* port = nullptr;
};

TEST_F(CommTest, FramesCommandsAndAnswers) {
    auto comm = connect();
    fake.overrides["multi"] = {"  first\rsecond > junk"};
    struct Case {
        std::string cmd;
        bool includeCR;
        std::string written;
        std::string answer;
    } cases[] = {
        {"get -batt", true, "get -batt\r", "100%"},        {"", true, "\r", ""},
        {"multi", true, "multi\r", "first\rsecond"},       {"5", false, "5", "ERROR"},
        {"get \xc3\xa9", true, "get \xc3\xa9\r", "ERROR"},
    };
    for (const auto& c : cases) {
        port->clearWrites();
        EXPECT_EQ(comm->query(c.cmd, c.includeCR), c.answer) << c.cmd;
        ASSERT_EQ(port->writes().size(), 1u) << c.cmd;
        EXPECT_EQ(port->writes()[0], c.written);
    }
}

TEST_F(CommTest, ConstantAnswersAreCachedForTheConnection) {
    auto comm = connect();
    EXPECT_EQ(fake.count("get -ver"), 1u);  // read once while connecting
    EXPECT_EQ(comm->getSerial(), "HYX1067");
    EXPECT_EQ(comm->getSerial(), "HYX1067");
    EXPECT_EQ(comm->getFirmwareVersion(), "HYX 1.52.20");
    EXPECT_EQ(fake.count("get -sn"), 1u);
    EXPECT_EQ(fake.count("get -ver"), 1u);
    fake.serial = "HYX2000";
    EXPECT_EQ(comm->getSerial(true), "HYX2000");
}

TEST_F(CommTest, NestedQueryWhileWaitingGetsEmptyAnswerAndWritesNothing) {
    auto comm = connect();
    comm->getSerial();
    fake.overrides["slow"] = {"<silent>"};
    std::string nested = "unset", cached;
    bool busySeen = false;
    setEventLoopHook([&] {
        if (nested != "unset") return;
        busySeen = comm->isLineBusy();
        nested = comm->query("get -batt");
        cached = comm->query("get -sn");
        port->feed("done\r\n>");
    });
    EXPECT_EQ(comm->query("slow"), "done");
    EXPECT_TRUE(busySeen);
    EXPECT_EQ(nested, "");
    EXPECT_EQ(cached, "HYX1067");
    EXPECT_EQ(fake.count("get -batt"), 0u);
    EXPECT_FALSE(comm->isLineBusy());
    EXPECT_DOUBLE_EQ(port->readTimeout(), 0.3);  // restored
}

TEST_F(CommTest, AttemptsAreLimitedAndFailureIsReported) {
    auto comm = connect();
    fake.overrides["get -batt"] = {"<silent>", "<silent>", "late"};
    EXPECT_EQ(comm->query("get -batt"), "late");
    EXPECT_EQ(fake.count("get -batt"), 3u);

    fake.overrides["get -batt"] = {"<silent>", "<silent>", "<silent>"};
    double start = monotonicSeconds();
    try {
        comm->query("get -batt");
        FAIL() << "no failure";
    } catch (const CommError& e) {
        EXPECT_STREQ(e.what(), "There was an error communicating with attached device.");
    }
    // Three attempts of the 0.3 s read time-out, each ending at the first poll past it; before
    // each resend the line must stay quiet for 0.3 s, so no late answer is left behind.
    EXPECT_GE(elapsedSince(start), 0.9 + 2 * 0.3);
    EXPECT_LT(elapsedSince(start), 0.9 + 2 * 0.3 + 3 * 0.15);
    EXPECT_EQ(fake.count("get -batt"), 6u);
    EXPECT_FALSE(comm->isLineBusy());
    EXPECT_EQ(comm->query("get -batt"), "100%");  // the line is usable afterwards
}

TEST_F(CommTest, PerAttemptLimitOverridesTheReadTimeout) {
    auto comm = connect();
    // The answer comes 1.5 s after the command: beyond the 0.3 s read time-out.
    fake.overrides["slow"] = {"<silent>", "<silent>", "<silent>", "<silent>"};
    double sent = 0;
    setEventLoopHook([&] {
        if (sent > 0 && elapsedSince(sent) > 1.5) port->feed("ok>");
    });
    sent = monotonicSeconds();
    EXPECT_EQ(comm->longTimeoutQuery("slow", 2.0), "ok");
    EXPECT_EQ(fake.count("slow"), 1u);
    EXPECT_LT(elapsedSince(sent), 1.5 + 0.15 + 1e-9);  // seen at the next poll

    sent = 0;                                      // now it never answers
    EXPECT_THROW(comm->query("slow"), CommError);  // three attempts of 0.3 s
    EXPECT_EQ(fake.count("slow"), 4u);
}

// A slow line: every answer arrives a while after its command, up to the 5 s read time-out
// of a connection. Answers whose first attempt timed out come late; each command must still
// get its own answer, never the late answer of the one before.
TEST_F(CommTest, AnswersStayWithTheirCommandsWhateverTheLatency) {
    for (double latency : {0.26, 0.6, 2.0, 4.9}) {
        SCOPED_TRACE(latency);
        fake.records = {record(0), record(1), record(2)};
        auto comm = connect();
        comm->port().setReadTimeout(5.0);
        port->setLatency(latency);
        EXPECT_EQ(comm->query("get -batt"), "100%");
        EXPECT_EQ(comm->getTime(), 409321604);
        EXPECT_EQ(comm->getNumRecords(), 3);
        EXPECT_EQ(comm->getSmartDump().size(), 3u);
        // A command whose per-attempt limit is shorter than the latency: its late answer is
        // taken for its own resend, and the next command gets the right one.
        EXPECT_EQ(comm->longTimeoutQuery("get -sn", 0.2), "HYX1067");
        EXPECT_EQ(comm->query("post"), "Code Good!");
        EXPECT_EQ(comm->erase(), "OK");
        EXPECT_EQ(comm->getNumRecords(), 0);
        comm->close();
    }
}

TEST_F(CommTest, PortErrorWhileWaitingReopensAndResends) {
    auto comm = connect();
    int opens = port->openCount();
    port->failWaiting(1);
    EXPECT_EQ(comm->query("get -batt"), "100%");
    EXPECT_EQ(port->openCount(), opens + 1);
    EXPECT_EQ(fake.count("get -batt"), 2u);
}

TEST_F(CommTest, WriteFailureEndsTheQueryAndFreesTheLine) {
    auto comm = connect();
    port->failWrite(true);
    EXPECT_THROW(comm->query("get -batt"), CommError);
    EXPECT_FALSE(comm->isLineBusy());
}

TEST_F(CommTest, RateProbeFindsAnInstrumentLeftAt115200) {
    auto t = std::make_unique<ScriptedTransport>(fake.responder());
    t->setPeerBaud(115200);
    port = t.get();
    SerialCommHYX comm(std::move(t), fastOptions());
    EXPECT_EQ(port->baudRate(), 115200);
    EXPECT_EQ(std::count(port->writes().begin(), port->writes().end(), "\r"), 4);
    EXPECT_EQ(comm.firmwareString(), "HYX 1.52.20");
}

TEST_F(CommTest, NoRateAnsweringFailsAndClosesThePort) {
    auto t = std::make_unique<ScriptedTransport>(fake.responder());
    t->setPeerBaud(4800);
    port = t.get();
    try {
        SerialCommHYX comm(std::move(t), fastOptions());
        FAIL() << "connected";
    } catch (const CommError& e) {
        EXPECT_STREQ(e.what(),
                     "No device was found on scripted.\nPlease make sure your device is turned on "
                     "and connected properly to your computer.");
    }
}

TEST_F(CommTest, FirmwareIdentification) {
    struct Case {
        std::deque<std::string> verAnswers;
        std::string help;
        std::string firmwareStr;
        std::vector<int> firmware;
    } cases[] = {
        {{"HYX 1.42"}, "", "HYX 1.42", {1, 42}},
        {{"ERROR", "HYX 1.30.1"}, "", "HYX 1.30.1", {1, 30, 1}},
        {{"ERROR", "ERROR", "ERROR"}, "", "Unknown", {0, 0}},
        {{"?"}, "HYX 1.20\rmore help", "HYX 1.20", {1, 20}},
        {{"HYX beta"}, "", "HYX beta", {0, 0}},
    };
    for (auto& c : cases) {
        fake = FakeHyx();
        fake.overrides["get -ver"] = c.verAnswers;
        fake.overrides["help"] = {c.help};
        auto comm = connect();
        EXPECT_EQ(comm->firmwareString(), c.firmwareStr);
        EXPECT_EQ(comm->firmwareVersion(), c.firmware);
    }
}

TEST_F(CommTest, BasicTestsRecogniseBootstrapStates) {
    struct Case {
        std::string version;
        std::string messageStart;  // empty: no message
    } cases[] = {
        {"HYX+1+2", "The firmware uploader is active in your device."},
        {"$", "The firmware uploader in your device is looking for a connection."},
        {"get -ver", "The commands sent to your device are being echoed"},
        {"HYX 1.42", ""},
        {"A+B", ""},
    };
    for (const auto& c : cases) {
        auto m = SerialComm::performBasicTests(c.version);
        if (c.messageStart.empty()) {
            EXPECT_FALSE(m) << c.version;
        } else {
            ASSERT_TRUE(m) << c.version;
            EXPECT_EQ(m->rfind(c.messageStart, 0), 0u) << *m;
        }
    }
}

TEST_F(CommTest, UploaderWithoutPromptIsReportedWhileConnecting) {
    fake.overrides["get -ver"] = {"<raw>$$$"};
    try {
        connect();
        FAIL() << "connected";
    } catch (const CommError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("The firmware uploader in your device is looking", 0),
                  0u);
    }
}

TEST_F(CommTest, RateChangeAnswerIsBoundedByTheReadTimeout) {
    auto comm = connect();
    fake.overrides["set -baud 4"] = {"<raw>O", "<raw>O", "<raw>O"};
    double start = monotonicSeconds();
    EXPECT_FALSE(comm->changeDeviceBaud("set -baud 4"));
    // Each of the three attempts waits out the 0.3 s read time-out once, no longer.
    EXPECT_NEAR(elapsedSince(start), 3 * 0.3, 1e-6);
    EXPECT_EQ(comm->changeDeviceBaud("set -baud 4"), "OK");
    // A refusal keeps both ends where they are: slower, but the line keeps working.
    for (const char* refusal : {"LOW BAT", "ERROR"}) {
        fake.overrides["set -baud 4"] = {refusal};
        comm->changeBaud(115200);
        EXPECT_EQ(port->baudRate(), 9600) << refusal;
        EXPECT_EQ(comm->query("get -batt"), "100%");
    }
    comm->changeBaud(115200);
    EXPECT_EQ(port->baudRate(), 115200);
}

TEST_F(CommTest, PacketChecksum) {
    struct Case {
        std::string packet;
        bool good;
    } cases[] = {
        {"0 80", true},
        {"A 97", true},
        {"\xff 31", true},
        {"\x80 65440", true},
        {makePacket({record(0), record(1)}), true},
        {"0 81", false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> records;
        std::string last;
        splitPacket(c.packet, records, last);
        EXPECT_EQ(SerialComm::verifyChecksum(c.packet, last), c.good) << c.packet;
    }
    std::string damaged = makePacket({record(0)});
    damaged[3] = '9';
    std::vector<std::string> records;
    std::string last;
    splitPacket(damaged, records, last);
    EXPECT_FALSE(SerialComm::verifyChecksum(damaged, last));
    EXPECT_THROW(SerialComm::verifyChecksum("1 abc", "1 abc"), CommError);
}

TEST_F(CommTest, FirstPingComesAfterPingRateSecondsOfSilence) {
    auto comm = connect();  // keep-alive period 5 s, on the default timers
    using Seconds = MonotonicClock::Duration;
    comm->startTimer();
    clock.advance(Seconds(4.9));
    runDueTimers();
    EXPECT_EQ(fake.count("ping"), 0u);
    comm->query("get -batt");  // traffic pushes the ping back
    clock.advance(Seconds(4.9));
    runDueTimers();
    EXPECT_EQ(fake.count("ping"), 0u);
    clock.advance(Seconds(0.2));
    runDueTimers();
    EXPECT_EQ(fake.count("ping"), 1u);
    clock.advance(Seconds(5));  // re-armed by the good answer
    runDueTimers();
    EXPECT_EQ(fake.count("ping"), 2u);
}

class KeepAliveTest : public CommTest {
protected:
    void SetUp() override {
        setTimerFactory([this](std::function<void()> tick) {
            auto t = std::make_unique<FakeTimer>(std::move(tick));
            timer = t.get();
            return t;
        });
        updates = Subscription(topics::updateRecords, [this](const RecordsUpdate& d) {
            reports.push_back({d.stage, d.readings, d.direction});
        });
        lost = Subscription(topics::lostConnection, [this](const NoData&) { ++lostCount; });
    }
    FakeTimer* timer = nullptr;
    Subscription updates, lost;
    std::vector<std::vector<long>> reports;
    int lostCount = 0;
};

TEST_F(KeepAliveTest, PingPublishesTheInstrumentState) {
    auto comm = connect();
    comm->startTimer();
    ASSERT_TRUE(timer && timer->running);
    EXPECT_EQ(timer->seconds, 5);
    fake.pingAnswer = "2 3 1";
    timer->fire();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (std::vector<long>{2, 3, 1}));
    EXPECT_TRUE(timer->running);
    EXPECT_EQ(lostCount, 0);
}

TEST_F(KeepAliveTest, ThreeBadPingsReportTheLostConnectionOnce) {
    auto comm = connect(fastOptions());
    comm->port().setReadTimeout(0.2);
    comm->startTimer();
    fake.overrides["ping"] = {"1 2 3 4", "<silent>", "x y z"};
    timer->fire();
    EXPECT_EQ(fake.count("ping"), 3u);
    EXPECT_EQ(lostCount, 1);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(timer->running);
    EXPECT_FALSE(comm->keepAliveWanted());
}

TEST_F(KeepAliveTest, StoppedKeepAliveIsRearmedByQueriesButSendsNothing) {
    auto comm = connect();
    comm->startTimer();
    comm->stopTimer();
    EXPECT_FALSE(timer->running);
    comm->query("get -batt");
    EXPECT_TRUE(timer->running);
    timer->fire();
    EXPECT_EQ(fake.count("ping"), 0u);
}

TEST_F(KeepAliveTest, OldFirmwareHasNoPingAndNoRunningTest) {
    fake.version = "HYX 1.27";
    fake.pingAnswer = "1 0 1";
    auto comm = connect();
    comm->startTimer();
    timer->fire();
    EXPECT_EQ(fake.count("ping"), 0u);
    EXPECT_FALSE(comm->isTestRunning());
    EXPECT_EQ(comm->startTest(), "OK");
    EXPECT_EQ(fake.commands.back(), "run -wizard");
    comm->changeBaud(115200);
    EXPECT_EQ(fake.count("set -baud 4"), 0u);
}

}  // namespace

// The connection logic: connect steps and failures, progress texts, the erase flow, the
// USB change watcher and port display names.
#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>

#include "comm/connection_controller.h"
#include "comm/serial_port.h"
#include "comm/usb_watcher.h"
#include "comm_fake_hyx.h"
#include "model/time_base.h"
#include "scripted_dialogs.h"
#include "support/bus_topics.h"
#include "support/monotonic_clock.h"

using namespace hyx;
using namespace hyx::testsupport;

namespace {

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctrl.identifyOptions().opener = [this](const std::string& path, const std::string& pretty,
                                               double) -> TransportPtr {
            if (openError) throw PortError(openFailureMessage(openError, pretty), openError);
            auto t = std::make_unique<ScriptedTransport>(fake.responder());
            if (silent) t->setPeerBaud(1);
            return t;
        };
        ctrl.identifyOptions().timeout = 0.2;
        ctrl.commOptions().settleSeconds = 0;
        ctrl.setStatusSink([this](const Status& s) {
            std::lock_guard<std::mutex> g(mutex);
            statuses.push_back(s.text);
        });
        ctrl.setStoreDefaultPort([this](const std::string& n) { storedPort = n; });
        ctrl.setEnvironmentSetup([this](const std::string& key) { environmentKey = key; });
        dialogs.defaultYes = true;
    }

    std::vector<std::string> sent(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& c : fake.commands)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }

    // Fails the environment step once the communicator exists.
    struct FailingController : ConnectionController {
        using ConnectionController::ConnectionController;
        bool fail = false;
        void setupEnvironment() override {
            if (fail) throw CommError(kCommErrorText);
            ConnectionController::setupEnvironment();
        }
    };

    FakeHyx fake;
    ScriptedDialogs dialogs;
    FailingController ctrl{dialogs};
    int openError = 0;
    bool silent = false;
    std::mutex mutex;
    std::vector<std::string> statuses;
    std::string storedPort, environmentKey;
    // Every wait passes at once: time-outs and pauses cost no real time.
    ManualClock clock;
    ScopedMonotonicClock useClock{clock};
};

TEST(ProgressText, DropsHoursAndPicksUnitWords) {
    struct Case {
        double eta;
        std::string text;
    } cases[] = {
        {3700, "Downloading 5 of 10 (1 minute 40 seconds remaining)"},
        {59, "Downloading 5 of 10 (59 seconds remaining)"},
        {0.4, "Downloading 5 of 10 (1 second remaining)"},
        {121, "Downloading 5 of 10 (2 minutes 1 second remaining)"},
        {7200, "Downloading 5 of 10 (0 seconds remaining)"},
    };
    for (const auto& c : cases) EXPECT_EQ(downloadProgressText(c.eta, 5, 10), c.text) << c.eta;
}

TEST_F(ConnectionTest, DownloadProgressMovesTheGaugeFrom5To95) {
    ctrl.progressBarCallback(50, 59, 5, 10);
    EXPECT_DOUBLE_EQ(ctrl.statusPercent(), 50);
    EXPECT_EQ(ctrl.statusText(), "Downloading 5 of 10 (59 seconds remaining)");
    ctrl.progressBarCallback(100, 0, 10, 10);
    EXPECT_DOUBLE_EQ(ctrl.statusPercent(), 95);
}

TEST_F(ConnectionTest, ConnectRunsTheStepsAndFilesTheInstrumentDocument) {
    ASSERT_TRUE(ctrl.connect("/dev/ttyUSB0 Silicon Labs CP2102"));
    ASSERT_NE(ctrl.comm(), nullptr);
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Initializing communication...", "Storing configuration...",
                                        "Setting up environment...", "Update device time...",
                                        "Pinging device..."}));
    EXPECT_EQ(storedPort, "/dev/ttyUSB0 Silicon Labs CP2102");
    EXPECT_EQ(environmentKey, "HYX1067-Untitled.hyx");
    EXPECT_EQ(ctrl.connectedPort(), "/dev/ttyUSB0");
    EXPECT_DOUBLE_EQ(ctrl.comm()->port().readTimeout(), 5.0);
    EXPECT_TRUE(ctrl.comm()->keepAliveWanted());
    EXPECT_EQ(fake.count("get -ver"), 4u);  // three while identifying, one while connecting
    EXPECT_EQ(sent("set -sec").size(), 1u);
    EXPECT_EQ(fake.count("ping"), 1u);
    EXPECT_TRUE(dialogs.boxes.empty());

    ctrl.disconnect();
    EXPECT_EQ(ctrl.comm(), nullptr);
    EXPECT_TRUE(ctrl.connectedPort().empty());
}

TEST_F(ConnectionTest, RefusedConnectionsSayWhy) {
    ManualClock clock;  // the silent port's probes time out without real waiting
    ScopedMonotonicClock useClock(clock);
    struct Case {
        const char* what;
        std::string display;
        int openError;
        bool silent;
        std::string shown;
    } cases[] = {
        {"no port", "", 0, false, "error|Connection Error|No communications port is selected!"},
        {"busy", "/dev/ttyUSB2 USB Serial Port (busy)", EBUSY, false,
         "error|Connection Error|Comm Port \"/dev/ttyUSB2 USB Serial Port (busy)\" is already in "
         "use by "
         "another application.\nPlease Choose a different Comm Port or quit the application using "
         "this port."},
        {"silent", "/dev/ttyUSB0", 0, true,
         "error|Connection Error|Could not find HYX on specified port!"},
    };
    for (const auto& c : cases) {
        dialogs.boxes.clear();
        openError = c.openError;
        silent = c.silent;
        EXPECT_FALSE(ctrl.connect(c.display)) << c.what;
        EXPECT_EQ(dialogs.boxes, std::vector<std::string>{c.shown}) << c.what;
        EXPECT_EQ(ctrl.comm(), nullptr);
        EXPECT_EQ(ctrl.statusText(), "Ready") << c.what;
    }
}

TEST_F(ConnectionTest, AnotherDeviceIsNamed) {
    fake.version = "QLOG 2.1";
    try {
        ctrl.connect("/dev/ttyUSB0");
        FAIL();
    } catch (const ConnectionError& e) {
        EXPECT_STREQ(e.what(), "Could not find HYX on specified port!  Found 'QLOG' instead.");
    }
    EXPECT_EQ(ctrl.comm(), nullptr);
    EXPECT_EQ(ctrl.statusText(), "Ready");
}

TEST_F(ConnectionTest, FailedSetUpUndoesTheConnection) {
    ctrl.fail = true;
    EXPECT_FALSE(ctrl.connect("/dev/ttyUSB0"));
    EXPECT_EQ(ctrl.comm(), nullptr);
    EXPECT_EQ(ctrl.statusText(), "Ready");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0],
              "error|Connection Error|There was an error communicating with attached device.");
    EXPECT_EQ(fake.count("ping"), 0u);
}

TEST_F(ConnectionTest, EraseAsksFirstAndIsJudgedByTheRecordCount) {
    ASSERT_TRUE(ctrl.connect("/dev/ttyUSB0"));
    dialogs.defaultYes = false;
    fake.records = {record(0), record(1)};
    ctrl.eraseData();
    EXPECT_EQ(fake.count("erase -y"), 0u);
    const std::string question =
        "yesno-default-no|Confirm Erase|Are you sure you want to erase "
        "the data on the device?";
    // Records no open document holds are named in the question.
    EXPECT_EQ(dialogs.boxes.back(), question +
                                        "\n\nThe device holds 2 records that no open document has "
                                        "downloaded. Erased records cannot be recovered.");

    struct Case {
        std::vector<std::string> answers;  // the instrument's answers to "erase -y"
        bool erases;                       // whether the records go
        std::string shown;
    } cases[] = {
        {{"OK"}, true, "info|Erase Complete|Done erasing data"},
        {{"FAILED"}, false, "error|Communications error|Erase failed!"},
        // "OK" while records are still there (an answer out of step) is no erase.
        {{"OK"}, false, "error|Communications error|Erase failed!"},
        // The answer never came, but the instrument did erase.
        {{"<silent>", "<silent>", "<silent>"}, true, "info|Erase Complete|Done erasing data"},
    };
    dialogs.defaultYes = true;
    ctrl.setRecordsDownloaded([](SerialCommHYX&, long held) { return held == 2; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.front() + (c.erases ? " erasing" : " keeping"));
        dialogs.boxes.clear();
        statuses.clear();
        fake.records = {record(0), record(1)};
        fake.overrides["erase -y"] = {c.answers.begin(), c.answers.end()};
        if (c.erases) fake.records.clear();
        // The controller is told the records were downloaded (only the two held at first).
        if (c.erases) ctrl.setRecordsDownloaded([](SerialCommHYX&, long) { return true; });
        ctrl.eraseData();
        ASSERT_EQ(dialogs.boxes.size(), 2u);
        EXPECT_EQ(dialogs.boxes[0], question);
        EXPECT_EQ(dialogs.boxes[1], c.shown);
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.front(), "Erasing...");
        EXPECT_EQ(statuses.back(), "Ready");
        EXPECT_FALSE(ctrl.jobs().busy());
    }
}

TEST_F(ConnectionTest, ClockThatCannotBeSetWarnsAndStaysConnected) {
    fake.failPrefix = "set -sec";  // the instrument never answers a clock setting
    EXPECT_TRUE(ctrl.connect("/dev/ttyUSB0"));
    EXPECT_NE(ctrl.comm(), nullptr);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0],
              "warning|Set Date/Time failed|Failed to set date/time.  Please see log for details");
    EXPECT_EQ(fake.count("ping"), 1u);  // the connection went on to its last step

    fake.failPrefix.clear();
    dialogs.boxes.clear();
    EXPECT_TRUE(ctrl.setdatetime(false));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0],
              "info|Set Date/Time|Successful set date/time to: " + quorToAsciiClean(409321604));
    EXPECT_EQ(ctrl.statusText(), "Ready");
}

TEST_F(ConnectionTest, LineJobsReportTypedProgressAndEndReady) {
    // Download progress inside a line job goes to the job; a failure still ends "Ready".
    EXPECT_THROW(ctrl.runLineJob("Downloading...",
                                 [&](Progress&) {
                                     ctrl.progressBarCallback(50, 59, 5, 10);
                                     throw CommError(kCommErrorText);
                                 }),
                 CommError);
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Downloading...",
                                        "Downloading 5 of 10 (59 seconds remaining)", "Ready"}));
    EXPECT_FALSE(ctrl.jobs().busy());
}

struct FakeSource : DeviceEventSource {
    int fd() const override { return 42; }
    int drainEvents() override { return std::exchange(pending, 0); }
    int pending = 0;
};

TEST(UsbWatcher, RepublishesDeviceChanges) {
    auto source = std::make_unique<FakeSource>();
    FakeSource* raw = source.get();
    UsbDeviceWatcher watcher(std::move(source));
    int published = 0;
    Subscription sub(topics::usbDeviceConnectionChange, [&](const NoData&) { ++published; });
    EXPECT_EQ(watcher.fd(), 42);
    EXPECT_EQ(watcher.onReadable(), 0);
    EXPECT_EQ(published, 0);
    raw->pending = 2;
    EXPECT_EQ(watcher.onReadable(), 2);
    EXPECT_EQ(published, 1);
}

TEST(PortNames, DisplayNamesAndTheirPorts) {
    struct Case {
        PortInfo port;
        std::string display;
        bool cable;
    } cases[] = {
        {{"/dev/ttyUSB0", "", "Silicon Labs CP2102 USB to UART Bridge Controller", "10c4", "ea60",
          false},
         "/dev/ttyUSB0 Silicon Labs CP2102 USB to UART Bridge Controller",
         true},
        {{"/dev/ttyACM1", "", "", "2341", "0043", true},
         "/dev/ttyACM1 Unknown Serial Port (busy)",
         false},
        {{"/dev/pts/7", "", "", "", "", false}, "/dev/pts/7 Unknown Serial Port", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayName(c.port), c.display);
        EXPECT_EQ(portFromDisplayName(c.display), c.port.path);
        EXPECT_EQ(c.port.isHyxCable(), c.cable);
    }
    EXPECT_EQ(portFromDisplayName(""), "");
}

TEST(PortNames, ChoiceMarksAndPreselectsTheCable) {
    const std::vector<PortInfo> ports = {
        {"/dev/ttyACM0", "", "", "2341", "0043", false},
        {"/dev/ttyUSB1", "/dev/serial/by-id/usb-hyx", "CP2102", "10c4", "ea60", false},
        {"/dev/ttyUSB2", "", "", "", "", true},
    };
    const std::string cable = "/dev/ttyUSB1 CP2102 [HYX cable]";
    struct Case {
        const char* what;
        std::string current, defaultPort;
        int selection;
        std::string typed;
    } cases[] = {
        {"nothing chosen: the cable", "", "", 1, ""},
        {"the last port connected to", "", "/dev/ttyUSB2 Unknown Serial Port", 2, ""},
        {"what is shown stays, busy mark or not", "/dev/ttyUSB2 Unknown Serial Port", "", 2, ""},
        {"a vanished port gives way to the default", "/dev/ttyUSB9 Gone", cable, 1, ""},
        {"a typed path stays as typed", "/dev/ttyS4", cable, -1, "/dev/ttyS4"},
        {"a typed stable name is that port", "/dev/serial/by-id/usb-hyx", "", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PortChoice choice = portChoice(ports, c.current, c.defaultPort);
        ASSERT_EQ(choice.items.size(), 3u);
        EXPECT_EQ(choice.items[1], cable);
        EXPECT_EQ(choice.items[2], "/dev/ttyUSB2 Unknown Serial Port (busy)");
        EXPECT_EQ(choice.selection, c.selection);
        EXPECT_EQ(choice.typed, c.typed);
    }
    EXPECT_EQ(portChoice({}, "", "").selection, -1);
}

}  // namespace

// The desktop controller on a scripted instrument: connecting and disconnecting with the
// document, tool bar and busy state that follow, refusals, a lost line, hot-plug, the test
// state and the download into the connected document.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/caption.h"
#include "app/hyx_downloader.h"
#include "app_fakes.h"
#include "comm_fake_hyx.h"
#include "model/test_document.h"
#include "support/bus_topics.h"
#include "support/monotonic_clock.h"
#include "support/text.h"
#include "temp_dir.h"

using namespace hyx;
using namespace hyx::app;
using namespace hyx::app::testing;
using hyx::testsupport::FakeHyx;
using hyx::testsupport::record;
namespace fs = std::filesystem;

namespace {

const std::string kPort = "/dev/ttyUSB0 Silicon Labs CP2102";
const std::string kKey = "HYX1067-Untitled.hyx";

class AppConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tmp.path();
        dt.docs.setBackupFile(dir / "backup.hyx");
        dt.saveSettings = [this](const nlohmann::json& s) { savedSettings = s; };
        dt.session().identifyOptions().opener = [this](const std::string&, const std::string&,
                                                       double) -> TransportPtr {
            auto t = std::make_unique<ScriptedTransport>(fake.responder());
            if (silent) t->setPeerBaud(1);
            return t;
        };
        dt.session().identifyOptions().timeout = 0.2;
        dt.session().commOptions().settleSeconds = 0;
        dt.callAfter = [this](std::function<void()> work) { queued.push_back(std::move(work)); };
        win.port = kPort;
        fake.records = {record(0), record(1), record(2)};
    }
    void TearDown() override {
        dt.disconnect();
        fs::remove_all(dir);
    }

    void runQueued() {
        auto work = std::move(queued);
        queued.clear();
        for (auto& w : work) w();
    }
    long records(const std::string& key) {
        const Value* data = dt.docs.openFiles().at(key)->get("data").get();
        return data ? static_cast<long>(data->items().size()) : 0;
    }

    hyx::testsupport::TempDir tmp{"hyx-appconn"};
    fs::path dir;
    FakeHyx fake;
    bool silent = false;
    ScriptedDialogs dialogs;
    HYXDownloader dt{dialogs};
    FakeWindow win{dt};
    std::optional<nlohmann::json> savedSettings;
    std::vector<std::function<void()>> queued;
};

}  // namespace

TEST_F(AppConnectionTest, ConnectAndDisconnectFollowTheLink) {
    dt.updateMenuAndToolbar();
    EXPECT_EQ(win.toolbar.button("connect").label, "Connect");
    EXPECT_TRUE(win.toolbar.portEnabled);
    EXPECT_FALSE(win.toolbar.button("download").enabled);

    dt.ToggleConnection();
    ASSERT_TRUE(dt.hasLink());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(dt.docs.currentOpen(), kKey);
    EXPECT_EQ(dt.docs.currentConnected(), kKey);
    EXPECT_EQ(win.title, "Hygrana Suite 1.0.1391 - HYX1067-Untitled");
    EXPECT_EQ(win.toolbar.button("connect").label, "Disconnect");
    EXPECT_EQ(win.toolbar.button("connect").image, "disconnect.png");
    EXPECT_FALSE(win.toolbar.portEnabled);
    EXPECT_TRUE(win.toolbar.button("download").enabled);
    EXPECT_TRUE(win.toolbar.button("wizard").enabled);
    EXPECT_FALSE(win.toolbar.button("stop").enabled);
    EXPECT_TRUE(dt.commands.state.connected);
    ASSERT_TRUE(savedSettings);
    EXPECT_EQ((*savedSettings)["defaultPort"], kPort);
    // Busy from the first step to the end, then "Ready".
    ASSERT_FALSE(win.statuses.empty());
    EXPECT_NE(std::find(win.statuses.begin(), win.statuses.end(), "Initializing communication..."),
              win.statuses.end());
    EXPECT_NE(std::find(win.statuses.begin(), win.statuses.end(), "Pinging device..."),
              win.statuses.end());
    EXPECT_EQ(win.statuses.back(), "Ready");
    EXPECT_EQ(dt.statusText(), "Ready");

    fake.pingAnswer = "2 0 1";
    dt.updateMenuAndToolbar();
    EXPECT_TRUE(win.toolbar.button("stop").enabled);
    EXPECT_EQ(win.toolbar.button("wizard").label, "Edit");

    win.setConnectionText("My_Test\nStage 3 of 5 (DVS)");
    dt.ToggleConnection();
    EXPECT_FALSE(dt.hasLink());
    EXPECT_TRUE(dt.docs.openFiles().count(kKey));  // documents stay open
    EXPECT_FALSE(dt.docs.currentConnected());
    EXPECT_EQ(win.connectionText, "");
    EXPECT_EQ(win.toolbar.button("connect").label, "Connect");
    EXPECT_TRUE(win.toolbar.portEnabled);
    EXPECT_FALSE(win.toolbar.button("stop").enabled);
    EXPECT_EQ(win.statuses.back(), "Ready");
}

TEST_F(AppConnectionTest, ConnectReusesTheOpenInstrumentDocument) {
    dt.docs.put(kKey, makeTestDocument(2));
    ValuePtr before = dt.docs.document(kKey);
    dt.docs.put("/tmp/other.hyx", makeTestDocument(1));
    dt.docs.select("/tmp/other.hyx");
    dt.ToggleConnection();
    ASSERT_TRUE(dt.hasLink());
    EXPECT_EQ(dt.docs.currentOpen(), kKey);
    EXPECT_EQ(dt.docs.document(kKey), before);
    EXPECT_EQ(win.tableRows, 2);
}

TEST_F(AppConnectionTest, RefusedConnectionsLeaveNothingBehind) {
    ManualClock clock;  // the silent port's probes time out without real waiting
    ScopedMonotonicClock useClock(clock);
    struct Case {
        const char* what;
        std::string port;
        std::string version;
        bool silent;
        std::string shown;   // the box, or empty
        std::string thrown;  // the failure the tool bar shows, or empty
    } cases[] = {
        {"no port", "", "HYX 1.52.20", false, "error:Connection Error", ""},
        {"not an HYX", kPort, "XYZ 2.0", false, "",
         "Could not find HYX on specified port!  Found 'XYZ' instead."},
        {"silent port", kPort, "HYX 1.52.20", true, "error:Connection Error", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        win.statuses.clear();
        win.port = c.port;
        fake.version = c.version;
        silent = c.silent;
        std::string thrown;
        try {
            dt.ToggleConnection();
        } catch (const ConnectionError& e) {
            thrown = e.what();
        }
        EXPECT_EQ(thrown, c.thrown);
        EXPECT_EQ(dialogs.shown,
                  c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown});
        EXPECT_FALSE(dt.hasLink());
        EXPECT_FALSE(dt.docs.currentConnected());
        EXPECT_TRUE(dt.docs.openFiles().empty());
        EXPECT_EQ(win.toolbar.button("connect").label, "Connect");
        ASSERT_FALSE(win.statuses.empty());
        EXPECT_EQ(win.statuses.back(), "Ready");
    }
}

TEST_F(AppConnectionTest, LostConnectionClosesTheLinkAfterTheReportReturns) {
    dt.ToggleConnection();
    ASSERT_TRUE(dt.hasLink());
    messageBus().publish(topics::lostConnection);
    EXPECT_TRUE(dt.hasLink());  // the communicator that reported it is still on the stack
    runQueued();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"info:Connection Lost"});
    EXPECT_FALSE(dt.hasLink());
    EXPECT_FALSE(dt.docs.currentConnected());
    EXPECT_EQ(win.toolbar.button("connect").label, "Connect");
    EXPECT_EQ(win.statuses.back(), "Ready");

    messageBus().publish(topics::lostConnection);  // a late report changes nothing
    runQueued();
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(AppConnectionTest, UsbChangeRefreshesPortsAndPingsOnlyWhileConnected) {
    messageBus().publish(topics::usbDeviceConnectionChange);
    EXPECT_EQ(win.portRefreshes, 1);
    EXPECT_TRUE(fake.commands.empty());

    dt.ToggleConnection();
    auto pings = fake.count("ping");
    messageBus().publish(topics::usbDeviceConnectionChange);
    EXPECT_EQ(win.portRefreshes, 2);
    EXPECT_EQ(fake.count("ping"), pings + 1);
}

TEST_F(AppConnectionTest, TestFinishedIsPublishedOnceWhenARunEnds) {
    int finished = 0;
    Subscription sub(topics::testFinished, [&](const NoData&) { ++finished; });
    dt.ToggleConnection();
    fake.pingAnswer = "0 0 1";
    EXPECT_TRUE(dt.isTestRunning());
    fake.pingAnswer = "-1 0 1";
    EXPECT_FALSE(dt.isTestRunning());
    EXPECT_FALSE(dt.isTestRunning());
    EXPECT_EQ(finished, 1);
}

TEST_F(AppConnectionTest, DownloadFillsTheConnectedDocument) {
    dt.ToggleConnection();
    win.statuses.clear();
    dt.OnDownload();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(records(kKey), 3);
    EXPECT_TRUE(isDirty(*dt.docs.openFiles().at(kKey)));
    EXPECT_TRUE(fs::exists(dir / "backup.hyx"));
    EXPECT_GT(win.tableRows, 0);
    EXPECT_NE(std::find(win.statuses.begin(), win.statuses.end(), "Downloading..."),
              win.statuses.end());
    EXPECT_EQ(win.statuses.back(), "Ready");
    EXPECT_TRUE(dt.comm()->keepAliveWanted());

    fake.records.push_back(record(3));
    dt.OnDownload();
    EXPECT_EQ(records(kKey), 4);
    dt.OnDownload();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"info:Nothing to Download"});
    EXPECT_EQ(records(kKey), 4);
    // The link stays up, so the keep-alive runs on after a download that found nothing.
    EXPECT_TRUE(dt.comm()->keepAliveWanted());
}

TEST_F(AppConnectionTest, ConflictingDataAnswers) {
    struct Case {
        const char* what;
        std::optional<bool> answer;
        std::string savePath;  // what the save dialog returns
        long untitledRecords;  // afterwards
        bool savedCopy;
    } cases[] = {
        {"cancel keeps the records", std::nullopt, "", 2, false},
        {"no replaces them", false, "", 3, false},
        {"yes saves them first", true, "kept.hyx", 3, true},
        {"yes with the save cancelled keeps them", true, "", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dt.disconnect();
        dt.docs.closeAll();
        dt.updateMenuAndToolbar();
        dialogs.shown.clear();
        dt.docs.put(kKey, makeTestDocument(2));
        dt.docs.select(kKey);
        dt.ToggleConnection();
        ASSERT_TRUE(dt.hasLink());
        dialogs.yesNoCancel = {c.answer};
        std::string saved = c.savePath.empty() ? "" : (dir / c.savePath).string();
        dialogs.savePaths = {saved};
        dt.OnDownload();
        EXPECT_EQ(dialogs.shown.front(), "yesnocancel:Conflicting Data");
        ASSERT_TRUE(dt.docs.openFiles().count(kKey));
        EXPECT_EQ(records(kKey), c.untitledRecords);
        EXPECT_EQ(dt.docs.currentConnected(), kKey);
        if (c.savedCopy) {
            EXPECT_EQ(readTestFile(saved)->get("data")->items().size(), 2u);
        }
        EXPECT_EQ(win.statuses.back(), "Ready");
    }
}

// After an erase and a new test, a saved connected document must not take in the new
// test's records: the conflict question is asked and the saved file is left as it was.
TEST_F(AppConnectionTest, SavedDocumentTakesNoOtherTestsRecords) {
    const std::string otherTest =
        "0,409999999,258,0.3001,945.0,24.97,2.88,24.6810,5,1,1,0,0,0,0,-0.0034,0,10,0.000000";
    struct Case {
        const char* what;
        std::optional<bool> answer;
        long untitledRecords;  // -1: no untitled document
    } cases[] = {
        {"cancel downloads nothing", std::nullopt, -1},
        {"no downloads into a new untitled document", false, 1},
        {"yes downloads into a new untitled document", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dt.disconnect();
        dt.docs.closeAll();
        dt.updateMenuAndToolbar();
        dialogs.shown.clear();
        fake.records = {record(0), record(1), record(2)};
        dt.ToggleConnection();
        dt.OnDownload();
        const std::string saved = (dir / "a.hyx").string();
        dialogs.savePaths = {saved};
        dt.OnSaveAsFile(true);
        ASSERT_EQ(dt.docs.currentConnected(), saved);
        const auto before = fs::file_size(saved);

        fake.records = {otherTest};  // erased, and a shorter new test
        dialogs.shown.clear();
        dialogs.yesNoCancel = {c.answer};
        dt.OnDownload();
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.front(), "yesnocancel:Conflicting Data");
        EXPECT_EQ(records(saved), 3);
        EXPECT_EQ(fs::file_size(saved), before);
        if (c.untitledRecords < 0) {
            EXPECT_EQ(dt.docs.currentConnected(), saved);
        } else {
            EXPECT_EQ(dt.docs.currentConnected(), kKey);
            EXPECT_EQ(records(kKey), c.untitledRecords);
        }
        EXPECT_TRUE(dt.comm()->keepAliveWanted());
    }
}

// A serial number from the instrument never names a folder, and Save All saves the
// instrument's untitled document through the save dialog, never into the working folder.
TEST_F(AppConnectionTest, InstrumentNamesAreSafeAndUntitledIsSavedThroughTheDialog) {
    fake.serial = "../../escape/evil";
    dt.ToggleConnection();
    ASSERT_TRUE(dt.docs.currentConnected());
    const std::string key = *dt.docs.currentConnected();
    EXPECT_EQ(key.find('/'), std::string::npos) << key;
    EXPECT_EQ(key.find(".."), std::string::npos) << key;
    EXPECT_TRUE(key.ends_with("-Untitled.hyx")) << key;
    dt.OnDownload();
    // The test name the instrument gave, as the default file name of the save dialogs.
    dt.docs.current()->set("name", Value::text("../../up/test"));
    const std::string suggested = dt.getDefaultFilename(".hyx");
    EXPECT_EQ(suggested.find('/'), std::string::npos) << suggested;
    EXPECT_EQ(suggested.rfind("_._up_test-", 0), 0u) << suggested;
    const std::string chosen = (dir / "chosen.hyx").string();
    dialogs.savePaths = {chosen};
    dt.OnSaveAll();
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_FALSE(fs::exists(key));
    EXPECT_EQ(dt.docs.currentConnected(), chosen);

    struct Case {
        std::string name, safe;
    } cases[] = {{"HYX1067", "HYX1067"}, {"../../x", "_._x"},
                 {"a/b\\c", "a_b_c"},    {"..", ""},
                 {"t\x01\n", "t__"},     {"My Test: 1?", "My Test_ 1_"},
                 {" .hidden", "hidden"}};
    for (const auto& c : cases) EXPECT_EQ(safeFileNamePart(c.name), c.safe) << c.name;
}

TEST(ConnectionCaption, FirstLineLargeRestSmallFirmwareSmallThroughout) {
    struct Case {
        const char* text;
        const char* first;
        const char* rest;
        bool smallFirst;
    };
    const Case cases[] = {
        {"", "", "", false},
        {"Not Running\nHYX 2.1 - 1234", "Not Running", "HYX 2.1 - 1234", false},
        {"My_Test\nStage 3 of 5 (DVS)\nthird", "My_Test", "Stage 3 of 5 (DVS)\nthird", false},
        {"Firmware: 2.1", " 2.1", "", true},
        {"HYX\nFirmware:2.1 Firmware:", "HYX", "2.1 ", true},
        {"Firmware", "Firmware", "", false},
    };
    for (const Case& c : cases) {
        const CaptionLines lines = layoutCaption(c.text);
        EXPECT_EQ(lines.first, c.first) << c.text;
        EXPECT_EQ(lines.rest, c.rest) << c.text;
        EXPECT_EQ(lines.smallFirstLine, c.smallFirst) << c.text;
    }
}

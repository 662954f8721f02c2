// The controller's instrument workflow on a scripted instrument: keep-alive reports with the
// automatic download and the stage caption, a lost line, Stop Test, Set Date/Time, the
// information and screen dialogs and the downloaded stages.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/device_views.h"
#include "app/hyx_downloader.h"
#include "app_fakes.h"
#include "comm_fake_hyx.h"
#include "model/test_document.h"
#include "model/time_base.h"
#include "support/bus_topics.h"
#include "support/monotonic_clock.h"
#include "temp_dir.h"

using namespace hyx;
using namespace hyx::app;
using namespace hyx::app::testing;
using hyx::testsupport::FakeHyx;
using hyx::testsupport::record;
namespace fs = std::filesystem;

namespace {

const std::string kKey = "HYX1067-Untitled.hyx";
const std::string kDvs = "7424 0.1500 0.9500 25.00 0.2000 -1 0.020 2";
const std::string kDdi = "6144 0.0300 0.9500 25.00 0.0100 -1 100.0 -1";

class InstrumentWorkflowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dt.docs.setBackupFile(tmp.path() / "backup.hyx");
        dt.session().identifyOptions().opener = [this](const std::string&, const std::string&,
                                                       double) -> TransportPtr {
            auto t = std::make_unique<ScriptedTransport>(fake.responder());
            port = t.get();
            return t;
        };
        dt.session().identifyOptions().timeout = 0.2;
        dt.session().commOptions().settleSeconds = 0;
        dt.callAfter = [this](std::function<void()> work) { queued.push_back(std::move(work)); };
        win.port = "/dev/ttyUSB0";
        fake.records = {record(0), record(1), record(2)};
    }
    void TearDown() override { dt.disconnect(); }

    void connect() {
        dt.ToggleConnection();
        ASSERT_TRUE(dt.hasLink());
    }
    void runQueued() {
        auto work = std::move(queued);
        queued.clear();
        for (auto& w : work) w();
    }
    long records(const std::string& key) {
        const Value* data = dt.docs.openFiles().at(key)->get("data").get();
        return data && data->isSequence() ? static_cast<long>(data->items().size()) : 0;
    }
    // A keep-alive report as the ping publishes it (the ping answer agrees with it).
    void ping(int stage, int readings) {
        fake.pingAnswer = std::to_string(stage) + " " + std::to_string(readings) + " 1";
        messageBus().publish(topics::updateRecords, RecordsUpdate{stage, readings, 1});
    }

    hyx::testsupport::TempDir tmp{"hyx-workflow"};
    FakeHyx fake;
    ScriptedDialogs dialogs;
    hyx::testsupport::ScriptedForms forms{dialogs};
    HYXDownloader dt{dialogs};
    bool formsSet = (dt.forms = &forms, true);
    FakeWindow win{dt};
    std::vector<std::function<void()>> queued;
    ScriptedTransport* port = nullptr;
};

}  // namespace

TEST_F(InstrumentWorkflowTest, KeepAliveDownloadsNewRecordsAndShowsTheStage) {
    int finished = 0;
    Subscription sub(topics::testFinished, [&](const NoData&) { ++finished; });
    connect();
    // The connection's own ping found no test and no readings.
    EXPECT_EQ(win.connectionText, "Not Running\nHYX 1.52.20 - HYX1067");
    EXPECT_EQ(records(kKey), 0);

    fake.stages = {kDvs, kDvs, kDdi, kDdi, kDdi};
    ping(1, 3);
    EXPECT_EQ(records(kKey), 3);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(win.connectionText, "My Test\nStage 2 of 5 (DVS)");
    EXPECT_EQ(dt.currentTestStage(), 1);
    EXPECT_TRUE(win.toolbar.button("stop").enabled);
    EXPECT_EQ(win.statuses.back(), "Ready");
    EXPECT_TRUE(dt.comm()->keepAliveWanted());

    // Only the records after the last stored one are asked for.
    fake.records.push_back(record(3));
    ping(2, 1);
    EXPECT_EQ(records(kKey), 4);
    EXPECT_EQ(fake.count("dump -range 3 30"), 1u);
    EXPECT_EQ(win.connectionText, "My Test\nStage 3 of 5 (DDI)");

    ping(-1, 0);
    EXPECT_EQ(win.connectionText, "Not Running\nHYX 1.52.20 - HYX1067");
    EXPECT_FALSE(dt.currentTestStage());
    EXPECT_FALSE(win.toolbar.button("stop").enabled);
    ping(-1, 0);
    EXPECT_EQ(finished, 1);
}

TEST_F(InstrumentWorkflowTest, CaptionWithoutSerialNumberAndDownloadWhileAnotherDocumentShows) {
    fake.serial = "";
    connect();
    EXPECT_EQ(win.connectionText, "Not Running\nHYX 1.52.20 - <Not Assigned>");
    const std::string connected = *dt.docs.currentConnected();
    dt.docs.put("other.hyx", makeTestDocument(2));
    dt.selectDocument("other.hyx");
    ping(0, 3);
    EXPECT_EQ(records(connected), 3);
    EXPECT_TRUE(isDirty(*dt.docs.openFiles().at(connected)));
    EXPECT_EQ(dt.docs.currentOpen(), "other.hyx");
    EXPECT_EQ(win.statuses.back(), "Ready");
}

TEST_F(InstrumentWorkflowTest, LostLineIsReportedAndTheDownloadedRecordsStay) {
    ManualClock clock;
    ScopedMonotonicClock useClock(clock);
    connect();
    ping(0, 3);
    ASSERT_EQ(records(kKey), 3);
    win.statuses.clear();
    fake.failPrefix = "ping";  // the cable is pulled: nothing answers any more
    auto pings = fake.count("ping");
    dt.comm()->doPing();
    EXPECT_EQ(fake.count("ping"), pings + 3);
    runQueued();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"info:Connection Lost"});
    EXPECT_EQ(dialogs.texts.back(),
              "The connection has been lost. Please check the\nphysical connection to the "
              "device and try again.");
    EXPECT_FALSE(dt.hasLink());
    EXPECT_EQ(win.toolbar.button("connect").label, "Connect");
    EXPECT_FALSE(win.toolbar.button("download").enabled);
    EXPECT_FALSE(win.toolbar.button("stop").enabled);
    EXPECT_EQ(win.connectionText, "");
    EXPECT_EQ(records(kKey), 3);
    EXPECT_TRUE(isDirty(*dt.docs.openFiles().at(kKey)));
    EXPECT_EQ(win.statuses.back(), "Ready");
}

TEST_F(InstrumentWorkflowTest, StopAsksFirst) {
    connect();
    dt.stop();  // no test runs: nothing asked, nothing sent
    EXPECT_TRUE(dialogs.shown.empty());

    fake.pingAnswer = "0 0 1";
    dialogs.yesNo = {false};
    dt.stop();
    EXPECT_EQ(dialogs.boxes.back(),
              "yesno-default-no|Stop Test|Are you sure you want to stop the current test?\nThere "
              "is no way "
              "to continue a test once it has been stopped.");
    EXPECT_EQ(fake.count("stop"), 0u);
    EXPECT_TRUE(win.toolbar.button("stop").enabled);

    dialogs.yesNo = {true};
    dt.stop();
    EXPECT_EQ(fake.count("stop"), 1u);
    EXPECT_FALSE(win.toolbar.button("stop").enabled);
}

TEST_F(InstrumentWorkflowTest, ClockIsSetAndFailuresOnlyWarn) {
    connect();
    dt.commands.run(hyx::app::CommandId::SetDateTime);
    EXPECT_EQ(dialogs.boxes.back(),
              "info|Set Date/Time|Successful set date/time to: " + quorToAsciiClean(409321604));
    fake.failPrefix = "set -sec";
    {
        ManualClock clock;
        ScopedMonotonicClock useClock(clock);
        dt.setdatetime(false);
    }
    EXPECT_EQ(dialogs.boxes.back(),
              "warning|Set Date/Time failed|Failed to set date/time.  Please see log for details");
    EXPECT_TRUE(dt.hasLink());
    EXPECT_EQ(win.statuses.back(), "Ready");
}

TEST_F(InstrumentWorkflowTest, InformationDialogShowsTheRecordAndUpdatesTheTime) {
    connect();
    win.pressUpdateTime = true;
    dt.commands.run(hyx::app::CommandId::ViewDeviceInformation);
    ASSERT_EQ(win.infos.size(), 1u);
    const DeviceInfo& info = win.infos[0];
    EXPECT_EQ(info.sn, "HYX1067");
    EXPECT_EQ(info.version, "HYX 1.52.20");
    EXPECT_EQ(info.measurements, 3);
    EXPECT_EQ(info.firmwareStatus, "Code Good!");
    EXPECT_EQ(info.quortime, 409321604);
    EXPECT_EQ(win.updatedTime, quorToAsciiClean(409321604));
    auto rows = deviceInfoRows(info);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"Serial Number:", "HYX1067"}));
    EXPECT_EQ(rows[3].second, "3 measurements");
    EXPECT_EQ(rows[4].first, "HYX Date/time:");
    EXPECT_EQ(measurementsText(1), "1 measurement");
    EXPECT_EQ(measurementsText(0), "0 measurements");
    long sets = 0;
    for (const auto& c : fake.commands) sets += c.rfind("set -sec ", 0) == 0;
    EXPECT_EQ(sets, 2);  // connecting, then Update Time
}

TEST_F(InstrumentWorkflowTest, ScreenRunsAt115200AndTheLineReturnsTo9600) {
    connect();
    dt.commands.run(hyx::app::CommandId::ViewDeviceScreen);
    EXPECT_EQ(win.screens, 1);
    EXPECT_EQ(win.screenBaud, 115200);
    EXPECT_EQ(dt.comm()->port().baudRate(), 9600);
    EXPECT_EQ(fake.commands.back(), "set -baud 0");
}

TEST_F(InstrumentWorkflowTest, DownloadedStagesWithTheirDefaults) {
    dt.commands.run(hyx::app::CommandId::ViewStages);
    EXPECT_EQ(dialogs.boxes.back(), "info|No Stages|No Stages are available");

    struct Case {
        ValuePtr basis;
        ValuePtr mc;
        std::string shownBasis, shownMc;
    } cases[] = {
        {nullptr, nullptr, "Dry Basis", "1.0"},
        {Value::integer(0), Value::real(4.0), "Wet Basis", "4.0"},
        {Value::integer(1), Value::real(12.5), "Dry Basis", "12.5"},
        {Value::text("WET basis"), nullptr, "Wet Basis", "1.0"},
        {Value::text("Dry Basis"), nullptr, "Dry Basis", "1.0"},
    };
    for (const auto& c : cases) {
        auto doc = makeTestDocument(2);
        doc->set(key::name, Value::text("Sorption run"));
        doc->set(key::stages, Value::list({Value::map(), Value::map()}));
        if (c.basis) doc->set(key::basis, c.basis);
        if (c.mc) doc->set(key::initMcPercent, c.mc);
        dt.docs.put("run.hyx", doc);
        dt.docs.select("run.hyx");
        dt.OnViewStages();
        ASSERT_FALSE(forms.stageViews.empty());
        const auto& v = forms.stageViews.back();
        EXPECT_EQ(v.name, "Sorption run");
        EXPECT_EQ(v.basis, c.shownBasis);
        EXPECT_EQ(v.initialMC, c.shownMc);
        EXPECT_EQ(v.stages->items().size(), 2u);
    }
}

TEST_F(InstrumentWorkflowTest, StageThatCannotBeReadIsNamedInTheStatus) {
    connect();
    fake.overrides["get -stage 1"] = {"ERROR", "ERROR", "ERROR"};
    dt.OnDownload();
    EXPECT_EQ(records(kKey), 3);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(win.statuses.back(), "Ready");
    EXPECT_EQ(win.statusNote, "Stages not read from the instrument: stage 2 of 2 (see the log)");
}

TEST_F(InstrumentWorkflowTest, DownloadOnAVanishedLineReportsTheLostConnection) {
    ManualClock clock;
    ScopedMonotonicClock useClock(clock);
    connect();
    ping(0, 3);
    ASSERT_EQ(records(kKey), 3);
    dialogs.shown.clear();
    fake.records.push_back(record(3));
    port->failWaiting(1000);  // the device node is gone: no answer, no reopening
    port->failOpen(true);
    dt.OnDownload();
    EXPECT_EQ(dialogs.shown,
              (std::vector<std::string>{"error:download Failed", "info:Connection Lost"}));
    EXPECT_FALSE(dt.hasLink());
    EXPECT_EQ(win.toolbar.button("connect").label, "Connect");
    EXPECT_FALSE(win.toolbar.button("download").enabled);
    EXPECT_EQ(records(kKey), 3);
}

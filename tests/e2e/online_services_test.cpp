// The online services over a real HTTP server on loopback: the network client's limits,
// `hyxtool check-updates`, and the Help menu's checks on the controller, their work on a
// worker with the answer shown when it finishes, the firmware one against hyx-sim.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/app_info.h"
#include "app/hyx_downloader.h"
#include "app/preferences.h"
#include "app_fakes.h"
#include "model/object_stream.h"
#include "sim_link.h"
#include "support/data_dirs.h"
#include "support/http_client.h"
#include "support/settings.h"
#include "update_server.h"

using namespace hyx;
using namespace hyx::app;
using hyx::app::testing::FakeWindow;
using hyx::app::testing::ScriptedDialogs;
using hyx::testsupport::UpdateServer;

namespace {

// Serves small version files from a local HTTP server and follows them through three layers: the
// HTTP client, the hyxtool command and the menu commands of the controller. The fixture puts the
// files on the server and points the data folder at a scratch directory before each test. Expected
// texts are built from server.url() and versionStr(), so neither the server's address nor a new
// program version breaks them. In the menu test a check is started, the worker is waited for, and
// then the recorded dialog boxes are compared.
const std::string kNewer =
    R"({"version": "9.0.0", "url": "https://example.org/hygrana", "notes": "Faster grids.",
        "firmware": {"HYX": "1.52.20"}})";
// The version is the running program's own, so this file always means "up to date". Its firmware,
// 1.42, is older than the 1.52.3 of the simulator used further down.
const std::string kSame = R"({"version": ")" + versionStr() + R"(", "firmware": {"HYX": "1.42"}})";

class OnlineServicesTest : public ::testing::Test {
protected:
    // The variable is set before any preferences path is asked for, which keeps the user's own
    // settings out of the results and the test's file out of the user's folder.
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        server.put("newer.json", kNewer);
        server.put("same.json", kSame);
        // The closing brace is left out on purpose, so the download succeeds and the parsing
        // fails.
        server.put("bad.json", "{\"version\": \"9.0\"");
    }
    // The environment belongs to the whole process, so the setting is taken away before another
    // test runs.
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

    e2e::ScratchDir dir;
    UpdateServer server;
};

}  // namespace

TEST_F(OnlineServicesTest, TheClientKeepsToItsLimits) {
    auto http = makeHttpClient();
    EXPECT_EQ(http->get(server.url("newer.json")), kNewer);
    struct Case {
        std::string url;
        std::string message;
    } cases[] = {
        {server.url("status/404"), "The server answered HTTP 404 for " + server.url("status/404")},
        {server.url("status/503"), "The server answered HTTP 503 for " + server.url("status/503")},
        {server.url("loop"), server.url("loop") + " redirects more than 3 times."},
        {server.url("to-ftp"), "Could not fetch " + server.url("to-ftp") + ": "},
        {server.url("big"), "The answer from " + server.url("big") + " is larger than 64 KiB."},
        {"http://127.0.0.1:1/version.json", "Could not fetch http://127.0.0.1:1/version.json: "},
        {"ftp://127.0.0.1/version.json",
         "\"ftp://127.0.0.1/version.json\" is not an http:// or https:// address."},
    };
    // Only the start of each message is compared, because "Could not fetch ...: " is followed by a
    // cause that is not fixed here. An exception of a type other than HttpError fails the test.
    for (const auto& c : cases) {
        try {
            http->get(c.url);
            ADD_FAILURE() << "fetched " << c.url;
        } catch (const HttpError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << c.url;
        }
    }
}

TEST_F(OnlineServicesTest, ASlowServerEndsInTheTimeOut) {
    // Both limits are cut to 300 ms to keep the test short. The message gives the total in
    // seconds, hence "0.3".
    auto http = makeHttpClient({.connectMs = 300, .totalMs = 300});
    try {
        http->get(server.url("slow"));
        ADD_FAILURE() << "the slow answer came";
    } catch (const HttpError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "No answer from " + server.url("slow") + " within 0.3 seconds.");
    }
}

TEST_F(OnlineServicesTest, CheckUpdatesCommand) {
    struct Case {
        std::string url;
        int exitCode;
        std::string out, err;
    } cases[] = {
        {server.url("newer.json"), 0,
         "Version 9.0.0 is available\nYou have version " + versionStr() +
             ".\n\nFaster grids.\n\nDownload: https://example.org/hygrana\n",
         ""},
        {server.url("same.json"), 0, "You have the latest version (" + versionStr() + ")\n", ""},
        {server.url("bad.json"), 1, "",
         "hyxtool check-updates: The version file is not valid JSON.\n"},
        {server.url("status/404"), 1, "",
         "hyxtool check-updates: The server answered HTTP 404 for " + server.url("status/404") +
             ".\n"},
    };
    // Both streams are compared whole, so a failure must leave standard output empty and a success
    // must leave standard error empty.
    for (const auto& c : cases) {
        const auto r = e2e::hyxtool({"check-updates", "--url", c.url});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.url;
        EXPECT_EQ(r.out, c.out) << c.url;
        EXPECT_EQ(r.err, c.err) << c.url;
    }

    // Without an address: the package manager, exit 0; no folder is made for the question.
    auto r = e2e::hyxtool({"check-updates"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "Updates of Hygrana Suite come through your system's package manager.");
    // This has to stay ahead of the preferences written below, which need the data folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("data")));

    // The preferences file's address, and --url over it.
    ValuePtr prefs = Value::map();
    ValuePtr group = Value::map();
    group->set("update_url", Value::text(server.url("same.json")));
    prefs->set("Application", group);
    // The address sits under update_url inside the "Application" group. The next run gets no
    // --url, so its answer from same.json shows that the file was read.
    writeObjectStreamFile(getPrefsFile(APP_TITLE), prefs, LineEnd::LF);
    r = e2e::hyxtool({"check-updates"});
    EXPECT_EQ(r.out, "You have the latest version (" + versionStr() + ")\n");
    // The preferences still name same.json, so the newer version in the answer can only come from
    // the option.
    r = e2e::hyxtool({"check-updates", "--url", server.url("newer.json")});
    EXPECT_EQ(r.out.substr(0, 26), "Version 9.0.0 is available");

    r = e2e::hyxtool({"check-updates", "--url"});
    EXPECT_EQ(r.exitCode, 2);
}

TEST_F(OnlineServicesTest, TheMenuChecksRunOffTheWindowAndOfferThePage) {
    ScriptedDialogs dialogs;
    HYXDownloader dt(dialogs);
    FakeWindow win(dt);
    auto runner = std::make_unique<HeadlessJobRunner>();
    // The reference is taken before the pointer is moved into dt.online. The move changes the
    // owner and not the object, so worker stays valid while dt.online keeps that runner.
    HeadlessJobRunner& worker = *runner;
    dt.online.runner = std::move(runner);
    std::vector<std::string> opened;
    dt.online.openPage = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };

    dt.online.updateUrl = server.url("newer.json");
    dialogs.yesNo = {true};
    dt.commands.run(CommandId::SoftwareUpdates);
    // A second request while the first is under way waits its turn.
    dt.commands.run(CommandId::SoftwareUpdates);
    // Checked before waitIdle, while the first check's answer is still outstanding. The second
    // request has produced just this notice.
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"info:Please Wait"});
    EXPECT_EQ(win.statusNote, "Checking for software updates...");
    worker.waitIdle();
    EXPECT_EQ(win.statusNote, "");
    // One notice and one answer: the second request did not lead to a check of its own, which
    // would have added a third box.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1],
              "yesno|Software Updates|Version 9.0.0 is available\nYou have version " +
                  versionStr() +
                  ".\n\nFaster grids.\n\nOpen the download page "
                  "(https://example.org/hygrana)?");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/hygrana"});

    // Failures are boxes that say why.
    for (const std::string path : {"bad.json", "status/500"}) {
        // Cleared on each round so that the count below covers this failure alone.
        dialogs.boxes.clear();
        dt.online.updateUrl = server.url(path);
        dt.commands.run(CommandId::SoftwareUpdates);
        worker.waitIdle();
        ASSERT_EQ(dialogs.boxes.size(), 1u) << path;
        // The 21 characters cover the kind of box and the start of its title, leaving the reason
        // uncompared.
        EXPECT_EQ(dialogs.boxes[0].substr(0, 21), "error|Update Check Fa") << dialogs.boxes[0];
    }

    // The firmware check reads the connected instrument's firmware.
    e2e::Sim sim({"--firmware", "HYX 1.52.3"}, dir);
    // The backup path, settle time and port have to be in place before ToggleConnection opens the
    // link. The backup then lands in the scratch folder and no settling time is spent.
    dt.docs.setBackupFile(dir.path() / "backup.hyx");
    dt.session().commOptions().settleSeconds = 0;
    win.port = sim.path();
    dt.ToggleConnection();
    ASSERT_TRUE(dt.hasLink());
    // Drops any boxes shown so far, so that the single one expected next is the firmware answer.
    dialogs.boxes.clear();
    dialogs.yesNo = {false};
    dt.online.updateUrl = server.url("newer.json");
    dt.commands.run(CommandId::FirmwareUpdates);
    worker.waitIdle();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // The parts of the version are compared as numbers: 1.52.20 is newer than 1.52.3 because 20 is
    // greater than 3, although as text "20" sorts before "3".
    EXPECT_EQ(dialogs.boxes[0],
              "yesno|Firmware Updates|Firmware 1.52.20 is available for the HYX\nThe instrument "
              "has firmware 1.52.3.\n\nOpen the download page (https://example.org/hygrana)?");
    EXPECT_EQ(opened.size(), 1u);  // No: nothing opened

    dialogs.boxes.clear();
    dt.online.updateUrl = server.url("same.json");
    dt.commands.run(CommandId::FirmwareUpdates);
    worker.waitIdle();
    // The offered 1.42 is older than the instrument's 1.52.3, which counts as up to date. The box
    // is plain information, so no yes or no answer is prepared.
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{
                                 "info|Firmware Updates|The HYX has the latest firmware (1.52.3)"});
    // sim is declared after dt and is therefore destroyed first, so the link is closed here while
    // its other end still exists.
    dt.disconnect();
}

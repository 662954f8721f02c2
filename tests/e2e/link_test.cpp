// Keep-alive, line lock, stage writing, erase and the screen against the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "comm/port_discovery.h"
#include "comm/screen_form.h"
#include "sim_process.h"
#include "support/bus_topics.h"
#include "support/hooks.h"

using namespace hyx;

namespace {

std::unique_ptr<SerialCommHYX> connect(const e2e::Sim& sim, int pingRate = 20) {
    SerialCommOptions options;
    options.settleSeconds = 0;
    options.pingRate = pingRate;
    auto result = createCommunicator(sim.path(), options);
    if (!result.comm) throw std::runtime_error("no HYX on " + sim.path());
    result.comm->port().setReadTimeout(1.0);
    return std::move(result.comm);
}

// Polls until done() or the seconds of real time have passed: the simulator runs in real
// time whatever clock this side reads.
template <class F>
bool waitFor(F done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        runDueTimers();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::vector<std::string> after(const std::vector<std::string>& lines, std::size_t from) {
    return std::vector<std::string>(lines.begin() + std::min(from, lines.size()), lines.end());
}

}  // namespace

TEST(KeepAlive, ReportsReadingsThenLostConnectionOnce) {
    e2e::ScratchDir dir;
    auto sim = std::make_unique<e2e::Sim>(
        std::vector<std::string>{"--start-test", "--speed", "6000"}, dir);
    // The 20 s keep-alive period passes on a ManualClock; each wait on the line still gives the
    // simulator up to 2 s of real time to answer.
    ManualClock clock(MonotonicClock::Duration(2.0));
    ScopedMonotonicClock useClock(clock);
    auto comm = connect(*sim);
    std::vector<std::vector<std::int64_t>> updates;
    int lost = 0;
    Subscription s1(topics::updateRecords, [&](const RecordsUpdate& d) {
        updates.push_back({d.stage, d.readings, d.direction});
    });
    Subscription s2(topics::lostConnection, [&](const NoData&) { ++lost; });
    auto silentPeriod = [&] {
        clock.advance(MonotonicClock::Duration(comm->pingRate()));
        runDueTimers();
    };
    comm->startTimer();
    silentPeriod();
    ASSERT_EQ(updates.size(), 1u);  // one ping per silent period
    // The simulator takes its readings in real time: ping until it reports some.
    ASSERT_TRUE(waitFor(
        [&] {
            silentPeriod();
            return std::any_of(updates.begin(), updates.end(), [](auto& u) { return u[1] > 0; });
        },
        10));
    for (auto& u : updates) {
        ASSERT_EQ(u.size(), 3u);
        EXPECT_EQ(u[0], 0);  // the first stage runs
        EXPECT_TRUE(u[2] == 0 || u[2] == 1);
    }
    sim->stop();
    silentPeriod();
    EXPECT_EQ(lost, 1);
    for (int i = 0; i < 5; ++i) silentPeriod();  // the keep-alive has stopped
    EXPECT_EQ(lost, 1);
    comm->close();
}

TEST(LineLock, NestedQueryGetsEmptyAnswerAndWritesNothing) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--records", "3", "--erase-seconds", "0.2"}, dir);
    auto comm = connect(sim);
    comm->getSerial();
    std::string nested = "unset", cached;
    bool asked = false;
    setEventLoopHook([&] {
        if (asked) return;
        asked = true;
        nested = comm->query("get -sec", true, std::nullopt, false);
        cached = comm->query("get -sn");
    });
    std::string answer = comm->erase();
    setEventLoopHook({});
    EXPECT_EQ(answer, "OK");
    EXPECT_TRUE(asked);
    EXPECT_EQ(nested, "");
    EXPECT_EQ(cached, "HYX1067");
    auto t = sim.transcript();
    EXPECT_EQ(std::count(t.begin(), t.end(), "get -sec"), 0);
    EXPECT_EQ(std::count(t.begin(), t.end(), "get -sn"), 1);
    // The simulator rewrites its record file just after it answers.
    EXPECT_TRUE(waitFor([&] { return sim.records().empty(); }, 10));
    comm->close();
}

TEST(Stages, WireFormAndRewriteWhileAStageRuns) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--speed", "1200"}, dir);
    auto comm = connect(sim);
    // The instrument's wizard set-up is the standard test; writing it back sends the same fields.
    auto stages = comm->getStages(true);
    ASSERT_EQ(stages->items().size(), 2u);
    std::size_t mark = sim.transcript().size();
    EXPECT_EQ(comm->setWizStages(*stages), "OK");
    auto sent = after(sim.transcript(), mark);
    auto has = [&](const std::string& line) {
        return std::find(sent.begin(), sent.end(), line) != sent.end();
    };
    EXPECT_TRUE(has("set -wizstage 1"));
    EXPECT_TRUE(has("set -wizstage 0 7424 0.1500 0.9500 25.00 0.2000 -1 0.020 2"));
    EXPECT_TRUE(has("set -wizstage 1 6144 0.0300 0.9500 25.00 0.0100 -1 100.0 -1"));

    // Three stages; the test runs the second when they are written again.
    auto three = Value::list({stages->items()[0], stages->items()[1], stages->items()[0]});
    ASSERT_EQ(comm->setWizStages(*three), "OK");
    comm->startTest();
    ASSERT_TRUE(comm->isTestRunning());
    comm->startTest(true);  // on to the next stage
    ASSERT_TRUE(waitFor([&] { return comm->getCurStage() == 1; }, 10));
    mark = sim.transcript().size();
    EXPECT_EQ(comm->setWizStages(*three), "OK");
    std::vector<std::string> writes;
    for (auto& l : after(sim.transcript(), mark))
        if (l.rfind("set -wizstage", 0) == 0) writes.push_back(l);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], "set -wizstage 2");
    EXPECT_EQ(writes[1], "set -wizstage 2 7424 0.1500 0.9500 25.00 0.2000 -1 0.020 2");
    comm->stop();
    comm->close();
}

TEST(Stages, RefusedStageStopsTheWrite) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--refuse-stage", "1"}, dir);
    auto comm = connect(sim);
    auto stages = comm->getStages(true);
    auto three = Value::list({stages->items()[0], stages->items()[1], stages->items()[0]});
    EXPECT_EQ(comm->setWizStages(*three), "ERROR");
    auto t = sim.transcript();
    EXPECT_EQ(std::count_if(t.begin(), t.end(),
                            [](auto& l) { return l.rfind("set -wizstage 2 ", 0) == 0; }),
              0);
    comm->close();
}

TEST(Erase, HyxtoolErasesOnlyWhenConfirmed) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--records", "20"}, dir);
    auto refused = e2e::hyxtool({"erase", sim.path()});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(sim.records().size(), 20u);
    auto r = e2e::hyxtool({"erase", sim.path(), "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(waitFor([&] { return e2e::Sim::lines(dir.file("records.txt")).empty(); }, 10));
}

TEST(Screen, BothFormsAndDigitKeys) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--records", "20"}, dir);
    auto comm = connect(sim);
    comm->changeBaud(115200);
    auto fast = decodeFastScreen(comm->query("scr", true, std::nullopt, false));
    ASSERT_TRUE(fast.has_value());
    EXPECT_GT(fast->litCount(), 100u);
    EXPECT_TRUE(decodeSlowScreen(comm->query("get scr", true, std::nullopt, false)) == *fast);
    comm->query("2", false, std::nullopt, false);  // the information page
    auto info = decodeFastScreen(comm->query("scr", true, std::nullopt, false));
    ASSERT_TRUE(info.has_value());
    EXPECT_FALSE(*info == *fast);
    comm->changeBaud(9600);
    comm->close();
    auto t = sim.transcript();
    EXPECT_NE(std::find(t.begin(), t.end(), "2"), t.end());

    auto r = e2e::hyxtool({"screen", sim.path(), "--ascii"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(std::string(128, '#')), std::string::npos);  // the ruled line
}

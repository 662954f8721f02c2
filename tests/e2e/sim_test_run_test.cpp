// A test set up through the wizard commands and run by the simulated instrument over
// accelerated time: its stages follow each other by themselves, "run" takes rewritten later
// stages, "run -nextstage" ends the running stage and "stop" ends the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "comm/port_discovery.h"
#include "comm/stage_codec.h"
#include "sim_link.h"
#include "sim_process.h"

using namespace hyx;

namespace {

std::unique_ptr<SerialCommHYX> connect(const e2e::Sim& sim) {
    return e2e::openSimulator(sim);
}

template <class F>
bool waitFor(F done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// A DVS stage that holds the present water activity for a five-minute time-out.
ValuePtr holdStage() {
    return decodeStage({"4864", "-1", "-1", "25.00", "0.1000", "300.0", "-1", "-1"});
}
// A DDI stage from 0.30 to 0.40 in steps of 0.05.
ValuePtr ddiStage() {
    return decodeStage({"4096", "0.3000", "0.4000", "25.00", "0.0500", "-1", "100.0", "-1"});
}

// The stage indices of the records, in order, without repeats.
std::vector<int> stagesSeen(const std::vector<std::string>& records) {
    std::vector<int> out;
    for (const auto& r : records) {
        std::size_t pos = 0;
        for (int i = 0; i < 11; ++i) pos = r.find(',', pos) + 1;
        int stage = std::stoi(r.substr(pos));
        if (out.empty() || out.back() != stage) out.push_back(stage);
    }
    return out;
}

}  // namespace

TEST(SimulatedTest, WizardTestRunsItsStagesByItself) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--speed", "3000"}, dir);
    auto comm = connect(sim);
    EXPECT_EQ(comm->setWizTest({"Three stages", 1, "5.0"}), "OK");
    EXPECT_EQ(comm->setWizStages(*Value::list({holdStage(), ddiStage(), holdStage()})), "OK");
    EXPECT_FALSE(comm->isTestRunning());
    comm->startTest();
    ASSERT_TRUE(comm->isTestRunning());
    auto info = comm->getTestInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "Three stages");
    EXPECT_EQ(comm->getNumTestStages(), 3);
    // About 20 minutes of test time: a few real seconds.
    ASSERT_TRUE(waitFor([&] { return !comm->isTestRunning(); }, 30));
    EXPECT_EQ(stagesSeen(sim.records()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(comm->getStages()->items().size(), 3u);
    comm->close();
}

TEST(SimulatedTest, RunTakesRewrittenStagesNextStageSkipsAndStopEnds) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--speed", "60"}, dir);
    auto comm = connect(sim);
    auto longHold = decodeStage({"4864", "-1", "-1", "25.00", "0.1000", "86400.0", "-1", "-1"});
    ASSERT_EQ(comm->setWizStages(*Value::list({longHold, longHold})), "OK");
    comm->startTest();
    ASSERT_EQ(comm->getCurStage(), 0);
    EXPECT_EQ(comm->getNumTestStages(), 2);

    // A third stage written while the first runs counts only after "run".
    ASSERT_EQ(comm->setWizStages(*Value::list({longHold, longHold, ddiStage()})), "OK");
    EXPECT_EQ(comm->getNumTestStages(), 2);
    comm->startTest();
    EXPECT_EQ(comm->getNumTestStages(), 3);
    EXPECT_EQ(comm->getStages()->items()[2]->get("stagetype")->asInt(), 0);

    comm->startTest(true);
    ASSERT_TRUE(waitFor([&] { return comm->getCurStage() == 1; }, 20));
    // The second stage's first reading is stored before the test is stopped.
    ASSERT_TRUE(waitFor(
        [&] {
            auto seen = stagesSeen(sim.records());
            return !seen.empty() && seen.back() == 1;
        },
        30));
    EXPECT_EQ(comm->stop(), "OK");
    EXPECT_EQ(comm->getCurStage(), -1);
    auto records = sim.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(stagesSeen(records), (std::vector<int>{0, 1}));
    comm->close();
}

TEST(SimulatedTest, HyxtoolStopTest) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--start-test", "--speed", "600"}, dir);
    auto r = e2e::hyxtool({"stop-test", sim.path()}, 60);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Test stopped."), std::string::npos) << r.out;
    auto t = sim.transcript();
    EXPECT_EQ(std::count(t.begin(), t.end(), "stop"), 1);
    // The stopped test stays stopped; stopping again has nothing to do.
    r = e2e::hyxtool({"stop-test", sim.path()}, 60);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("No test is running"), std::string::npos) << r.out;
    t = sim.transcript();
    EXPECT_EQ(std::count(t.begin(), t.end(), "stop"), 1);
    // Its records are still there, the last one marked as cancelled.
    EXPECT_FALSE(sim.records().empty());

    r = e2e::hyxtool({"stop-test"}, 10);
    EXPECT_EQ(r.exitCode, 2);
}

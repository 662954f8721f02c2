// hyxtool's wizard commands against hyx-sim: the prepared stages printed and saved, a saved
// configuration started under another name, a set-up the editor would refuse never sent, and
// the reference-standard test refused while a test runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "model/stage_config.h"
#include "sim_process.h"

using testing::HasSubstr;

namespace {

bool sent(const e2e::Sim& sim, const std::string& prefix) {
    const auto t = sim.transcript();
    return std::any_of(t.begin(), t.end(),
                       [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

}  // namespace

TEST(HyxtoolWizard, StagesSavedThenStartedUnderAnotherName) {
    e2e::ScratchDir dir;
    e2e::Sim sim({"--speed", "600"}, dir);

    auto shown = e2e::hyxtool({"stages", sim.path()});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("1: DVS, 0.150 aw, 0.950 aw\n"));
    EXPECT_THAT(shown.out, HasSubstr("trigger 0.020 %/hr (2 events), timeout off, loop on"));

    const std::string config = dir.file("prepared.hconfig");
    auto saved = e2e::hyxtool({"stages", sim.path(), "-o", config});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    hyx::Stages stages;
    stages.load(config);
    EXPECT_EQ(stages.getList(), (std::vector<std::string>{"1: DVS, 0.150 aw, 0.950 aw",
                                                          "2: DDI, 0.030 aw, 0.950 aw"}));

    // A third stage: hold the present water activity for ten minutes.
    hyx::ValuePtr third = stages.at(0)->clone();
    third->set(hyx::stagekey::startcb, hyx::Value::boolean(true));
    third->set(hyx::stagekey::finalcb, hyx::Value::boolean(true));
    third->set(hyx::stagekey::timeoutcb, hyx::Value::boolean(false));
    third->set(hyx::stagekey::timeouttc, hyx::Value::wide("10"));
    stages.items().push_back(third);
    stages.save(config);

    auto started = e2e::hyxtool({"start-test", sim.path(), "--config", config, "--name",
                                 "Three stages", "--imc", "5.5", "--basis", "dry"});
    ASSERT_EQ(started.exitCode, 0) << started.err;
    EXPECT_THAT(started.out, HasSubstr("Test \"Three stages\" running: stage 1 of 3"));
    EXPECT_TRUE(sent(sim, "set -wiztest Three_stages "));
    EXPECT_TRUE(sent(sim, "set -basis 1"));
    EXPECT_TRUE(sent(sim, "set -wizstage 2 "));
    EXPECT_TRUE(sent(sim, "run -wizard"));

    auto again = e2e::hyxtool({"start-test", sim.path(), "--config", config});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_THAT(again.err, HasSubstr("A test is running"));
    auto standard = e2e::hyxtool({"standard-test", sim.path()});
    EXPECT_EQ(standard.exitCode, 1);
    EXPECT_THAT(standard.err,
                HasSubstr("Test Running: Please stop current test before running a standard."));
}

TEST(HyxtoolWizard, RefusedSetUpIsNeverSent) {
    e2e::ScratchDir dir;
    e2e::Sim sim({}, dir);
    const std::string config = dir.file("bad.hconfig");
    hyx::Stages stages;
    hyx::ValuePtr dvs = hyx::newStage();
    dvs->set(hyx::stagekey::stagetype, hyx::Value::integer(hyx::STAGE_DVS));  // no stop rule
    hyx::ValuePtr hot = hyx::newStage();
    hot->set(hyx::stagekey::temperaturetc, hyx::Value::wide("61"));
    stages.items() = {dvs, hot};
    stages.save(config);

    auto r = e2e::hyxtool({"start-test", sim.path(), "--config", config, "--name", "A*B"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("Stage 2: \"Temperature (\u00b0C):\" must be a number from 10 "
                                 "to 60, not \"61\"."));
    EXPECT_THAT(r.err, HasSubstr("DVS stage 1 must have either a timeout or a trigger!"));
    EXPECT_TRUE(sim.transcript().empty());

    std::ofstream(dir.file("broken.hconfig")) << "not a configuration";
    r = e2e::hyxtool({"start-test", sim.path(), "--config", dir.file("broken.hconfig")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("Cannot load the configuration"));
    r = e2e::hyxtool({"start-test", sim.path(), "--config", config, "--imc", "4"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(sim.transcript().empty());
}

TEST(HyxtoolWizard, StandardTestStarts) {
    e2e::ScratchDir dir;
    e2e::Sim sim({}, dir);
    auto r = e2e::hyxtool({"standard-test", sim.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Test \"Standard Comparison\" running: stage 1 of 2"));
    EXPECT_TRUE(sent(sim, "set -wizstage 0 7424 0.1500 0.9500 25.00 0.2000 -1 0.020 2"));
    EXPECT_TRUE(sent(sim, "set -wizstage 1 6144 0.0300 0.9500 25.00 0.0100 -1 100.0 -1"));
    EXPECT_TRUE(sent(sim, "set -wiztest Standard_Comparison "));
}

#include "model/stage_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/object_stream.h"
#include "python_runner.h"
#include "temp_dir.h"

namespace hyx {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

ValuePtr stage(int type, std::string start, bool startCurrent, std::string final_) {
    ValuePtr s = newStage();
    s->set(stagekey::stagetype, Value::integer(type));
    s->set(stagekey::starttc, Value::wide(std::move(start)));
    s->set(stagekey::startcb, Value::boolean(startCurrent));
    s->set(stagekey::finaltc, Value::wide(std::move(final_)));
    return s;
}

class StageFiles : public testing::Test {
protected:
    void SetUp() override { dir_ = tmp_.path(); }
    hyx::testsupport::TempDir tmp_;
    fs::path dir_;
};

TEST(StageList, NewStageHoldsTheFreshFormValues) {
    const ValuePtr s = newStage();
    EXPECT_EQ(stageInt(*s, stagekey::stagetype), STAGE_DDI);
    EXPECT_TRUE(stageFlag(*s, stagekey::startcb));
    EXPECT_EQ(stageText(*s, stagekey::finaltc), "0.70");
    EXPECT_EQ(stageText(*s, stagekey::temperaturetc), "25.0");
    EXPECT_FALSE(stageFlag(*s, stagekey::temperaturecb));
    EXPECT_EQ(stageText(*s, stagekey::resolutiontc), "0.01");
    EXPECT_EQ(stageText(*s, stagekey::flowtc), "100.0");
    EXPECT_EQ(stageText(*s, stagekey::steptc), "0.10");
    EXPECT_EQ(triggerEvents(*s), 0);
    EXPECT_TRUE(stageFlag(*s, stagekey::timeoutcb));
    EXPECT_EQ(stageInt(*s, stagekey::looprb), 0);
    EXPECT_NO_THROW(checkStageShape(*s, 1));
}

TEST(StageList, LabelsShowTypeStartAndFinal) {
    Stages stages;
    stages.items() = {stage(STAGE_DVS, "0.1", false, "0.9"), stage(STAGE_DDI, "", true, "abc"),
                      stage(STAGE_DVS, "0.25", false, "0.8")};
    EXPECT_THAT(stages.getList(),
                testing::ElementsAre("1: DVS, 0.100 aw, 0.900 aw", "2: DDI, current aw, abc aw",
                                     "3: DVS, 0.250 aw, 0.800 aw"));
    EXPECT_THAT(stages.getList(1), testing::ElementsAre("1: DVS, 0.100 aw, 0.900 aw (Completed)",
                                                        "2: DDI, current aw, abc aw (Running)",
                                                        "3: DVS, 0.250 aw, 0.800 aw"));
}

TEST(StageList, ShiftingStopsAtTheEnds) {
    Stages stages;
    const ValuePtr a = newStage(), b = newStage(), c = newStage();
    stages.items() = {a, b, c};
    EXPECT_FALSE(stages.shiftup(0));
    EXPECT_FALSE(stages.shiftdown(2));
    EXPECT_FALSE(stages.shiftup(7));
    EXPECT_EQ(stages.items(), (Value::List{a, b, c}));
    EXPECT_TRUE(stages.shiftup(2));
    EXPECT_EQ(stages.items(), (Value::List{a, c, b}));
    EXPECT_TRUE(stages.shiftdown(0));
    EXPECT_EQ(stages.items(), (Value::List{c, a, b}));
}

TEST(StageList, NumbersAndOlderTriggerForms) {
    const struct {
        std::string text;
        std::optional<double> value;
    } numbers[] = {{"0.15", 0.15},        {" 25 ", 25.0},          {"-1.5", -1.5},
                   {"+2", 2.0},           {"1e-3", 0.001},         {"", std::nullopt},
                   {"abc", std::nullopt}, {"1.2.3", std::nullopt}, {"0,15", std::nullopt},
                   {"--1", std::nullopt}};
    for (const auto& n : numbers) EXPECT_EQ(parseStageNumber(n.text), n.value) << n.text;

    ValuePtr s = newStage();
    s->erase(stagekey::triggerch);
    s->set(stagekey::triggercb, Value::boolean(true));
    s->set(stagekey::triggertc, Value::text("0.05"));
    EXPECT_EQ(triggerEvents(*s), 0);  // trigger off
    s->set(stagekey::triggercb, Value::boolean(false));
    EXPECT_EQ(triggerEvents(*s), 1);
    s->set(stagekey::triggerch, Value::integer(3));
    EXPECT_EQ(triggerEvents(*s), 3);

    s->set(stagekey::timeoutch, Value::text("Hours"));
    EXPECT_THROW(checkStageShape(*s, 4), StageError);
    EXPECT_THROW(checkStageShape(*Value::list(), 1), StageError);
}

TEST_F(StageFiles, SavedLayoutReadsBackAndByPython) {
    Stages stages;
    stages.items() = {stage(STAGE_DVS, "0.1", false, "0.9"), stage(STAGE_DDI, "", true, "0.5")};
    TestSetup setup;
    setup.name = "My test";
    setup.basis = 1;
    setup.imc = "4.0";
    setup.tare = 12.5;
    setup.initWeight = 950.0;
    setup.mode = 2;
    stages.extraData = setup.toExtraData();
    const fs::path file = dir_ / "a.hconfig";
    stages.save(file);

    const std::string bytes = readFile(file);
    EXPECT_THAT(bytes, testing::StartsWith("ccopy_reg\n_reconstructor\np1\n(c"));
    EXPECT_THAT(bytes, testing::HasSubstr("\nStages\np2\nc__builtin__\nlist\np3\n(lp4\n(dp5\n"));
    EXPECT_THAT(bytes, testing::EndsWith("sb."));
    EXPECT_EQ(bytes.find('\r'), std::string::npos);

    Stages back;
    back.load(file);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.getList(), stages.getList());
    const TestSetup s = TestSetup::fromExtraData(*back.extraData);
    EXPECT_EQ(s.name, "My test");
    EXPECT_EQ(s.basis, 1);
    EXPECT_EQ(s.imc, "4.0");
    EXPECT_EQ(s.tare, 12.5);
    EXPECT_EQ(s.initWeight, 950.0);
    EXPECT_EQ(s.mode, 2);

    const std::string script =
        "import pickle,sys,types,copyreg\n"
        "class Stages(list): pass\n"
        "class U(pickle.Unpickler):\n"
        "  def find_class(self, m, n):\n"
        "    return Stages if n=='Stages' else super().find_class(m, n)\n"
        "s=U(open(sys.argv[1],'rb'),encoding='latin-1').load()\n"
        "assert len(s)==2 and s[0]['starttc']=='0.1' and s[1]['startcb'] is True, s\n"
        "assert s.extraData['name']=='My test' and s.extraData['tare']==12.5\n";
    const auto r = testsupport::runPython(script, {file.string()}, true);
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(StageFiles, OlderConfigurationWithoutTareLoads) {
    Stages stages;
    stages.load(fs::path(TEST_DATA_DIR) / "documents" / "old-setup.hconfig");
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_THAT(stages.getList(),
                testing::ElementsAre("1: DVS, 0.100 aw, current aw", "2: DDI, current aw, abc aw"));
    EXPECT_EQ(triggerEvents(*stages.at(0)), 1);
    const TestSetup s = TestSetup::fromExtraData(*stages.extraData);
    EXPECT_EQ(s.name, "Old test");
    EXPECT_EQ(s.basis, 1);
    EXPECT_EQ(s.imc, "4.5");
    EXPECT_EQ(s.tare.value_or(0.0), 0.0);
    EXPECT_EQ(s.initWeight.value_or(0.0), 0.0);
    EXPECT_EQ(s.mode, 0);
}

TEST_F(StageFiles, BadFilesLeaveTheListUnchanged) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"garbage.hconfig", "not a configuration"},
        {"list.hconfig", "(lp1\n(dp2\na."},
        {"map.hconfig", "(dp1\n."},
        {"shortargs.hconfig", "ccopy_reg\n_reconstructor\np1\n(cx\nStages\np2\ntp3\nRp4\n."},
        {"badstage.hconfig",
         "ccopy_reg\n_reconstructor\np1\n(cx\nStages\np2\nc__builtin__\nlist\np3\n("
         "lp4\nI5\natp5\nRp6\n."},
    };
    Stages stages;
    stages.items() = {newStage()};
    for (const auto& c : cases) {
        std::ofstream(dir_ / c.name, std::ios::binary) << c.bytes;
        EXPECT_THROW(stages.load(dir_ / c.name), StageError) << c.name;
        EXPECT_EQ(stages.size(), 1u) << c.name;
    }
    EXPECT_THROW(stages.load(dir_ / "missing.hconfig"), StageError);
}

}  // namespace
}  // namespace hyx

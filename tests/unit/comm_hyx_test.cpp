// The HYX command set: wire encodings, stage writing, the packet-wise record download and
// the download into a test document.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "comm/record_download.h"
#include "comm/serial_comm_hyx.h"
#include "comm/stage_codec.h"
#include "comm_fake_hyx.h"
#include "model/object_stream.h"
#include "model/test_document.h"
#include "support/support_error.h"
#include "temp_dir.h"

using namespace hyx;
using namespace hyx::testsupport;

namespace {

ValuePtr stageMap(std::initializer_list<std::pair<const char*, ValuePtr>> entries) {
    auto m = Value::map();
    for (auto& [k, v] : entries) m->set(k, v);
    return m;
}

// The two stages of the standard test as the stage editor stores them.
ValuePtr standardDvs() {
    return stageMap({{"stagetype", Value::integer(1)},
                     {"starttc", Value::text("0.1500")},
                     {"startcb", Value::boolean(false)},
                     {"finaltc", Value::text("0.9500")},
                     {"finalcb", Value::boolean(false)},
                     {"temperaturetc", Value::text("25.00")},
                     {"temperaturecb", Value::boolean(false)},
                     {"steptc", Value::text("0.2000")},
                     {"resolutiontc", Value::text("0.01")},
                     {"flowtc", Value::text("100.0")},
                     {"triggertc", Value::text("0.020")},
                     {"triggerch", Value::integer(2)},
                     {"timeouttc", Value::text("")},
                     {"timeoutch", Value::integer(0)},
                     {"timeoutcb", Value::boolean(true)},
                     {"looprb", Value::integer(1)}});
}

ValuePtr standardDdi() {
    return stageMap({{"stagetype", Value::integer(0)},
                     {"starttc", Value::text("0.0300")},
                     {"startcb", Value::boolean(false)},
                     {"finaltc", Value::text("0.9500")},
                     {"finalcb", Value::boolean(false)},
                     {"temperaturetc", Value::text("25.00")},
                     {"temperaturecb", Value::boolean(false)},
                     {"steptc", Value::text("0.1")},
                     {"resolutiontc", Value::text("0.0100")},
                     {"flowtc", Value::text("100.0")},
                     {"triggertc", Value::text("0.01")},
                     {"triggerch", Value::integer(0)},
                     {"timeouttc", Value::text("")},
                     {"timeoutch", Value::integer(0)},
                     {"timeoutcb", Value::boolean(true)},
                     {"looprb", Value::integer(1)}});
}

std::string joined(const std::array<std::string, 8>& f) {
    std::string s;
    for (auto& x : f) s += (s.empty() ? "" : " ") + x;
    return s;
}

std::string text(const Value& m, const char* k) {
    return m.get(k)->asText();
}

TEST(StageCodec, EncodesTheStandardTestStages) {
    EXPECT_EQ(joined(encodeStage(*standardDvs())), "7424 0.1500 0.9500 25.00 0.2000 -1 0.020 2");
    EXPECT_EQ(joined(encodeStage(*standardDdi())), "6144 0.0300 0.9500 25.00 0.0100 -1 100.0 -1");

    auto s = standardDvs();
    s->set("timeoutcb", Value::boolean(false));
    s->set("timeouttc", Value::text("5"));
    s->set("startcb", Value::boolean(true));
    s->set("triggerch", Value::integer(0));
    // Time-out 5 minutes, start at the current aw, trigger off.
    EXPECT_EQ(joined(encodeStage(*s)), "15104 -1 0.9500 25.00 0.2000 300.0 -1 -1");
    s->set("timeoutch", Value::integer(1));
    s->set("timeouttc", Value::text("1.5"));
    EXPECT_EQ(encodeStage(*s)[5], "5400.0");
    s->set("timeouttc", Value::text("soon"));
    EXPECT_THROW(encodeStage(*s), CommError);
}

TEST(StageCodec, DecodesWhatItEncodes) {
    for (auto stage : {standardDvs(), standardDdi()}) {
        auto f = encodeStage(*stage);
        auto decoded = decodeStage(std::vector<std::string>(f.begin(), f.end()));
        for (auto k : {"stagetype", "starttc", "finaltc", "temperaturetc", "steptc", "resolutiontc",
                       "flowtc", "triggertc", "timeouttc"})
            EXPECT_EQ(writeObjectStream(decoded->get(k), LineEnd::LF),
                      writeObjectStream(stage->get(k), LineEnd::LF))
                << k;
        EXPECT_FALSE(decoded->get("triggercb")->asBool());
        EXPECT_TRUE(decoded->get("timeoutcb")->asBool());
        EXPECT_EQ(decoded->get("looprb")->asInt(), 1);
        EXPECT_EQ(decoded->get("triggerch")->asInt(), stage->get("triggerch")->asInt());
    }
    EXPECT_THROW(decodeStage({"1", "2"}), CommError);
}

TEST(StageCodec, DecodesTimeOutsIntoUnits) {
    struct Case {
        std::string seconds;
        std::string text;
        long unit;
        bool box;
    } cases[] = {
        {"300.0", "5.0", 0, false},  {"3570", "5", 0, false},     {"5400", "1.5", 1, false},
        {"43200", "12.0", 1, false}, {"172800", "2.0", 2, false}, {"-1", "", 0, true},
        {"-1.0", "", 0, true},       {"junk", "5.0", 0, false},   {"100", "5", 0, false},
    };
    for (const auto& c : cases) {
        auto s = decodeStage({"4352", "0.1", "0.9", "25", "0.1", c.seconds, "0.02", "2"});
        EXPECT_EQ(text(*s, "timeouttc"), c.text) << c.seconds;
        EXPECT_EQ(s->get("timeoutch")->asInt(), c.unit) << c.seconds;
        EXPECT_EQ(s->get("timeoutcb")->asBool(), c.box) << c.seconds;
    }
    auto current = decodeStage({"29952", "-1", "-1", "-1", "0.1", "-1", "-1", "-1"});
    for (auto k : {"startcb", "finalcb", "temperaturecb", "triggercb"})
        EXPECT_TRUE(current->get(k)->asBool()) << k;
    EXPECT_EQ(text(*current, "starttc"), "");
    EXPECT_EQ(current->get("triggerch")->asInt(), 0);
}

TEST(StageCodec, NamesAndVersions) {
    EXPECT_EQ(encodename("My test, one"), "My_test`_one");
    EXPECT_EQ(decodename("My_test`_one"), "My test, one");
    EXPECT_EQ(encodename(std::string("a\0b", 3)), "a*b");
    EXPECT_EQ(decodename("a*b"), std::string("a\0b", 3));

    struct Case {
        std::string answer;
        std::optional<std::vector<int>> version;
        bool passesGate;
    } cases[] = {
        {"HYX 1.42", std::vector<int>{1, 42}, true},
        {"HYX 1.27", std::vector<int>{1, 27}, false},
        {"HYX 1.27.3", std::vector<int>{1, 27, 3}, false},
        {"HYX 1.27.21", std::vector<int>{1, 27, 21}, true},
        {"HYX 2", std::vector<int>{2}, true},
        {"HYX 1.x", std::nullopt, false},
        {"HYX", std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto v = parseFirmwareVersion(c.answer);
        EXPECT_EQ(v, c.version) << c.answer;
        if (v) {
            EXPECT_EQ(versionAtLeast(*v, SerialCommHYX::pingGate()), c.passesGate) << c.answer;
        }
    }
    EXPECT_EQ(rawStageToString(7424), "DVS");
    EXPECT_EQ(rawStageToString(6144), "DDI");
}

class HyxTest : public ::testing::Test {
protected:
    std::unique_ptr<SerialCommHYX> connect() {
        auto t = std::make_unique<ScriptedTransport>(fake.responder());
        port = t.get();
        SerialCommOptions o = fastOptions();
        o.guiCallback = [this](double p, double eta, long done, long total) {
            progress.push_back({p, static_cast<double>(done), static_cast<double>(total)});
        };
        return std::make_unique<SerialCommHYX>(std::move(t), o);
    }
    void addRecords(long n) {
        for (long i = 0; i < n; ++i) fake.records.push_back(record(i));
    }
    std::vector<std::string> sent(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& c : fake.commands)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    static std::string corrupt(std::string packet) {
        packet.back() = packet.back() == '9' ? '8' : '9';
        return packet;
    }

    // Waits for a silent instrument pass at once.
    ManualClock clock;
    ScopedMonotonicClock useClock{clock};
    FakeHyx fake;
    ScriptedTransport* port = nullptr;
    std::vector<std::array<double, 3>> progress;
};

TEST_F(HyxTest, TestDescriptionAndWizardTest) {
    auto comm = connect();
    auto info = comm->getTestInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "My Test");
    EXPECT_DOUBLE_EQ(info->initialMC, 4.0);
    EXPECT_DOUBLE_EQ(info->initialWeight, 950.0);
    EXPECT_EQ(info->refWeightType, "Initial Weight");
    EXPECT_EQ(info->basis, "Wet Basis");

    fake.testLine = "";
    EXPECT_FALSE(comm->getTestInfo());
    fake.testLine = "Name x 0 0 0";
    try {
        comm->getTestInfo();
        FAIL();
    } catch (const CommError& e) {
        EXPECT_STREQ(e.what(),
                     "Problem with communications; unable to get initial moisture content!");
    }

    fake.testLine = "Old 2 1.25 3.0 800.04";
    EXPECT_EQ(comm->setWizTest({"New test", 1, ""}), "OK");
    EXPECT_EQ(sent("set -basis"), std::vector<std::string>{"set -basis 1"});
    EXPECT_EQ(fake.commands.back(), "set -wiztest New_test 2 1.2 -1 800.0");
    EXPECT_EQ(comm->setWizTest({"T", 0, "-3"}), "OK");
    EXPECT_EQ(fake.commands.back(), "set -wiztest T 2 1.2 -1 800.0");
    EXPECT_EQ(comm->setWizTest({"T", 0, " 4.5 "}), "OK");
    EXPECT_EQ(fake.commands.back(), "set -wiztest T 2 1.2 4.5 800.0");

    auto before = fake.commands.size();
    EXPECT_THROW(comm->setWizTest({"bad\rrun", 0, ""}), CommError);
    EXPECT_THROW(comm->setWizTest({"T", 0, "4 run"}), CommError);
    EXPECT_EQ(fake.commands.size(), before + 1);  // only the basis of the second one was sent
}

TEST_F(HyxTest, WritingStagesKeepsTheRunningOnes) {
    auto comm = connect();
    auto stages = Value::list({standardDvs(), standardDdi(), standardDvs()});
    fake.pingAnswer = "1 0 1";
    EXPECT_EQ(comm->setWizStages(*stages), "OK");
    EXPECT_EQ(
        sent("set -wizstage"),
        (std::vector<std::string>{"set -wizstage 2",
                                  "set -wizstage 2 7424 0.1500 0.9500 25.00 0.2000 -1 0.020 2"}));

    fake.commands.clear();
    fake.pingAnswer = "-1 0 1";
    fake.overrides["set -wizstage 1 6144 0.0300 0.9500 25.00 0.0100 -1 100.0 -1"] = {"ERROR 4"};
    EXPECT_EQ(comm->setWizStages(*stages), "ERROR 4");
    EXPECT_EQ(sent("set -wizstage").size(), 3u);  // clear, stage 0, stage 1; stage 2 not sent

    fake.commands.clear();
    auto bad = standardDvs();
    bad->set("steptc", Value::text("0.2 0.3"));
    EXPECT_THROW(comm->setWizStages(*Value::list({bad})), CommError);
    EXPECT_TRUE(sent("set -wizstage").empty());
}

TEST_F(HyxTest, ReadsStagesAndInformation) {
    auto comm = connect();
    auto stages = comm->getStages();
    ASSERT_EQ(stages->items().size(), 2u);
    EXPECT_EQ(stages->items()[0]->get("stagetype")->asInt(), 1);
    EXPECT_EQ(comm->getDVSType(), "DVS");
    fake.overrides["get -wizstage"] = {"junk"};
    EXPECT_TRUE(comm->getStages(true)->items().empty());
    // The test in progress is read with its own count, whatever the wizard set-up holds.
    fake.overrides["get -wizstage"] = {"0 0"};
    fake.overrides["get -stage"] = {"1 3"};
    fake.stages.push_back(fake.stages[0]);
    EXPECT_EQ(comm->getStages()->items().size(), 3u);
    EXPECT_EQ(fake.count("get -stage 2"), 1u);

    // One unreadable answer is asked again; two fail.
    fake.overrides["get stage 0"] = {"junk"};
    EXPECT_EQ(comm->getDVSType(), "DVS");
    fake.overrides["get -test"] = {"", "x"};
    EXPECT_THROW(comm->getBasis(), CommError);
    fake.overrides["get -test"] = {"garbled"};
    EXPECT_EQ(comm->getBasis(), "wet");

    fake.serial = "";
    comm = connect();
    auto info = comm->getInfo();
    EXPECT_EQ(info.sn, "<not assigned>");
    EXPECT_EQ(info.quortime, 409321604);
    EXPECT_EQ(info.firmwareStatus, "Code Good!");
}

TEST_F(HyxTest, DownloadsAllRecordsInPackets) {
    addRecords(65);
    auto comm = connect();
    auto records = comm->getSmartDump();
    EXPECT_EQ(records, fake.records);
    EXPECT_EQ(sent("dump -all"), std::vector<std::string>{"dump -all 30"});
    EXPECT_EQ(fake.count("ack"), 3u);  // 30 + 30 + 5, then "0 80"
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), (std::array<double, 3>{100, 65, 65}));
    EXPECT_EQ(port->rateHistory().back(), 9600);
    EXPECT_NE(std::find(port->rateHistory().begin(), port->rateHistory().end(), 115200),
              port->rateHistory().end());
}

TEST_F(HyxTest, DownloadOfNothingAndFromARecordId) {
    auto comm = connect();
    EXPECT_TRUE(comm->getSmartDump().empty());
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(fake.count("ack"), 0u);

    addRecords(12);
    auto records = comm->getSmartDump(10);
    EXPECT_EQ(records, (std::vector<std::string>{record(10), record(11)}));
    EXPECT_EQ(sent("dump -range").back(), "dump -range 10 30");
    EXPECT_EQ(sent("dump -enum").back(), "dump -enum -range 10");
}

TEST_F(HyxTest, FirstPacketSizeIsHalvedAfterChecksumFailures) {
    addRecords(20);
    auto comm = connect();
    fake.overrides["dump -all 30"] = {corrupt(makePacket({record(0)}))};
    fake.overrides["dump -all 15"] = {corrupt(makePacket({record(0)}))};
    auto records = comm->getSmartDump();
    EXPECT_EQ(sent("dump -all"),
              (std::vector<std::string>{"dump -all 30", "dump -all 15", "dump -all 8"}));
    EXPECT_EQ(records, fake.records);
}

TEST_F(HyxTest, DamagedPacketsAreNeverStored) {
    struct Case {
        const char* what;
        std::map<std::string, std::deque<std::string>> overrides;
        long added;  // -1: the download fails
    };
    std::string bad = corrupt(makePacket({record(30)}));
    std::string badFirst = corrupt(makePacket({record(0)}));
    std::vector<Case> cases = {
        {"first packet bad three times",
         {{"dump -all 30", {badFirst}}, {"dump -all 15", {badFirst}}, {"dump -all 8", {badFirst}}},
         -1},
        {"ack bad, nacks bad", {{"ack", {bad}}, {"nack", {bad, bad, bad}}}, -1},
        {"ack bad, second nack good",
         {{"ack", {bad}}, {"nack", {bad, makePacket({record(30)})}}},
         41},
        {"five ERROR answers", {{"ack", {"ERROR", "ERROR", "ERROR", "ERROR", "ERROR"}}}, -1},
        {"four ERROR answers", {{"ack", {"ERROR", "ERROR", "ERROR", "ERROR"}}}, 40},
        {"packet without checksum", {{"ack", {"1,2,3\rend of data"}}}, -1},
    };
    for (auto& c : cases) {
        fake = FakeHyx();
        addRecords(40);
        fake.overrides = c.overrides;
        auto comm = connect();
        auto doc = createEmptyData();
        std::string before = writeObjectStream(doc, LineEnd::LF);
        if (c.added >= 0) {
            EXPECT_EQ(downloadInto(*comm, doc).added, c.added) << c.what;
        } else {
            EXPECT_THROW(downloadInto(*comm, doc), CommError) << c.what;
            EXPECT_EQ(writeObjectStream(doc, LineEnd::LF), before) << c.what;
        }
    }
}

TEST_F(HyxTest, DownloadIntoADocumentStoresTheInstrumentValues) {
    addRecords(3);
    auto comm = connect();
    auto doc = createEmptyData();
    EXPECT_EQ(downloadInto(*comm, doc).added, 3);
    EXPECT_EQ(recordCount(*doc), 3u);
    EXPECT_EQ(getDocText(*doc, key::name), "My Test");
    EXPECT_EQ(getDocText(*doc, key::dtype), "DVS");
    EXPECT_DOUBLE_EQ(doc->get(key::initWt)->asDouble(), 950.0);
    EXPECT_DOUBLE_EQ(doc->get(key::initMcPercent)->asDouble(), 4.0);
    EXPECT_EQ(getDocText(*doc, key::basis), "Wet Basis");
    EXPECT_EQ(getDocText(*doc, key::firmware), "HYX 1.52.20");
    EXPECT_EQ(getDocText(*doc, key::serial), "HYX1067");
    EXPECT_EQ(getDocText(*doc, key::weightref), "1 0.0");
    EXPECT_EQ(getDocText(*doc, key::balance), "1.000000");
    EXPECT_EQ(getDocText(*doc, key::wtoffset), "1.000000");
    EXPECT_EQ(getDocText(*doc, key::wtfactory), "0.998153");
    EXPECT_EQ(getDocText(*doc, key::dewpoint), "0.12");
    EXPECT_EQ(getDocText(*doc, key::p1offset), "0.12");
    EXPECT_EQ(getDocText(*doc, key::capacitive), "-0.00381144");
    EXPECT_EQ(doc->get(key::stages)->items().size(), 2u);
    EXPECT_TRUE(isDirty(*doc));
    EXPECT_EQ(nextRecordId(*doc), 3);

    // Continuation from the last stored record; a moisture content set later is taken once.
    fake.records.push_back(record(3));
    fake.records.push_back(record(4));
    doc->set(key::basis, Value::none());
    doc->set(key::initMcPercent, Value::none());
    fake.testLine = "My_Test 0 0.0 -1 950.0";
    EXPECT_EQ(downloadInto(*comm, doc).added, 2);
    EXPECT_EQ(sent("dump -range").back(), "dump -range 3 30");
    EXPECT_EQ(recordCount(*doc), 5u);
    EXPECT_FALSE(doc->has(key::basis));
    EXPECT_FALSE(doc->has(key::initMcPercent));

    std::string before = writeObjectStream(doc, LineEnd::LF);
    EXPECT_EQ(downloadInto(*comm, doc).added, 0);
    EXPECT_EQ(writeObjectStream(doc, LineEnd::LF), before);
}

TEST_F(HyxTest, DownloadKeepsRecordsAndReadableStagesWhenAStageFails) {
    addRecords(3);
    fake.stages.push_back(fake.stages[1]);
    fake.overrides["get -stage 1"] = {"ERROR", "ERROR", "ERROR"};
    auto comm = connect();
    auto doc = createEmptyData();
    auto result = downloadInto(*comm, doc);
    EXPECT_EQ(result.added, 3);
    EXPECT_EQ(recordCount(*doc), 3u);
    EXPECT_EQ(doc->get(key::stages)->items().size(), 2u);
    EXPECT_EQ(result.unreadableStages, std::vector<std::string>{"stage 2 of 3"});
    EXPECT_NE(result.note().find("stage 2 of 3"), std::string::npos);
}

// Values the instrument cannot give never cost the records: what is known is filled in and
// the rest is named in the note.
TEST_F(HyxTest, DownloadKeepsTheRecordsWhenValuesCannotBeRead) {
    struct Case {
        const char* what;
        std::string command;  // answered "ERROR" (or "" for the test description)
        std::string answer;
        std::string unread;
    } cases[] = {
        {"no test description", "get -test", "", "the test description"},
        {"unreadable test description", "get -test", "ERROR", "the test description"},
        {"unreadable stage type", "get stage 0", "ERROR", "the type of the first stage"},
        {"unreadable weight reference", "get wtref", "<silent>", "the weight reference"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake.records.clear();
        fake.overrides.clear();
        addRecords(3);
        auto comm = connect();
        fake.overrides[c.command] = {c.answer, c.answer, c.answer, c.answer, c.answer, c.answer};
        auto doc = createEmptyData();
        auto result = downloadInto(*comm, doc);
        EXPECT_EQ(result.added, 3);
        EXPECT_EQ(recordCount(*doc), 3u);
        EXPECT_EQ(result.unreadValues, std::vector<std::string>{c.unread});
        EXPECT_NE(result.note().find(c.unread), std::string::npos) << result.note();
        EXPECT_EQ(getDocText(*doc, key::serial), "HYX1067");
        EXPECT_EQ(doc->get(key::stages)->items().size(), 2u);
        // The stage type is known from the stages even when "get stage 0" fails.
        EXPECT_EQ(getDocText(*doc, key::dtype), "DVS");
        EXPECT_EQ(doc->has(key::name), c.command != "get -test");
        comm->close();
    }
}

TEST_F(HyxTest, VersionFromHelpServesTheFirmwareGate) {
    fake.version = "?";
    fake.overrides["help"] = {"HYX 1.42\rget -ver|-sn"};
    addRecords(2);
    auto comm = connect();
    EXPECT_EQ(comm->firmwareString(), "HYX 1.42");
    EXPECT_TRUE(comm->hasPing());
    EXPECT_EQ(comm->getFirmwareVersion(), "HYX 1.42");
    EXPECT_EQ(comm->getSmartDump().size(), 2u);
    EXPECT_EQ(comm->getInfo().version, "HYX 1.42");
}

TEST_F(HyxTest, ConflictCheckComparesTheFirstRecord) {
    addRecords(2);
    auto comm = connect();
    auto doc = createEmptyData();
    EXPECT_FALSE(deviceHasOtherData(*comm, *doc));  // no records: nothing to lose
    appendRecords(*doc, {record(0)});
    EXPECT_FALSE(deviceHasOtherData(*comm, *doc));
    doc->set(key::data, Value::list({Value::text("0,1,2")}));
    EXPECT_TRUE(deviceHasOtherData(*comm, *doc));
    EXPECT_EQ(fake.count("dump -all 1"), 2u);
    // The same first record, but the instrument no longer holds the document's last one
    // (erased, and a shorter new test): another test.
    doc->set(key::data,
             Value::list({Value::text(record(0)), Value::text(record(1)), Value::text(record(2))}));
    EXPECT_TRUE(deviceHasOtherData(*comm, *doc));
    fake.records.push_back(record(2));
    EXPECT_FALSE(deviceHasOtherData(*comm, *doc));

    doc->set(key::data, Value::list({Value::text("x,1")}));
    EXPECT_THROW(nextRecordId(*doc), CommError);
}

}  // namespace

// The download's backup folder is refused, with the reason shown to the user, unless it is a
// private folder of this user; a private one is used.
TEST(DownloadBackup, OnlyAPrivateFolderIsUsed) {
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto runtime = saved("XDG_RUNTIME_DIR"), tmpdir = saved("TMPDIR");
    TempDir tmp("hyx-backup");
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    const auto dir = tmp.path() / ("hygrana-" + std::to_string(::getuid()));
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    try {
        backupPath();
        ADD_FAILURE() << "a folder others can read was used";
    } catch (const SupportError& e) {
        EXPECT_EQ(std::string(e.what()), "The temporary folder " + dir.string() +
                                             " is not a private folder of this user.");
    }
    ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
    EXPECT_EQ(backupPath(), dir / "backup.hyx");
    for (const auto& [name, value] : {std::pair{"XDG_RUNTIME_DIR", runtime}, {"TMPDIR", tmpdir}}) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
}

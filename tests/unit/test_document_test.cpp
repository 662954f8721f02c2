#include "model/test_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/object_stream.h"
#include "python_runner.h"
#include "support/app_identity.h"
#include "temp_dir.h"

namespace hyx {
namespace {

namespace fs = std::filesystem;

const fs::path kSmall = fs::path(TEST_DATA_DIR) / "documents" / "small.hyx";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class TestDocumentFiles : public testing::Test {
protected:
    void SetUp() override { dir_ = tmp_.path(); }
    hyx::testsupport::TempDir tmp_;
    fs::path dir_;
};

TEST(TestDocument, KeysKeepTheirBlanks) {
    EXPECT_EQ(key::wtfactory, "wtfactory ");
    EXPECT_EQ(key::wtoffset, "wtoffset  ");
    EXPECT_EQ(key::initMcPercent, "init_mc_percent");
    EXPECT_EQ(key::wetMcPercentOffset, "wet_mc_percent_offset");
}

TEST(TestDocument, NewDocumentHoldsExactlyTheNewKeys) {
    const ValuePtr doc = createEmptyData();
    std::vector<std::string> keys;
    for (const auto& [k, v] : doc->entries()) keys.push_back(k->asText());
    EXPECT_THAT(keys, testing::UnorderedElementsAre("init_mc_percent", "basis", "dry_weight",
                                                    "data", "firmware", "software", "dirty"));
    for (auto k : {key::initMcPercent, key::basis, key::dryWeight, key::data, key::firmware}) {
        EXPECT_TRUE(doc->get(k) && doc->get(k)->isNone()) << k;
    }
    EXPECT_FALSE(isDirty(*doc));
    const auto& version = doc->get(key::software)->items();
    ASSERT_EQ(version.size(), 3u);
    EXPECT_EQ(version[0]->asInt(), identity::kVersionMajor);
    EXPECT_EQ(version[2]->asInt(), identity::kVersionBuild);
    EXPECT_EQ(softwareVersion(), (std::vector<int>{1, 0, 1391}));
}

TEST(TestDocument, MissingAndNullKeysReadAlike) {
    ValuePtr withNulls = createEmptyData();
    ValuePtr without = Value::map();
    for (const ValuePtr& doc : {withNulls, without}) {
        EXPECT_EQ(recordList(*doc), nullptr);
        EXPECT_EQ(recordCount(*doc), 0u);
        EXPECT_EQ(getBasis(*doc), std::nullopt);
        EXPECT_EQ(getInitMcPercent(*doc), std::nullopt);
        EXPECT_EQ(getDryWeight(*doc), std::nullopt);
        EXPECT_EQ(getRefWeightType(*doc), "Initial Weight");
        EXPECT_EQ(getRefWeightVal(*doc), std::nullopt);
        EXPECT_EQ(getWetMcPercentOffset(*doc), 0.0);
        EXPECT_EQ(getDocText(*doc, key::firmware, "none"), "none");
        EXPECT_FALSE(isDirty(*doc));
    }
}

TEST(TestDocument, TypedAccessors) {
    ValuePtr doc = createEmptyData();
    setBasis(*doc, Basis::Dry);
    EXPECT_EQ(doc->get(key::basis)->kind(), Kind::WideText);
    EXPECT_EQ(getBasis(*doc), Basis::Dry);
    setInitMcPercent(*doc, 4.0);
    setDryWeight(*doc, 900.5);
    setRefWeightType(*doc, REF_CUSTOM);
    setRefWeightVal(*doc, 950.0);
    EXPECT_EQ(getInitMcPercent(*doc), 4.0);
    EXPECT_EQ(getDryWeight(*doc), 900.5);
    EXPECT_EQ(getRefWeightType(*doc), "Custom");
    EXPECT_EQ(getRefWeightVal(*doc), 950.0);
    setRefWeightVal(*doc, std::nullopt);
    EXPECT_FALSE(doc->get(key::refWeightVal));

    // Older files hold the basis as an index.
    doc->set(key::basis, Value::integer(0));
    EXPECT_EQ(getBasis(*doc), Basis::Wet);
    doc->set(key::basis, Value::integer(1));
    EXPECT_EQ(getBasis(*doc), Basis::Dry);
    doc->set(key::basis, Value::text("Dry Basis"));
    EXPECT_EQ(getBasis(*doc), Basis::Dry);
    for (ValuePtr bad : {Value::integer(2), Value::text("wet"), Value::real(0.5)}) {
        doc->set(key::basis, bad);
        EXPECT_THROW(getBasis(*doc), ValueError);
    }
    doc->set(key::initMcPercent, Value::text("4.0"));
    EXPECT_THROW(getInitMcPercent(*doc), ValueError);

    // The offset reads from a float or a numeric scalar.
    doc->set(key::wetMcPercentOffset, Value::real(-0.25));
    EXPECT_EQ(getWetMcPercentOffset(*doc), -0.25);
    setWetMcPercentOffset(*doc, 1.5);
    EXPECT_EQ(doc->get(key::wetMcPercentOffset)->kind(), Kind::NumScalar);
    EXPECT_EQ(getWetMcPercentOffset(*doc), 1.5);
}

TEST(TestDocument, RecordsAppendAndSplit) {
    ValuePtr doc = createEmptyData();
    appendRecords(*doc, {"0,1,2", "1,2,3"});
    appendRecords(*doc, {"2,3,4"});
    ASSERT_EQ(recordCount(*doc), 3u);
    EXPECT_EQ((*recordList(*doc))[2]->kind(), Kind::Text);
    EXPECT_EQ((*recordList(*doc))[2]->asText(), "2,3,4");
    doc->set(key::data, Value::text("oops"));
    EXPECT_THROW(recordList(*doc), ValueError);

    const struct {
        std::string line;
        std::vector<std::string_view> fields;
    } cases[] = {
        {"1,2,3", {"1", "2", "3"}},
        {"0,409321604,258,0.2521,945.0,,,24.6810",
         {"0", "409321604", "258", "0.2521", "945.0", "", "", "24.6810"}},
        {"", {""}},
        {",", {"", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitRecord(c.line), c.fields) << c.line;
    EXPECT_EQ(
        splitRecord(
            "0,409321604,258,0.2521,945.0,24.97,2.88,24.6810,5,1,1,0,0,0,0,-0.0034,0,10,0.000000")
            .size(),
        RECORD_FIELD_COUNT);
}

TEST_F(TestDocumentFiles, FileRoundTripsByteForByte) {
    const ValuePtr doc = readTestFile(kSmall);
    EXPECT_FALSE(isDirty(*doc));  // stored as true, read as unchanged
    EXPECT_EQ(recordCount(*doc), 2u);
    EXPECT_EQ(getBasis(*doc), Basis::Wet);
    EXPECT_EQ(getInitMcPercent(*doc), 4.0);
    EXPECT_EQ(getDocText(*doc, key::wtfactory), "0.998153");
    EXPECT_FALSE(doc->get("wtfactory"));
    EXPECT_EQ(getDocText(*doc, key::name), "Joe's sample");
    EXPECT_EQ(getRefWeightType(*doc), "C:\\data");
    EXPECT_EQ(splitRecord((*recordList(*doc))[1]->asText())[13], "8224");

    setDirty(*doc, true);
    const fs::path out = dir_ / "copy.hyx";
    writeTestFile(out, doc);
    EXPECT_EQ(readFile(out), readFile(kSmall));
}

TEST_F(TestDocumentFiles, UnreadableFilesFailWithAReason) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"list.hyx", "(lp1\n."},
        {"text.hyx", "S'hello'\np1\n."},
        {"garbage.hyx", "this is not a test file"},
        {"empty.hyx", ""},
        {"cut.hyx", "(dp1\nS'data'\np2\n(lp3\n"},
    };
    for (const auto& c : cases) {
        std::ofstream(dir_ / c.name, std::ios::binary) << c.bytes;
        try {
            readTestFile(dir_ / c.name);
            ADD_FAILURE() << c.name << " was read";
        } catch (const ObjectStreamError& e) {
            EXPECT_STRNE(e.what(), "") << c.name;
        }
    }
    EXPECT_THROW(readTestFile(dir_ / "missing.hyx"), ObjectStreamError);
}

TEST_F(TestDocumentFiles, PythonReadsWhatWeWrite) {
    ValuePtr doc = createEmptyData();
    appendRecords(*doc,
                  {"0,409321604,258,0.2521,945.0,,,24.6810,5,1,1,0,0,0,0,-0.0034,0,10,0.000000"});
    setBasis(*doc, Basis::Wet);
    setWetMcPercentOffset(*doc, 0.5);
    doc->set(key::wtoffset, Value::text("1.0"));
    const fs::path out = dir_ / "py.hyx";
    writeTestFile(out, doc);
    const std::string script =
        "import pickle,sys\n"
        "d=pickle.loads(open(sys.argv[1],'rb').read().replace(b'\\r\\n',b'\\n'),encoding='latin-1')"
        "\n"
        "assert d['basis']=='Wet Basis', d\n"
        "assert d['wtoffset  ']=='1.0'\n"
        "assert float(d['wet_mc_percent_offset'])==0.5\n"
        "assert len(d['data'])==1 and d['dirty'] is False and d['firmware'] is None\n";
    const auto r = testsupport::runPython(script, {out.string()}, true);
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace
}  // namespace hyx

#include "model/records.h"

#include <gtest/gtest.h>

#include <string>

namespace hyx {
namespace {

const std::string kFirst =
    "0,409321604,258,0.2521,945.0,24.97,2.88,24.6810,5,1,1,0,0,0,0,-0.0034,0,10,0.000000";

TEST(RecordParse, ReadsTheUsedFields) {
    Record r = parseRecord(kFirst, 0);
    EXPECT_EQ(r.rid, 0);
    EXPECT_EQ(r.timestamp, 409321604);
    EXPECT_DOUBLE_EQ(r.duration, 258);
    EXPECT_DOUBLE_EQ(r.aw, 0.2521);
    EXPECT_DOUBLE_EQ(r.weight, 945.0);
    EXPECT_DOUBLE_EQ(r.Tsample, 24.681);
    EXPECT_EQ(r.Type, 5);
    EXPECT_EQ(r.Method, 1);
    EXPECT_EQ(r.Sorption, 1);
    EXPECT_EQ(r.Stage, 0);
    EXPECT_EQ(r.Sensor, 0);
    EXPECT_EQ(r.Flags, 0);
    EXPECT_DOUBLE_EQ(r.wtchange_rate, 0.0);
}

TEST(RecordParse, AcceptsEmptyCarriedFieldsAndOddNumbers) {
    // Fields 6 and 7 may be empty; other carried fields are never converted.
    Record r = parseRecord("7,100,3.5,0.5,-12.5,,,25,13,2,3,4,2,8224,x,y,z,w,-1.5e-2", 6);
    EXPECT_EQ(r.rid, 7);
    EXPECT_DOUBLE_EQ(r.duration, 3.5);
    EXPECT_DOUBLE_EQ(r.weight, -12.5);
    EXPECT_EQ(r.Flags, 8224);
    EXPECT_DOUBLE_EQ(r.wtchange_rate, -0.015);
}

struct BadRecord {
    std::string line;
    std::string expectedPart;
};

class RecordParseErrors : public ::testing::TestWithParam<BadRecord> {};

TEST_P(RecordParseErrors, FailWithAMessageNamingTheRecord) {
    try {
        parseRecord(GetParam().line, 41);
        FAIL() << "accepted " << GetParam().line;
    } catch (const ProcessingError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("Record 42"), std::string::npos) << msg;
        EXPECT_NE(msg.find(GetParam().expectedPart), std::string::npos) << msg;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordParseErrors,
    ::testing::Values(
        BadRecord{"0,409321604,258,0.2521,945.0,24.97,2.88,24.6810,5,1,1,0,0,0,0,-0.0034,0,10",
                  "18 fields instead of 19"},
        BadRecord{kFirst + ",1", "20 fields instead of 19"},
        BadRecord{"", "1 fields instead of 19"},
        BadRecord{"0,409321604,258,abc,945.0,,,24.6810,5,1,1,0,0,0,0,-0.0034,0,10,0.0",
                  "field 4 (aw) is not a number: \"abc\""},
        BadRecord{"0,409321604,258,0.25,945.0,,,24.6810,5.5,1,1,0,0,0,0,0,0,10,0.0",
                  "field 9 (Type) is not a number"},
        BadRecord{"0,,258,0.25,945.0,,,24.6810,5,1,1,0,0,0,0,0,0,10,0.0",
                  "field 2 (timestamp) is not a number: \"\""},
        BadRecord{"0,1,258,0.25,945.0,,,24.68 ,5,1,1,0,0,0,0,0,0,10,0.0", "field 8 (Tsample)"},
        BadRecord{"0,1,258,0.25,945.0,,,24.6,5,1,1,0,0,0,0,0,0,10,", "field 19 (wtchange_rate)"},
        BadRecord{"9999999999,1,258,0.25,945.0,,,24.6,5,1,1,0,0,0,0,0,0,10,0",
                  "field 1 (rid) is out of range"},
        // Times and durations beyond the year 9999 would overflow later arithmetic.
        BadRecord{"0,9223372036854775807,258,0.25,945.0,,,24.6,5,1,1,0,0,0,0,0,0,10,0",
                  "field 2 (timestamp) is out of range"},
        BadRecord{"0,-252455616000,258,0.25,945.0,,,24.6,5,1,1,0,0,0,0,0,0,10,0",
                  "field 2 (timestamp) is out of range"},
        BadRecord{"0,1,9223372036854775807,0.25,945.0,,,24.6,5,1,1,0,0,0,0,0,0,10,0",
                  "field 3 (duration) is out of range"},
        BadRecord{"0,1,1e300,0.25,945.0,,,24.6,5,1,1,0,0,0,0,0,0,10,0",
                  "field 3 (duration) is out of range"},
        BadRecord{"0,1,nan,0.25,945.0,,,24.6,5,1,1,0,0,0,0,0,0,10,0",
                  "field 3 (duration) is out of range"}));

TEST(RecordSplit, CountsFieldsWithoutOverrunningOnLongLines) {
    RecordFields f;
    EXPECT_EQ(splitRecord(std::string(100, ','), f), 101u);
    EXPECT_EQ(splitRecord(kFirst, f), 19u);
    EXPECT_EQ(f[0], "0");
    EXPECT_EQ(f[5], "24.97");
    EXPECT_EQ(f[18], "0.000000");
}

TEST(CodeTables, TextsForKnownAndUnknownCodes) {
    EXPECT_EQ(dataTypeText(4), "Equilibration Point");
    EXPECT_EQ(dataTypeText(12), "Pre-Test");
    EXPECT_EQ(dataTypeText(13), "Error");
    EXPECT_EQ(dataTypeText(-1), "Error");
    EXPECT_EQ(dataTypesMap().size(), 13u);
    EXPECT_EQ(methodText(0), "DDI");
    EXPECT_EQ(methodText(1), "DVS");
    EXPECT_EQ(methodText(7), "7");
    EXPECT_EQ(sensorText(1), "Capacitance");
    EXPECT_EQ(sensorText(2), "2");
    EXPECT_EQ(sorptionText(0), "Desorption");
    EXPECT_EQ(sorptionText(3), "3");
}

TEST(CodeTables, FlagTextsInTableOrder) {
    const std::pair<std::int64_t, std::string> cases[] = {
        {0, ""},
        {8224, "Low Water Activity, Weight Trigger"},
        {0x1, "Low Desiccant"},
        {0x40000, "Test Cancelled"},
        {0x40001, "Low Desiccant, Test Cancelled"},
        {0x80000, ""},  // bits beyond the table have no text
    };
    for (const auto& [flags, text] : cases) EXPECT_EQ(mapFlags(flags), text) << flags;
}

}  // namespace
}  // namespace hyx

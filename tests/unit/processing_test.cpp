#include "model/processing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/test_document.h"

namespace hyx {
namespace {

// A record line with the fields processing uses; the rest as the instrument fills them.
std::string rec(int rid, long ts, int dur, double aw, double weight, int stage = 0,
                double temp = 25.0, int type = 5, int flags = 0, double rate = 0.0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%d,%ld,%d,%.4f,%.1f,,,%.4f,%d,1,1,%d,0,%d,0,-0.0034,0,10,%.6f",
                  rid, ts, dur, aw, weight, temp, type, stage, flags, rate);
    return buf;
}

// A processable document: every required key present, moisture settings as given.
ValuePtr makeDoc(const std::vector<std::string>& lines) {
    ValuePtr doc = createEmptyData();
    doc->set("dtype", Value::text("DVS"));
    appendRecords(*doc, lines);
    return doc;
}

ValuePtr fourRecords() {
    return makeDoc({rec(5, 1000, 100, 0.2521, 100.0, 0, 24.681),
                    rec(6, 1060, 160, 0.5, 110.0, 0, 25.0), rec(7, 1120, 220, 0.6, 200.0, 1),
                    rec(8, 1180, 280, 0.7, 220.0, 1, 25.0, 4, 8224, -0.25)});
}

// --- formulas -------------------------------------------------------------------------------

TEST(WaterPotential, FormulaUses273) {
    EXPECT_NEAR(waterPotential(0.5, 25.0), -95.41022298845594, 1e-12);
    EXPECT_NEAR(waterPotential(0.2521, 24.681), -189.46599821019973, 1e-12);
    EXPECT_DOUBLE_EQ(waterPotential(1.0, 25.0), 0.0);
    EXPECT_TRUE(std::isinf(waterPotential(0.0, 25.0)));  // shown as "***", never a failure
    EXPECT_TRUE(std::isnan(waterPotential(-0.1, 25.0)));
}

struct WaterCase {
    const char* name;
    std::string basis;
    std::optional<double> dryWeight;
    std::optional<double> initMc;
    double expectDry;
    double lastWet, lastDry, lastDryM;
};

TEST(CalculateWaterContent, HandComputedCases) {
    const std::vector<double> weights{1607.5, 1610.0, 1612.18};
    const WaterCase cases[] = {
        {"dry basis 34%", "Dry Basis", std::nullopt, 34.0, 1199.6268656716418, 25.58976878067947,
         34.390121306376365, 0.3439012130637637},
        {"wet basis 27%", "Wet Basis", std::nullopt, 27.0, 1173.475,
         100 * (1612.18 - 1173.475) / 1612.18, 100 * (1612.18 - 1173.475) / 1173.475,
         (1612.18 - 1173.475) / 1173.475},
        {"unknown basis acts as wet", "", std::nullopt, 27.0, 1173.475,
         100 * (1612.18 - 1173.475) / 1612.18, 100 * (1612.18 - 1173.475) / 1173.475,
         (1612.18 - 1173.475) / 1173.475},
        {"zero moisture: first weight is dry", "Dry Basis", std::nullopt, 0.0, 1607.5,
         100 * 4.68 / 1612.18, 100 * 4.68 / 1607.5, 4.68 / 1607.5},
        {"initial moisture overrides dry weight", "Wet Basis", 5.0, 27.0, 1173.475,
         100 * (1612.18 - 1173.475) / 1612.18, 100 * (1612.18 - 1173.475) / 1173.475,
         (1612.18 - 1173.475) / 1173.475},
        {"stored dry weight", "Dry Basis", 1500.0, std::nullopt, 1500.0, 100 * 112.18 / 1612.18,
         100 * 112.18 / 1500.0, 112.18 / 1500.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaterContent w = calculateWaterContent(weights, c.basis, c.dryWeight, c.initMc);
        ASSERT_TRUE(w.hasValues());
        EXPECT_NEAR(*w.dryWeight, c.expectDry, 1e-9);
        ASSERT_EQ(w.wet_mc_percent.size(), 3u);
        EXPECT_NEAR(w.wet_mc_percent[2], c.lastWet, 1e-9);
        EXPECT_NEAR(w.dry_mc_percent[2], c.lastDry, 1e-9);
        EXPECT_NEAR(w.dry_m[2], c.lastDryM, 1e-12);
    }
}

TEST(CalculateWaterContent, NeitherDryWeightNorMoistureGivesNoValues) {
    WaterContent w = calculateWaterContent({1.0, 2.0}, "Wet Basis", std::nullopt, std::nullopt);
    EXPECT_FALSE(w.hasValues());
    EXPECT_TRUE(w.wet_mc_percent.empty());
    EXPECT_TRUE(w.dry_m.empty());
}

TEST(CalculateWaterContent, ZeroWeightsGiveInfiniteOrNaNWithoutFailing) {
    WaterContent w = calculateWaterContent({0.0, 10.0}, "Wet Basis", 0.0, std::nullopt);
    EXPECT_TRUE(std::isnan(w.wet_mc_percent[0]));
    EXPECT_TRUE(std::isinf(w.dry_mc_percent[1]));
}

// --- weight change ---------------------------------------------------------------------------

struct RefCase {
    const char* type;
    std::optional<double> initWt;
    std::optional<double> refVal;
    std::vector<double> expected;
};

TEST(CalculateWeightChange, EachReferenceType) {
    const std::vector<double> weights{100.0, 110.0, 200.0, 220.0, -5.0};
    const std::vector<std::int32_t> stages{0, 0, 1, 1, 2};
    const RefCase cases[] = {
        {"Initial Weight", std::nullopt, std::nullopt, {0, 10, 100, 120, -105}},
        {"Initial Weight", 50.0, std::nullopt, {100, 120, 300, 340, -110}},
        {"Minimum Weight", 50.0, std::nullopt, {-2100, -2300, -4100, -4500, 0}},
        {"Beginning Stage Weight", std::nullopt, std::nullopt, {0, 10, 0, 10, 0}},
        {"Custom", std::nullopt, 200.0, {-50, -45, 0, 10, -102.5}},
        {"anything else is custom", std::nullopt, 400.0, {-75, -72.5, -50, -45, -101.25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        MoistureSettings s;
        s.refWeightType = c.type;
        s.init_wt = c.initWt;
        s.refWeightVal = c.refVal;
        auto got = calculateWeightChange(weights, stages, s);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << i;
    }
}

TEST(CalculateWeightChange, CustomWithoutValueFailsAndZeroReferenceDoesNot) {
    MoistureSettings s;
    s.refWeightType = "Custom";
    EXPECT_THROW(calculateWeightChange({1.0}, {0}, s), ProcessingError);
    s.refWeightVal = 0.0;
    auto got = calculateWeightChange({1.0, 0.0}, {0, 0}, s);
    EXPECT_TRUE(std::isinf(got[0]));
    EXPECT_TRUE(std::isnan(got[1]));
}

// --- whole documents ---------------------------------------------------------------------------

TEST(AnalyzeFileData, ColumnsFromRecords) {
    ProcessedData p = analyzeFileData(*fourRecords());
    const auto& c = p.columns;
    ASSERT_EQ(c.size(), 4u);
    EXPECT_FALSE(p.hasInitialWeightRow);
    EXPECT_EQ(c.indices, (std::vector<std::int32_t>{5, 6, 7, 8}));
    EXPECT_EQ(c.timestamps[3], 1180);
    // The first record never shows a water activity or water potential.
    EXPECT_TRUE(std::isnan(c.aws[0]));
    EXPECT_TRUE(std::isnan(c.mpas[0]));
    EXPECT_DOUBLE_EQ(c.aws[1], 0.5);
    EXPECT_NEAR(c.mpas[1], -95.41022298845594, 1e-12);
    EXPECT_DOUBLE_EQ(c.pump_durations[2], 220);
    EXPECT_EQ(c.stageIndices, (std::vector<std::int32_t>{0, 0, 1, 1}));
    EXPECT_EQ(c.record_types[3], 4);
    EXPECT_EQ(c.flags[3], 8224);
    EXPECT_DOUBLE_EQ(c.wtchange_rates[3], -0.25);
    EXPECT_EQ(c.methods[0], 1);
    EXPECT_EQ(c.sorption_types[0], 1);
    EXPECT_EQ(c.sensor_types[0], 0);
    EXPECT_FALSE(p.water.hasValues());
    EXPECT_FALSE(p.moistureAt(0).has_value());
    EXPECT_FALSE(p.hasMoistureSeries());
    EXPECT_EQ(p.weightChange, (std::vector<double>{0, 10, 100, 120}));
}

TEST(AnalyzeFileData, InitialWeightRowOnlyForInitialWeightReference) {
    ValuePtr doc = fourRecords();
    doc->set("init_wt", Value::real(950.0));
    ProcessedData p = analyzeFileData(*doc);
    const auto& c = p.columns;
    ASSERT_TRUE(p.hasInitialWeightRow);
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c.indices[0], 4);
    EXPECT_EQ(c.timestamps[0], 900);  // the test's start: 1000 - 100
    EXPECT_TRUE(std::isnan(c.aws[0]));  // nothing was measured at the start
    EXPECT_TRUE(std::isnan(c.mpas[0]));
    EXPECT_EQ(c.pump_durations[0], 0.0);
    EXPECT_EQ(c.wtchange_rates[0], 0.0);
    EXPECT_EQ(c.stageIndices[0], 0);
    EXPECT_EQ(c.weights[0], 950.0);
    EXPECT_DOUBLE_EQ(c.Tsamples[0], 24.681);
    EXPECT_EQ(c.record_types[0], 5);
    EXPECT_TRUE(std::isnan(c.aws[1]));  // the first record keeps its exception
    EXPECT_NEAR(p.weightChange[1], 100.0 * (100.0 - 950.0) / 950.0, 1e-9);

    doc->set("refWeightType", Value::wide("Minimum Weight"));
    p = analyzeFileData(*doc);
    EXPECT_FALSE(p.hasInitialWeightRow);
    EXPECT_EQ(p.columns.size(), 4u);
}

TEST(AnalyzeFileData, MoistureWithInitialWeightRowUsesInitWtAsFirstWeight) {
    ValuePtr doc = fourRecords();
    doc->set("init_wt", Value::real(120.0));
    doc->set("init_mc_percent", Value::real(10.0));
    doc->set("basis", Value::wide("Wet Basis"));
    ProcessedData p = analyzeFileData(*doc);
    EXPECT_NEAR(*p.water.dryWeight, 108.0, 1e-12);
    EXPECT_NEAR(*p.moistureAt(0), 10.0, 1e-12);  // wet basis shown
    EXPECT_NEAR(*p.moistureAt(1), 100.0 * (100.0 - 108.0) / 100.0, 1e-12);
    EXPECT_TRUE(p.hasMoistureSeries());
}

TEST(AnalyzeFileData, OffsetLowersOnlyWetBasis) {
    ValuePtr doc = fourRecords();
    doc->set("dry_weight", Value::real(90.0));
    doc->set("basis", Value::wide("Dry Basis"));
    ProcessedData plain = analyzeFileData(*doc);
    setWetMcPercentOffset(*doc, 0.5);
    ProcessedData off = analyzeFileData(*doc);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(off.water.wet_mc_percent[i], plain.water.wet_mc_percent[i] - 0.5);
        EXPECT_DOUBLE_EQ(off.water.dry_mc_percent[i], plain.water.dry_mc_percent[i]);
    }
    EXPECT_DOUBLE_EQ(*off.moistureAt(1), 100.0 * 20.0 / 90.0);  // dry basis shown
}

TEST(AnalyzeFileData, OlderIntegerBasisAndEmptyRecordList) {
    ValuePtr doc = fourRecords();
    doc->set("basis", Value::integer(1));
    EXPECT_EQ(analyzeFileData(*doc).settings.basis.value(), "Dry Basis");
    doc->set("data", Value::none());
    EXPECT_EQ(analyzeFileData(*doc).columns.size(), 0u);
    doc->set("data", Value::list());
    EXPECT_EQ(analyzeFileData(*doc).weightChange.size(), 0u);
}

TEST(AnalyzeFileData, FailuresNameTheProblem) {
    struct Case {
        const char* name;
        void (*change)(Value&);
        const char* expected;
    };
    const Case cases[] = {
        {"no data", [](Value& d) { d.erase("data"); }, "'data' entry is missing"},
        {"no basis", [](Value& d) { d.erase("basis"); }, "'basis' entry is missing"},
        {"no init_mc_percent", [](Value& d) { d.erase("init_mc_percent"); },
         "'init_mc_percent' entry is missing"},
        {"no dry_weight", [](Value& d) { d.erase("dry_weight"); }, "'dry_weight' entry is missing"},
        {"no dtype", [](Value& d) { d.erase("dtype"); }, "'dtype' entry is missing"},
        {"custom without value", [](Value& d) { d.set("refWeightType", Value::wide("Custom")); },
         "custom reference weight is missing"},
        {"text dry weight", [](Value& d) { d.set("dry_weight", Value::text("12")); },
         "dry weight (dry_weight) is not a number"},
        {"bad record", [](Value& d) { d.get("data")->items()[2] = Value::text("1,2,3"); },
         "Record 3"},
        {"record not text", [](Value& d) { d.get("data")->items()[1] = Value::integer(4); },
         "Record 2 cannot be read: it is not a text"},
        {"data not a list", [](Value& d) { d.set("data", Value::text("x")); }, "not a list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ValuePtr doc = fourRecords();
        c.change(*doc);
        try {
            analyzeFileData(*doc);
            ADD_FAILURE() << "no failure";
        } catch (const ProcessingError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

// --- Configure ---------------------------------------------------------------------------------

TEST(Configure, FillsFromDocument) {
    ConfigureChoice none = configureChoiceFromDocument(nullptr);
    EXPECT_EQ(none.basis, "Wet Basis");
    EXPECT_FALSE(none.dryWeightChosen);
    EXPECT_EQ(none.moistureText, "");
    EXPECT_EQ(none.refWeightType, "Initial Weight");

    ValuePtr doc = fourRecords();
    doc->set("basis", Value::wide("Dry Basis"));
    doc->set("init_mc_percent", Value::real(4.0));
    doc->set("dry_weight", Value::real(900.0));
    doc->set("refWeightType", Value::wide("Custom"));
    doc->set("refWeightVal", Value::real(950.0));
    ConfigureChoice c = configureChoiceFromDocument(doc.get());
    EXPECT_EQ(c.basis, "Dry Basis");
    EXPECT_FALSE(c.dryWeightChosen);
    EXPECT_EQ(c.moistureText, "4.0");
    EXPECT_EQ(c.refWeightType, "Custom");
    EXPECT_EQ(c.refWeightText, "950.0");

    // What the field shows for each stored pair: the initial moisture content first (0
    // included), else the dry weight, else nothing.
    struct Case {
        std::optional<double> initMc, dryWeight;
        bool dryWeightChosen;
        const char* text;
    };
    const Case cases[] = {
        {0.0, 900.0, false, "0.0"},           {0.0, std::nullopt, false, "0.0"},
        {std::nullopt, 900.0, true, "900.0"}, {std::nullopt, 0.0, true, "0.0"},
        {-1.0, 900.0, true, "900.0"},         {std::nullopt, std::nullopt, false, ""}};
    for (const auto& k : cases) {
        doc->set("init_mc_percent", k.initMc ? Value::real(*k.initMc) : Value::none());
        doc->set("dry_weight", k.dryWeight ? Value::real(*k.dryWeight) : Value::none());
        c = configureChoiceFromDocument(doc.get());
        EXPECT_EQ(c.dryWeightChosen, k.dryWeightChosen) << k.text;
        EXPECT_EQ(c.moistureText, k.text);
    }
}

TEST(Configure, ValidationMessagesNameTheField) {
    const std::string imc =
        "Invalid entry!\nInitial Moisture Content must be a number of 0 or more.";
    const std::string dw = "Invalid entry!\nDry Weight must be a number of 0 or more.";
    const std::string wet =
        "Invalid entry!\nInitial Moisture Content on a wet basis must be below 100 %.";
    const std::string custom =
        "\nThe Custom % Weight Change Reference must be a weight of 0 mg or more.";
    struct Case {
        std::string basis;
        bool dryWeight;
        std::string moisture, refType, refText, expected;
    };
    const Case cases[] = {
        {"Wet Basis", false, "", "Initial Weight", "", ""},
        {"Wet Basis", false, "2.5", "Custom", "0", ""},
        {"Wet Basis", false, " 12 ", "Minimum Weight", "junk ignored", ""},
        {"Wet Basis", false, "-1", "Initial Weight", "", imc},
        {"Wet Basis", false, "abc", "Initial Weight", "", imc},
        {"Wet Basis", false, "nan", "Initial Weight", "", imc},
        {"Wet Basis", false, "inf", "Initial Weight", "", imc},
        {"Wet Basis", false, "12345678901", "Initial Weight", "", imc},
        {"Wet Basis", true, "x", "Initial Weight", "", dw},
        // Wet basis: below 100 %; a dry basis or a dry weight may be larger.
        {"Wet Basis", false, "99.99", "Initial Weight", "", ""},
        {"Wet Basis", false, "100", "Initial Weight", "", wet},
        {"Wet Basis", false, "150", "Initial Weight", "", wet},
        {"Dry Basis", false, "150", "Initial Weight", "", ""},
        {"Wet Basis", true, "150", "Initial Weight", "", ""},
        {"Wet Basis", false, "", "Custom", "", "Please enter a value!" + custom},
        {"Wet Basis", false, "", "Custom", "-5", "Invalid entry!" + custom},
        {"Wet Basis", false, "", "Custom", "x", "Invalid entry!" + custom},
        {"Wet Basis", false, "", "Heaviest", "",
         "Invalid entry!\nThe % Weight Change Reference is not one of the choices."},
        {"Moist Basis", false, "", "Initial Weight", "",
         "Invalid entry!\nThe basis must be Dry Basis or Wet Basis."},
    };
    for (const auto& c : cases) {
        ConfigureChoice ch;
        ch.basis = c.basis;
        ch.dryWeightChosen = c.dryWeight;
        ch.moistureText = c.moisture;
        ch.refWeightType = c.refType;
        ch.refWeightText = c.refText;
        EXPECT_EQ(validateConfigureChoice(ch), c.expected)
            << c.basis << " / " << c.moisture << " / " << c.refText;
    }
}

TEST(Configure, StoresDryWeightAndClearsInitialMoisture) {
    ValuePtr doc = fourRecords();
    doc->set("init_mc_percent", Value::real(4.0));
    doc->set("refWeightVal", Value::real(3.0));
    ConfigureChoice c;
    c.basis = "Dry Basis";
    c.dryWeightChosen = true;
    c.moistureText = "900";
    c.refWeightType = "Beginning Stage Weight";
    storeConfigureChoice(*doc, c);
    EXPECT_FALSE(doc->has("init_mc_percent"));
    ASSERT_TRUE(doc->has("dry_weight"));
    EXPECT_EQ(doc->get("dry_weight")->kind(), Kind::Float);
    EXPECT_DOUBLE_EQ(doc->get("dry_weight")->asDouble(), 900.0);
    EXPECT_EQ(doc->get("basis")->kind(), Kind::WideText);
    EXPECT_EQ(doc->get("basis")->asText(), "Dry Basis");
    EXPECT_EQ(doc->get("refWeightType")->kind(), Kind::WideText);
    EXPECT_EQ(doc->get("refWeightType")->asText(), "Beginning Stage Weight");
    EXPECT_FALSE(doc->has("refWeightVal"));
    EXPECT_TRUE(isDirty(*doc));

    c.dryWeightChosen = false;
    c.moistureText = "";
    c.refWeightType = "Custom";
    c.refWeightText = "1000";
    storeConfigureChoice(*doc, c);
    EXPECT_FALSE(doc->has("dry_weight"));
    EXPECT_FALSE(doc->has("init_mc_percent"));
    EXPECT_TRUE(doc->get("dry_weight") != nullptr);  // kept as a null entry: still processable
    EXPECT_DOUBLE_EQ(doc->get("refWeightVal")->asDouble(), 1000.0);
    EXPECT_NO_THROW(analyzeFileData(*doc));
}

TEST(Configure, RejectedChoiceChangesNothing) {
    ValuePtr doc = fourRecords();
    ConfigureChoice c;
    c.refWeightType = "Custom";
    try {
        storeConfigureChoice(*doc, c);
        FAIL();
    } catch (const ProcessingError& e) {
        EXPECT_STREQ(e.what(),
                     "Please enter a value!\nThe Custom % Weight Change Reference must be a "
                     "weight of 0 mg or more.");
    }
    EXPECT_FALSE(isDirty(*doc));
    EXPECT_FALSE(doc->has("refWeightType"));
}

}  // namespace
}  // namespace hyx

#include "tools/isotherm_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "model/object_stream.h"
#include "python_runner.h"

namespace hyx {
namespace {

namespace fs = std::filesystem;

// Describes an isotherm file as python3 with numpy loads it.
constexpr const char* kPythonReader = R"(import json, pickle, sys
import numpy as np
with open(sys.argv[1], 'rb') as f:
    raw = f.read()
d = pickle.loads(raw.replace(b'\r\n', b'\n'), encoding='latin1')
def cell(c):
    if c is None or isinstance(c, str):
        return c
    return [type(c).__name__, float(c)]
def desc(v):
    if v is None:
        return None
    if isinstance(v, np.ndarray):
        return {'dtype': v.dtype.str, 'values': [float(x) for x in v]}
    return {k: cell(x) for k, x in v.items()}
out = {k: desc(v) for k, v in d.items() if k != 'data' and not k.endswith('CoefStats')}
out['keys'] = sorted(d.keys())
out['rows'] = [[cell(c) for c in r] for r in d['data']]
out['bareLf'] = raw.replace(b'\r\n', b'').count(b'\n')
print(json.dumps(out))
)";

nlohmann::json loadWithPython(const fs::path& file) {
    const auto r = testsupport::runPython(kPythonReader, {file.string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return nlohmann::json::parse(r.output, nullptr, false);
}

class IsothermFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps runs of other checkouts on this machine out of each other's way.
        dir_ = fs::path(::testing::TempDir()) /
               ("isotherm_file_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// A record line: 19 fields, positions as the instrument sends them (from 0).
std::string record(int rid, double aw, int type, int method, double weight = 1500.0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%.4f,%.2f,0,0,25.00,%d,%d,1,%d,0,0,,0,0,0,0.125", rid,
                  788918400 + 600 * rid, 600 * rid, aw, weight, type, method, rid / 5);
    return buf;
}

// A smooth isotherm: moisture content in percent at aw.
double moistureAt(double aw) {
    return EvalGab({9.0, 0.82, 4.0}, aw) + 0.003 * aw;
}

ValuePtr ddiRows(const std::vector<double>& aws) {
    auto rows = Value::list();
    int rid = 1;
    for (double aw : aws)
        rows->items().push_back(isothermRowFromRecord(record(rid++, aw, 3, 0), moistureAt(aw)));
    return rows;
}

TEST_F(IsothermFileTest, WrittenFileLoadsInNumpyWithItsForms) {
    const ValuePtr rows = ddiRows({0.11, 0.22, 0.33, 0.44, 0.55, 0.66, 0.77, 0.88});
    const ModelResults models = fitIsothermRows(rows->items());
    ASSERT_TRUE(models.dlp && models.gab && models.bet);
    const std::string file = path("dvs.isotherm");
    CreateIsoFileNoAdd(file, rows, models);

    const nlohmann::json j = loadWithPython(file);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["bareLf"], 0);
    // The ten keys, and the coefficient statistics of each fitted model under keys of their own.
    EXPECT_EQ(j["keys"], nlohmann::json({"bet", "betCoef", "betCoefStats", "betErr", "data", "dlp",
                                         "dlpCoef", "dlpCoefStats", "dlpErr", "gab", "gabCoef",
                                         "gabCoefStats", "gabErr"}));
    struct Model {
        const char* name;
        const ModelFit& fit;
        std::size_t points;
    };
    for (const Model& m : {Model{"dlp", *models.dlp, 8}, Model{"gab", *models.gab, 8},
                           Model{"bet", *models.bet, 4}}) {
        SCOPED_TRACE(m.name);
        const auto& coef = j[std::string(m.name) + "Coef"];
        EXPECT_EQ(coef["dtype"], "<f8");
        EXPECT_EQ(coef["values"].get<std::vector<double>>(), m.fit.coef);
        const auto& values = j[m.name];
        EXPECT_EQ(values["dtype"], "<f4");
        ASSERT_EQ(values["values"].size(), m.points);
        EXPECT_EQ(values["values"][1].get<double>(), static_cast<double>(m.fit.values[1]));
        const auto& err = j[std::string(m.name) + "Err"];
        EXPECT_EQ(err["rSquared"], nlohmann::json({"float64", m.fit.stats.rSquared}));
        EXPECT_EQ(err["stdErr"], nlohmann::json({"float64", m.fit.stats.stdErr}));
        EXPECT_EQ(err["eop"], nlohmann::json({"float64", m.fit.stats.eop}));
    }
    const auto& row = j["rows"][2];
    ASSERT_EQ(row.size(), 20u);
    EXPECT_EQ(row[0], nlohmann::json({"float", 3.0}));
    EXPECT_EQ(row[3], nlohmann::json({"float", 0.33}));
    EXPECT_EQ(row[14], "");
    EXPECT_EQ(row[19], nlohmann::json({"float64", moistureAt(0.33)}));

    // And reads back here unchanged.
    const IsothermFileData back = ImportIso(file);
    EXPECT_EQ(back.dlpCoefficients(), models.dlp->coef);
    EXPECT_EQ(back.gabStats()->eop, models.gab->stats.eop);
    EXPECT_EQ(back.betValues()->size(), 4u);
    EXPECT_EQ(back.rows().size(), 8u);
    EXPECT_FALSE(back.isManualData());
}

TEST_F(IsothermFileTest, NumpyWrittenFileOpens) {
    // Written by NumPy's pickle: an extra key, no "bet" key, BET entries null.
    const IsothermFileData d =
        ImportIso(std::string(TEST_DATA_DIR) + "/isotherm/numpy_written.isotherm");
    EXPECT_EQ(d.dlpCoefficients(), (std::vector<double>{6.5, -3.25, 0.75, -0.125}));
    EXPECT_EQ(d.gabCoefficients(), (std::vector<double>{12.0, 0.85, 4.5}));
    ASSERT_TRUE(d.dlpStats());
    EXPECT_DOUBLE_EQ(d.dlpStats()->rSquared, 0.9987);
    EXPECT_DOUBLE_EQ(d.gabStats()->stdErr, 0.02);
    EXPECT_EQ(d.gabValues()->at(3), static_cast<double>(14.1f));
    EXPECT_FALSE(d.betCoefficients());
    EXPECT_FALSE(d.betStats());
    EXPECT_TRUE(d.bet->isNone());
    ASSERT_EQ(d.rows().size(), 4u);
    const auto& row = d.rows()[0]->items();
    EXPECT_DOUBLE_EQ(row[isorow::aw]->asDouble(), 0.2521);
    EXPECT_DOUBLE_EQ(row[isorow::moisture]->asDouble(), 3.25);
    EXPECT_EQ(row[14]->asText(), "");
    EXPECT_FALSE(d.isManualData());

    // Its models refit from its rows.
    EXPECT_TRUE(fitIsothermRows(d.rows(), false).gab);

    const ValuePtr map = GetData(std::string(TEST_DATA_DIR) + "/isotherm/numpy_written.isotherm");
    EXPECT_EQ(getText(*map, "comment"), "an extra key readers ignore");
}

TEST_F(IsothermFileTest, FilesWithModelsLeftOut) {
    struct Case {
        const char* name;
        ValuePtr rows;
        bool runBET;
        bool dlp, bet;
        std::size_t fitted;
    };
    // 30 DVS rows of which 6 are equilibration points or endpoints.
    auto dvs = Value::list();
    for (int i = 0; i < 30; ++i) {
        const double aw = 0.1 + 0.027 * i;
        const int type = i % 5 == 4 ? (i == 29 ? 6 : 4) : 5;
        dvs->items().push_back(isothermRowFromRecord(record(i + 1, aw, type, 1), moistureAt(aw)));
    }
    // 5 typed-in DDI rows without times or weights.
    const std::vector<double> manualAw = {0.2, 0.35, 0.5, 0.65, 0.8};
    std::vector<double> manualWc;
    for (double a : manualAw) manualWc.push_back(moistureAt(a));
    const ValuePtr manual = ImportManualData(manualAw, manualWc, 25.0, true, true, {}, {});

    const std::vector<Case> cases = {
        {"failed DLP (3 rows)", ddiRows({0.3, 0.5, 0.7}), true, false, false, 3},
        {"no BET (2 rows below 0.5)", ddiRows({0.2, 0.4, 0.6, 0.8}), true, true, false, 4},
        {"BET not admitted", ddiRows({0.1, 0.2, 0.3, 0.4, 0.6}), false, true, false, 5},
        {"DVS 30 rows, 6 fitted", dvs, true, true, true, 6},
        {"typed-in DDI", manual, true, true, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("case.isotherm");
        CreateIsoFileNoAdd(file, c.rows, fitIsothermRows(c.rows->items(), c.runBET));
        const nlohmann::json j = loadWithPython(file);
        ASSERT_TRUE(j.is_object());
        EXPECT_EQ(j["keys"].size(), 11u + c.dlp + c.bet);  // with the fitted models' statistics
        EXPECT_EQ(j["rows"].size(), c.rows->items().size());
        for (const char* k : {"dlp", "dlpCoef", "dlpErr"}) EXPECT_EQ(j[k].is_null(), !c.dlp) << k;
        for (const char* k : {"bet", "betCoef", "betErr"}) EXPECT_EQ(j[k].is_null(), !c.bet) << k;
        EXPECT_EQ(j["gab"]["values"].size(), c.fitted);
        if (c.dlp) {
            EXPECT_EQ(j["dlp"]["values"].size(), c.fitted);
        }

        const IsothermFileData d = ImportIso(file);
        EXPECT_EQ(d.dlpCoefficients().has_value(), c.dlp);
        EXPECT_EQ(d.betStats().has_value(), c.bet);
        EXPECT_EQ(d.gabValues()->size(), c.fitted);
    }

    // Typed-in rows: null record number and time, integer type 3, float method and direction.
    const nlohmann::json j = loadWithPython(path("case.isotherm"));
    for (const auto& row : j["rows"]) {
        EXPECT_TRUE(row[0].is_null());
        EXPECT_TRUE(row[1].is_null());
        EXPECT_TRUE(row[4].is_null());
        EXPECT_EQ(row[7], nlohmann::json({"float", 25.0}));
        EXPECT_EQ(row[8], nlohmann::json({"int", 3.0}));
        EXPECT_EQ(row[9], nlohmann::json({"float", 0.0}));
        EXPECT_EQ(row[10], nlohmann::json({"float", 1.0}));
    }
    EXPECT_TRUE(ImportIso(path("case.isotherm")).isManualData());
}

TEST_F(IsothermFileTest, ManualRows) {
    const ValuePtr rows =
        ImportManualData({0.3, 0.6}, {4.0, 7.5}, 20.0, false, false, {0, 90}, {1000, 1010});
    ASSERT_EQ(rows->items().size(), 2u);
    const auto& r = rows->items()[1]->items();
    ASSERT_EQ(r.size(), 20u);
    EXPECT_EQ(r[isorow::timestamp]->asDouble(), 90);
    EXPECT_EQ(r[isorow::weight]->asDouble(), 1010);
    EXPECT_EQ(r[isorow::dataType]->kind(), Kind::Int);
    EXPECT_EQ(r[isorow::dataType]->asInt(), 4);
    EXPECT_EQ(r[isorow::method]->asDouble(), 1.0);
    EXPECT_EQ(r[isorow::sorption]->asDouble(), 0.0);
    EXPECT_EQ(r[isorow::moisture]->asDouble(), 7.5);
    EXPECT_TRUE(isFittedRow(*rows->items()[1]));
    EXPECT_THROW(ImportManualData({0.3, 0.6}, {4.0}, 20, true, true, {}, {}), IsothermFileError);
    EXPECT_THROW(ImportManualData({0.3, 0.6}, {4.0, 5.0}, 20, true, true, {1}, {}),
                 IsothermFileError);
}

TEST_F(IsothermFileTest, RecordRows) {
    const ValuePtr row = isothermRowFromRecord(record(7, 0.4321, 4, 1), 12.5);
    const auto& r = row->items();
    ASSERT_EQ(r.size(), 20u);
    EXPECT_EQ(r[0]->kind(), Kind::Float);
    EXPECT_EQ(r[0]->asDouble(), 7.0);
    EXPECT_EQ(r[isorow::aw]->asDouble(), 0.4321);
    EXPECT_EQ(r[14]->asText(), "");
    EXPECT_EQ(r[isorow::moisture]->kind(), Kind::NumScalar);
    EXPECT_EQ(r[isorow::moisture]->numeric().typeCode, "f8");
    EXPECT_EQ(r[isorow::moisture]->asDouble(), 12.5);

    for (const char* bad : {"1,2,3", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20",
                            "1,2,3,0.4x,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19"})
        EXPECT_THROW(isothermRowFromRecord(bad, 1.0), IsothermFileError) << bad;

    struct Fitted {
        int type, method;
        bool fitted;
    };
    for (const Fitted& f : {Fitted{4, 1, true}, Fitted{6, 1, true}, Fitted{5, 1, false},
                            Fitted{11, 1, false}, Fitted{3, 0, true}, Fitted{12, 0, true}}) {
        EXPECT_EQ(isFittedRow(*isothermRowFromRecord(record(1, 0.3, f.type, f.method), 1.0)),
                  f.fitted)
            << f.type << "/" << f.method;
    }
}

TEST_F(IsothermFileTest, MoistureEntersTheFitWithTwoDecimals) {
    const std::vector<double> aw = {0.12, 0.31, 0.47, 0.58, 0.73, 0.86};
    const std::vector<double> wc = {2.3456, 4.1149, 5.5551, 6.9049, 9.8751, 15.4449};
    auto rows = Value::list();
    for (std::size_t i = 0; i < aw.size(); ++i)
        rows->items().push_back(isothermRowFromRecord(record(int(i) + 1, aw[i], 3, 0), wc[i]));
    const ModelResults fitted = fitIsothermRows(rows->items());
    const std::vector<double> rounded = {2.35, 4.11, 5.56, 6.90, 9.88, 15.44};
    EXPECT_EQ(fitted.gab->coef, CalculateModels(aw, rounded).gab->coef);
    EXPECT_NE(fitted.gab->coef, CalculateModels(aw, wc).gab->coef);
}

TEST_F(IsothermFileTest, RefusedNamesAndContents) {
    const ValuePtr rows = ddiRows({0.2, 0.4, 0.6, 0.8});
    const ModelResults none;
    struct Case {
        std::string name;
        const char* message;
    };
    for (const Case& c : {Case{"", "Missing file name"}, Case{path("a.iso"), "Invalid file name"},
                          Case{path("a.isotherm.bak"), "Invalid file name"}}) {
        try {
            CreateIsoFileNoAdd(c.name, rows, none);
            ADD_FAILURE() << c.name;
        } catch (const IsothermFileError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }

    writeObjectStreamFile(path("list.isotherm"), Value::list({Value::integer(1)}), LineEnd::CRLF);
    writeObjectStreamFile(path("list.hyx"), Value::list({Value::integer(1)}), LineEnd::CRLF);
    for (const std::string& name : {path("x.hyx"), path("list.isotherm")}) {
        try {
            ImportIso(name);
            ADD_FAILURE() << name;
        } catch (const IsothermFileError& e) {
            EXPECT_STREQ(e.what(), "Invalid file");
        }
    }
    EXPECT_THROW(ImportIso(path("missing.isotherm")), ObjectStreamError);
    EXPECT_TRUE(GetData(path("list.hyx"))->entries().empty());

    // A model entry of a form no isotherm file holds.
    auto odd = Value::map();
    odd->set("data", Value::list());
    odd->set("dlpCoef", Value::text("1,2,3,4"));
    writeObjectStreamFile(path("odd.isotherm"), odd, LineEnd::CRLF);
    EXPECT_THROW(ImportIso(path("odd.isotherm")).dlpCoefficients(), IsothermFileError);
}

TEST_F(IsothermFileTest, WritingReplacesAnExistingFile) {
    const std::string file = path("result.isotherm");
    std::ofstream(file) << "old content that is much longer than nothing at all\n";
    CreateIsoFileNoAdd(file, Value::list(), ModelResults{});
    const IsothermFileData d = ImportIso(file);
    EXPECT_TRUE(d.rows().empty());
    EXPECT_TRUE(d.dlp->isNone());
    EXPECT_TRUE(d.gabCoef->isNone());
}

}  // namespace
}  // namespace hyx

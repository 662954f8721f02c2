// hyxtool kinetics and hyxtool models as scripts call them: the JSON keys, the step rules on a
// test still running, the messages and exit codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>

#include "model/records.h"
#include "model/test_document.h"
#include "sim_process.h"
#include "temp_dir.h"

namespace {

using nlohmann::json;

const std::string kSample = std::string(HYX_SOURCE_DIR) + "/resources/samples/sample.hyx";
// Has DDI readings and none from DVS, which makes it the input that kinetics has to refuse.
const std::string kDdi = std::string(HYX_SOURCE_DIR) + "/resources/samples/sample-ddi.hyx";
// Serves two purposes: it is the wrong kind of file for kinetics, and with its four points it is
// too short for some of the models.
const std::string kIsotherm = std::string(TEST_DATA_DIR) + "/isotherm/numpy_written.isotherm";

// Builds the text of one record. The time stamp is a fixed start plus the duration in whole
// seconds, so the two agree. A sorption of 1 is adsorption and 0 desorption; stage counts from 0,
// while the JSON reports it from 1.
std::string rec(int rid, double dur, double aw, double weight, int type, int sorption = 1,
                int stage = 0) {
    // snprintf cuts off at the buffer size instead of writing past it; a record of these fields is
    // far shorter than 256 characters.
    char buf[256];
    std::snprintf(buf, sizeof buf, "%d,%ld,%.1f,%.4f,%.5f,,,25.0,%d,1,%d,%d,0,0,0,0,0,0,0.0", rid,
                  788918400L + static_cast<long>(dur), dur, aw, weight, type, sorption, stage);
    return buf;
}

// A test still running: a Pre-Test record, step 1 (adsorption, 40 readings every 5 min, closed
// by an Equilibration Point) and step 2 (desorption, 25 readings so far, no closing record).
// Dry weight 900 mg on a wet basis.
std::string writeRunningTest(const hyx::testsupport::TempDir& dir) {
    std::vector<std::string> lines;
    int id = 0;
    double dur = 0;
    lines.push_back(rec(++id, dur, 0.02, 1000.0, hyx::kTypePreTest));
    // The weight follows 1000 + 12 (1 - exp(-t / 25)), so the fit has a known answer: time
    // constant 25 min, equilibrium 1012 mg. Here t starts at 0 with the step's first reading,
    // although the test's duration is already 300 s by then.
    for (int i = 0; i < 40; ++i) {
        dur += 300;
        const double t = i * 5.0;
        // A small sine stands in for noise. It keeps the standard errors above zero and, unlike
        // random numbers, gives the same fit in each run.
        const double noise = 0.003 * std::sin(1.3 * i);
        lines.push_back(rec(++id, dur, 0.25, 1000 + 12 * (1 - std::exp(-t / 25)) + noise, 5));
    }
    // The closing record comes one second after the last reading and has its own water activity,
    // 0.2502 instead of 0.25. Both differences show whether the step's results include it. dur
    // itself is not advanced.
    lines.push_back(rec(++id, dur + 1, 0.2502, 1011.99, hyx::kTypeEquilibrationPoint));
    // Runs from 1012 towards 1004 mg with a time constant of 40 min. The last reading is at t =
    // 120 min, at about 1004.40 mg, so the step stops short of its equilibrium.
    for (int i = 0; i < 25; ++i) {
        dur += 300;
        const double t = i * 5.0;
        const double noise = 0.003 * std::cos(2.1 * i);
        lines.push_back(rec(++id, dur, 0.10, 1012 - 8 * (1 - std::exp(-t / 40)) + noise, 5, 0, 1));
    }
    hyx::ValuePtr doc = hyx::createEmptyData();
    doc->set("dtype", hyx::Value::text("DVS"));
    doc->set("basis", hyx::Value::text("Wet Basis"));
    doc->set("dry_weight", hyx::Value::real(900.0));
    hyx::appendRecords(*doc, lines);
    const std::string path = dir.file("running.hyx");
    hyx::writeTestFile(path, doc);
    return path;
}

// For commands that must succeed. The whole standard output is parsed, so extra text around the
// JSON makes the parse throw and the test fail.
json run(const std::vector<std::string>& args) {
    auto r = e2e::hyxtool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return json::parse(r.out);
}

}  // namespace

TEST(HyxtoolKinetics, JsonOfARunningTestPredictsTheUnfinishedStep) {
    hyx::testsupport::TempDir dir;
    const std::string file = writeRunningTest(dir);
    const json out = run({"kinetics", file, "--format", "json"});
    EXPECT_EQ(out["file"], file);
    const auto& steps = out["steps"];
    ASSERT_EQ(steps.size(), 2u);
    // The key sets are compared for equality, not inclusion, so a key that is added, dropped or
    // renamed fails here. Scripts depend on these names.
    const std::set<std::string> stepKeys = {"step",         "stage",       "direction", "aw",
                                            "complete",     "points",      "skipped",   "duration",
                                            "first_weight", "last_weight", "fits",      "best"};
    const std::set<std::string> fitKeys = {"coefficients",
                                           "se",
                                           "sse",
                                           "r2",
                                           "aicc",
                                           "equilibrium",
                                           "equilibrium_se",
                                           "equilibrium_ci",
                                           "equilibrium_mc",
                                           "reached",
                                           "time_to_99"};
    // Both steps go through the same checks: a step that is still running must have the same keys
    // as a finished one.
    for (const auto& s : steps) {
        std::set<std::string> keys;
        for (const auto& [k, v] : s.items()) keys.insert(k);
        EXPECT_EQ(keys, stepKeys);
        ASSERT_EQ(s["fits"].size(), 2u);  // no thickness: no diffusion model
        for (const char* m : {"exponential", "pek"}) {
            const auto& fit = s["fits"][m];
            std::set<std::string> fk;
            for (const auto& [k, v] : fit.items()) fk.insert(k);
            EXPECT_EQ(fk, fitKeys) << m;
        }
    }
    const auto& s1 = steps[0];
    EXPECT_EQ(s1["step"], 1);
    EXPECT_EQ(s1["stage"], 1);
    EXPECT_EQ(s1["direction"], "Adsorption");
    // This is the value of the closing record, not the 0.25 of the readings before it.
    EXPECT_DOUBLE_EQ(s1["aw"].get<double>(), 0.2502);
    EXPECT_EQ(s1["complete"], true);
    // 40 readings and the Equilibration Point, which counts as a data point of the step.
    EXPECT_EQ(s1["points"], 41);
    EXPECT_EQ(s1["skipped"], 0);
    // Measured in minutes from the step's first reading at 300 s to the closing record at 12001 s:
    // 11701 s, or 195 min and 1 s.
    EXPECT_NEAR(s1["duration"].get<double>(), 195 + 1.0 / 60, 1e-9);
    const auto& e1 = s1["fits"]["exponential"];
    EXPECT_NEAR(e1["coefficients"]["tau"].get<double>(), 25, 0.1);
    const double eq1 = e1["equilibrium"];
    EXPECT_NEAR(eq1, 1012, 0.01);
    // On a wet basis the water is divided by the total weight: with 900 mg dry weight and 1012 mg
    // at equilibrium, 100 * 112 / 1012 is about 11.07 %.
    EXPECT_NEAR(e1["equilibrium_mc"].get<double>(), 100 * (eq1 - 900) / eq1, 1e-9);
    EXPECT_LT(e1["equilibrium_ci"][0].get<double>(), eq1);
    EXPECT_GT(e1["equilibrium_ci"][1].get<double>(), eq1);
    // An exponential approach has 1 % left when exp(-t / tau) = 0.01, so t = tau * ln 100. For tau
    // = 25 min that is about 115 min.
    EXPECT_NEAR(e1["time_to_99"].get<double>(),
                e1["coefficients"]["tau"].get<double>() * std::log(100.0), 1e-9);

    // The unfinished step: readings for 120 min of a 40 min time constant, so the last reading
    // has come about 95 % of the way and the equilibrium is predicted beyond it.
    const auto& s2 = steps[1];
    EXPECT_EQ(s2["complete"], false);
    EXPECT_EQ(s2["direction"], "Desorption");
    EXPECT_EQ(s2["stage"], 2);
    const auto& e2 = s2["fits"]["exponential"];
    EXPECT_NEAR(e2["equilibrium"].get<double>(), 1004, 0.05);
    // After three time constants, 120 / 40, the fraction covered is 1 - exp(-3), about 0.950.
    EXPECT_NEAR(e2["reached"].get<double>(), 1 - std::exp(-3.0), 0.01);
    // The step loses weight, so an equilibrium still ahead must lie below the last reading.
    EXPECT_LT(e2["equilibrium"].get<double>(), s2["last_weight"].get<double>());
    // The noise may tip the choice between the two models, so either name is accepted.
    EXPECT_TRUE(s2["best"] == "exponential" || s2["best"] == "pek");

    // One step, one model.
    const json only = run({"kinetics", file, "--step", "2", "--model", "fick", "--thickness", "0.8",
                           "--format", "json"});
    // Choosing a step shortens the list but keeps the step's own number, so the first entry here
    // is step 2.
    ASSERT_EQ(only["steps"].size(), 1u);
    EXPECT_EQ(only["steps"][0]["step"], 2);
    ASSERT_EQ(only["steps"][0]["fits"].size(), 1u);
    EXPECT_TRUE(only["steps"][0]["fits"]["fick"]["coefficients"]["D"].get<double>() > 0);
    EXPECT_EQ(only["steps"][0]["best"], "fick");
    // all with a thickness adds the diffusion model.
    EXPECT_EQ(run({"kinetics", file, "--thickness", "0.8", "--format", "json"})["steps"][0]["fits"]
                  .size(),
              3u);
    // The text output names the steps.
    auto text = e2e::hyxtool({"kinetics", file});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("Step 2"), std::string::npos);
    // Step 2 has no closing record, and the text output has to say so in words, as "complete" does
    // in the JSON.
    EXPECT_NE(text.out.find("still running"), std::string::npos);
}

// Each case fixes the exit code, a part of the message and an empty standard output.
TEST(HyxtoolKinetics, RefusalsCarryTheirMessagesAndExitStatus) {
    hyx::testsupport::TempDir dir;
    const std::string file = writeRunningTest(dir);
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string message;
    };
    // A step or model name that no file could satisfy ends with 2, as for step 0 and cubic. Step 3
    // is a proper number that this test doesn't reach, so it ends with 1, as does a thickness of 0
    // or less. The range 0:1 counts both ends, hence "2 given".
    const Case cases[] = {
        {{"kinetics", kDdi}, 1, "Kinetics needs DVS readings: this test has none."},
        {{"kinetics", file, "--step", "3"}, 1, "There is no step 3: the test has 2 steps."},
        {{"kinetics", file, "--model", "fick"},
         1,
         "The diffusion model needs the sample thickness (--thickness MM)."},
        {{"kinetics", file, "--thickness", "0"}, 1, "The thickness must be above 0 mm."},
        {{"kinetics", file, "--thickness", "-2", "--model", "fick"},
         1,
         "The thickness must be above 0 mm."},
        {{"kinetics", kIsotherm}, 1, "is an isotherm file"},
        {{"kinetics", dir.file("missing.hyx")}, 1, "missing.hyx"},
        {{"kinetics", file, "--model", "cubic"}, 2, "unknown model"},
        {{"kinetics", file, "--step", "0"}, 2, "--step"},
        {{"models", kIsotherm, "--rows", "0:1"},
         1,
         "Model fitting needs at least 3 points; 2 given."},
    };
    for (const auto& c : cases) {
        auto r = e2e::hyxtool(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args[1];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Nothing may reach standard output on a refusal, so a script that parses it never gets
        // partial results.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// Checks the order and the arithmetic of the model list, then compares three models with the
// output of the fit command on the same file.
TEST(HyxtoolModels, RanksEveryModelAndKeepsTheFitCommandsCoefficients) {
    const json out = run({"models", kSample, "--format", "json"});
    EXPECT_EQ(out["file"], kSample);
    const auto& models = out["models"];
    ASSERT_EQ(models.size(), 17u);
    std::set<std::string> names;
    // Ranked models must come first, numbered 1, 2, 3 without gaps. The flag is set at the first
    // model with an error or a null rank, and a ranked one after that fails.
    int expectRank = 1;
    bool rankedDone = false;
    for (const auto& m : models) {
        names.insert(m["name"].get<std::string>());
        // This has to come before rank is read: a failed model has no such key, and a const json
        // object may not be indexed with a missing one.
        if (m.contains("error")) {
            rankedDone = true;
            continue;
        }
        if (m["rank"].is_null()) {
            rankedDone = true;
        } else {
            EXPECT_FALSE(rankedDone) << m["name"];
            EXPECT_EQ(m["rank"], expectRank++);
            for (const char* k : {"points", "coefficients", "se", "sse", "rmse", "r2", "aicc"})
                EXPECT_TRUE(m.contains(k)) << k;
            // The sum of squares is divided by the number of points, not by the points less the
            // coefficients.
            EXPECT_NEAR(m["rmse"].get<double>(),
                        std::sqrt(m["sse"].get<double>() / m["points"].get<double>()), 1e-12);
        }
    }
    // A set drops repeats, so 17 names from 17 entries means that no model is listed twice.
    EXPECT_EQ(names.size(), 17u);
    EXPECT_TRUE(out.contains("hysteresis"));

    // GAB, BET and DLP are the fit command's coefficients.
    const json fit = run({"fit", kSample, "--format", "json"});
    // Returns a copy of the model's coefficients, or a null value if the name isn't listed;
    // reading a number from that throws and fails the test.
    auto coefOf = [&](const std::string& name) {
        for (const auto& m : models)
            if (m["name"] == name) return m["coefficients"];
        return json();
    };
    const auto gab = coefOf("GAB");
    // models names its coefficients while fit lists them by position, so these lines also fix the
    // order C, K, m0. EXPECT_DOUBLE_EQ allows only a few units in the last place, so two fits that
    // merely end up close to each other would not pass.
    EXPECT_DOUBLE_EQ(gab["C"].get<double>(), fit["gab"]["coef"][0].get<double>());
    EXPECT_DOUBLE_EQ(gab["K"].get<double>(), fit["gab"]["coef"][1].get<double>());
    EXPECT_DOUBLE_EQ(gab["m0"].get<double>(), fit["gab"]["coef"][2].get<double>());
    EXPECT_DOUBLE_EQ(coefOf("BET")["C"].get<double>(), fit["bet"]["coef"][0].get<double>());
    EXPECT_DOUBLE_EQ(coefOf("DLP")["b3"].get<double>(), fit["dlp"]["coef"][3].get<double>());
}

TEST(HyxtoolModels, HysteresisOfBothBranchesAndTheShapeOfFailedModels) {
    const std::string standard =
        std::string(HYX_SOURCE_DIR) + "/resources/HYX MCC Standard Check.hyx";
    const json out = run({"models", standard, "--format", "json"});
    const auto& h = out["hysteresis"];
    // The reference has both an adsorption and a desorption branch, so there is an area between
    // them to report. The four-point file below must give null instead, with the key still
    // present.
    ASSERT_TRUE(h.is_object());
    EXPECT_LT(h["aw_from"].get<double>(), h["aw_to"].get<double>());
    EXPECT_TRUE(h["area"].is_number());
    // Four points: DLP and Peleg cannot be fitted and carry only their name, points and error.
    const json few = run({"models", kIsotherm, "--format", "json"});
    EXPECT_TRUE(few["hysteresis"].is_null());
    for (const auto& m : few["models"]) {
        if (!m.contains("error")) continue;
        std::set<std::string> keys;
        for (const auto& [k, v] : m.items()) keys.insert(k);
        // Equality again: a failed model must not carry a rank or half-filled statistics that a
        // script could take for results.
        EXPECT_EQ(keys, (std::set<std::string>{"name", "points", "error"})) << m["name"];
    }
}

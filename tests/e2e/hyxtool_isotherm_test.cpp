// hyxtool isotherm, standard-check and compare end to end: the isotherm file read back by
// python's pickle with numpy and checked against an independent SciPy fit (coefficients,
// standard errors, 95 % intervals, AICc); the PDF report read back with poppler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include "model/test_document.h"
#include "python_runner.h"
#include "sim_process.h"
#include "temp_dir.h"

namespace {

const std::string kReference =
    std::string(HYX_SOURCE_DIR) + "/resources/HYX MCC Standard Check.hyx";

std::string shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Loads the isotherm file with pickle and numpy, refits every model with SciPy's
// Levenberg-Marquardt from the same start values, and prints the largest relative differences.
constexpr const char* kCheck = R"(import pickle, sys, json
import numpy as np
from scipy.optimize import curve_fit
from scipy import stats
d = pickle.loads(open(sys.argv[1], 'rb').read().replace(b'\r\n', b'\n'), encoding='latin1')
rows = d['data']
fitted = [r for r in rows if float(r[9]) != 1.0 or float(r[8]) in (4.0, 6.0)]
aw = np.array([np.float32(r[3]) for r in fitted], dtype=np.float64)
wc = np.array([np.float32(round(float(r[19]), 2)) for r in fitted], dtype=np.float64)
def dlp(a, b0, b1, b2, b3):
    x = np.log(-np.log(a)); return b3*x**3 + b2*x**2 + b1*x + b0
def gab(a, c1, k, mo):
    if c1 >= 10000: return mo / (1 - k*a)
    return c1*k*mo*a / ((1 - k*a)*(1 - k*a + c1*k*a))
def bet(a, c, mo):
    return c*mo*a / ((1 - a)*(1 + a*(c - 1)))
out = {}
for name, f, n in (('dlp', dlp, 4), ('gab', gab, 3), ('bet', bet, 2)):
    coef = d[name + 'Coef']
    assert isinstance(coef, np.ndarray) and coef.dtype == np.dtype('<f8'), name
    vals = d[name]
    assert isinstance(vals, np.ndarray) and vals.dtype == np.dtype('<f4'), name
    a, m = (aw, wc) if name != 'bet' else (aw[aw.astype(np.float32) < 0.5], wc[aw.astype(np.float32) < 0.5])
    p, cov = curve_fit(f, a, m, p0=np.ones(n), method='lm', maxfev=200*(n+1)*10)
    se = np.sqrt(np.diag(cov))
    t = stats.t.ppf(0.975, len(a) - n)
    ssr = float(np.sum((m - f(a, *coef))**2))
    k = n + 1
    aicc = len(a)*np.log(ssr/len(a)) + 2*k + 2*k*(k+1)/(len(a)-k-1)
    s = d[name + 'CoefStats']
    rel = lambda x, y: float(np.max(np.abs(np.asarray(x) - np.asarray(y)) / np.maximum(np.abs(np.asarray(y)), 1e-12)))
    model_vals = np.array([f(x, *coef) for x in a], dtype=np.float32)
    out[name] = {
        'n': len(a),
        'coef': rel(coef, p),
        'values': rel(vals, model_vals),
        'stdErr': rel(s['stdErr'], se),
        'ciLow': rel(s['ci95Low'], coef - t*se),
        'ciHigh': rel(s['ci95High'], coef + t*se),
        'aicc': abs(float(s['aicc']) - aicc) / abs(aicc),
        'err': sorted(d[name + 'Err'].keys()),
    }
print(json.dumps(out))
)";

}  // namespace

TEST(HyxtoolIsotherm, FileMatchesAnIndependentFit) {
    hyx::testsupport::TempDir dir;
    const std::string out = dir.file("mcc");
    auto r = e2e::hyxtool({"isotherm", kReference, "-o", out, "--rows", "adsorption"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto py = hyx::testsupport::runPython(kCheck, {out + ".isotherm"}, true);
    ASSERT_EQ(py.exitCode, 0) << py.output;
    for (const char* model : {"dlp", "gab", "bet"}) {
        SCOPED_TRACE(model);
        const std::string key = std::string("\"") + model + "\": {";
        const auto at = py.output.find(key);
        ASSERT_NE(at, std::string::npos) << py.output;
        const std::string part = py.output.substr(at, py.output.find('}', at) - at);
        auto field = [&](const std::string& name) {
            std::smatch m;
            std::regex re("\"" + name + "\": ([0-9.e+-]+)");
            EXPECT_TRUE(std::regex_search(part, m, re)) << name << " in " << part;
            return std::stod(m[1]);
        };
        EXPECT_GT(field("n"), 4);
        EXPECT_LT(field("coef"), 1e-4);
        EXPECT_LT(field("values"), 1e-6);
        EXPECT_LT(field("stdErr"), 1e-3);
        EXPECT_LT(field("ciLow"), 1e-3);
        EXPECT_LT(field("ciHigh"), 1e-3);
        EXPECT_LT(field("aicc"), 1e-6);
        EXPECT_NE(part.find("[\"eop\", \"rSquared\", \"stdErr\"]"), std::string::npos) << part;
    }
}

TEST(HyxtoolIsotherm, DefaultMethodIsTheOneTheRecordsHave) {
    hyx::testsupport::TempDir dir;
    const std::string samples = std::string(HYX_SOURCE_DIR) + "/resources/samples/";
    // The DVS sample made into an isotherm, to check an isotherm source too.
    const std::string dvsIsotherm = dir.file("dvs.isotherm");
    ASSERT_EQ(e2e::hyxtool({"isotherm", samples + "sample.hyx", "-o", dvsIsotherm}).exitCode, 0);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string said;
        double method;  // of every written row
    };
    const std::vector<Case> cases = {
        {{samples + "sample.hyx"}, 0, "300 rows", 1.0},     // DVS readings only
        {{samples + "sample-ddi.hyx"}, 0, "60 rows", 0.0},  // DDI readings
        {{kReference}, 0, "184 rows", 0.0},                 // both: DDI, as the window starts
        {{dvsIsotherm}, 0, "300 rows", 1.0},                // an isotherm of DVS rows
        {{samples + "sample.hyx", "--method", "ddi"}, 1, "Missing data!", 0.0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args = {"isotherm"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string out = dir.file("out" + std::to_string(i) + ".isotherm");
        args.insert(args.end(), {"-o", out});
        auto r = e2e::hyxtool(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
        if (c.exitCode != 0) continue;
        const hyx::ValuePtr rows = hyx::readTestFile(out)->get("data");
        ASSERT_TRUE(rows);
        for (const auto& row : rows->items()) ASSERT_EQ(row->items()[9]->asDouble(), c.method);
    }
}

// Generation records the basis of the moisture contents; the grid and the export label the
// isotherm's moisture column from it, "(db)" for files that record none.
TEST(HyxtoolIsotherm, TheFileRecordsItsMoistureBasis) {
    hyx::testsupport::TempDir dir;
    hyx::ValuePtr dry = hyx::readTestFile(kReference);
    hyx::setBasis(*dry, hyx::Basis::Dry);
    const std::string dryTest = dir.file("dry.hyx");
    hyx::writeTestFile(dryTest, dry);
    struct Case {
        std::string source;
        std::optional<std::string> recorded;
        std::string label, exportLine;
    };
    const std::vector<Case> cases = {
        {kReference, "Wet Basis", "% Moisture Content (wb)", "(wb)"},
        {dryTest, "Dry Basis", "% Moisture Content (db)", "(db)"},
        {std::string(TEST_DATA_DIR) + "/isotherm/numpy_written.isotherm", std::nullopt,
         "% Moisture Content (db)", "(db)"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.source);
        std::string file = c.source;
        if (c.recorded) {
            file = dir.file("made" + std::to_string(i) + ".isotherm");
            auto r = e2e::hyxtool({"isotherm", c.source, "-o", file});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const hyx::ValuePtr basis = hyx::readTestFile(file)->get("basis");
            ASSERT_TRUE(basis);
            EXPECT_EQ(basis->asText(), *c.recorded);
        }
        auto table = e2e::hyxtool({"table", file, "--format", "json"});
        ASSERT_EQ(table.exitCode, 0) << table.err;
        EXPECT_NE(table.out.find("\"" + c.label + "\""), std::string::npos)
            << table.out.substr(0, 400);
        const std::string csv = dir.file("t" + std::to_string(i) + ".csv");
        auto exported = e2e::hyxtool({"export", file, "-o", csv});
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        const std::string text = hyx::testsupport::readWholeFile(csv);
        EXPECT_NE(text.find(c.exportLine), std::string::npos) << text.substr(0, 300);
        EXPECT_EQ(text.find(c.exportLine == "(wb)" ? "(db)" : "(wb)"), std::string::npos);
    }
}

TEST(HyxtoolIsotherm, RefusalsWithTheProgramsMessages) {
    hyx::testsupport::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"isotherm", kReference, "-o", dir.file("x"), "--rows", "0:2"},
         "Invalid Data: More than 3 points are required for isotherm modeling!"},
        {{"isotherm", dir.file("none.txt"), "-o", dir.file("x")},
         "Invalid file: Must be a .hyx or .isotherm file!"},
    };
    for (const auto& c : cases) {
        auto r = e2e::hyxtool(c.args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(HyxtoolStandardCheck, ReportOffsetAndMismatch) {
    hyx::testsupport::TempDir dir;
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);

    // The reference raised by 0.3 % moisture at every point (through a negative offset).
    hyx::ValuePtr raised = hyx::readTestFile(kReference);
    hyx::setWetMcPercentOffset(*raised, -0.3);
    const std::string test = dir.file("1067-standard.hyx");
    hyx::writeTestFile(test, raised);

    const std::string pdf = dir.file("Report.PDF");
    auto r = e2e::hyxtool({"standard-check", test, "-o", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Offset: 0.300000"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("RMS Error: 0.000000"), std::string::npos) << r.out;

    // The copy in the data folder carries the offset; the test file itself is unchanged.
    bool copied = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name.ends_with("-1067-standard.hyx")) {
            copied = true;
            EXPECT_NEAR(hyx::getWetMcPercentOffset(*hyx::readTestFile(e.path())), 0.0, 1e-9);
        }
    }
    EXPECT_TRUE(copied);
    EXPECT_NEAR(hyx::getWetMcPercentOffset(*hyx::readTestFile(test)), -0.3, 1e-12);

    // One A4 page, the name, date and RMS error lines, two vector charts (no raster images).
    const std::string info = shell("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
    const std::string text = shell("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("1067-standard.hyx"), std::string::npos) << text;
    EXPECT_TRUE(
        std::regex_search(text, std::regex(R"(\d{4}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2})")))
        << text;
    EXPECT_NE(text.find("RMS Error: 0.000000"), std::string::npos);
    // What was checked, on what, and what was stored.
    for (const std::string& line :
         {std::string("Instrument: HYX1067"), std::string("Offset stored: 0.000000 % (wb)"),
          std::string("Reference: HYX MCC Standard Check"), std::string("Test file: ")})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("res-"), std::string::npos) << text;
    EXPECT_NE(text.find("(HYX MCC Standard Check)"), std::string::npos) << text;  // legend
    EXPECT_NE(text.find("Cumulative Time (hr)"), std::string::npos);  // first chart's x axis
    EXPECT_NE(text.find("Water Activity"), std::string::npos);        // second chart's x axis
    const std::string images = shell("pdfimages -list '" + pdf + "' | tail -n +3 | wc -l");
    EXPECT_EQ(std::stoi(images), 0);

    // One control point fewer: the mismatch message and exit 1, no report.
    hyx::ValuePtr fewer = hyx::readTestFile(kReference);
    auto& records = fewer->get("data")->items();
    for (auto it = records.begin(); it != records.end(); ++it) {
        if ((*it)->asText().find(",4,1,") != std::string::npos) {
            records.erase(it);
            break;
        }
    }
    const std::string short_ = dir.file("short.hyx");
    hyx::writeTestFile(short_, fewer);
    r = e2e::hyxtool({"standard-check", short_, "-o", dir.file("short.pdf")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Isotherm created does not contain the same number of control points!"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("short.pdf")));

    // A test without moisture settings: refused with the reason, nothing copied or written.
    hyx::ValuePtr unset = hyx::readTestFile(kReference);
    hyx::setInitMcPercent(*unset, std::nullopt);
    hyx::setDryWeight(*unset, std::nullopt);
    const std::string bare = dir.file("bare.hyx");
    hyx::writeTestFile(bare, unset);
    r = e2e::hyxtool({"standard-check", bare, "-o", dir.file("bare.pdf")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Missing Moisture Settings: The standard check needs the test's "
                         "moisture settings"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("bare.pdf")));
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        EXPECT_FALSE(e.path().filename().string().ends_with("-bare.hyx")) << e.path();
}

TEST(HyxtoolCompare, ThreeFilesAndAxisFallback) {
    hyx::testsupport::TempDir dir;
    for (const char* rows : {"all", "adsorption", "desorption"}) {
        auto r = e2e::hyxtool({"isotherm", kReference, "-o", dir.file(rows), "--rows", rows});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    const std::string png = dir.file("cmp.png");
    auto r = e2e::hyxtool({"compare", dir.file("all.isotherm"), dir.file("adsorption.isotherm"),
                           dir.file("desorption.isotherm"), "-o", png, "--x", "Water Activity",
                           "--y", "Moisture Content"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GT(std::filesystem::file_size(png), 1000u);

    // Other axes; a name given twice is refused as the window refuses it.
    r = e2e::hyxtool({"compare", dir.file("all.isotherm"), "-o", dir.file("w.svg"), "--y",
                      "Water Potential (MPa)", "--x", "Cumulative Time (min)"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = e2e::hyxtool(
        {"compare", dir.file("all.isotherm"), dir.file("all.isotherm"), "-o", dir.file("dup.png")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Isotherm name already exists!"), std::string::npos) << r.err;
}

// The simulator's standard test, downloaded and checked: its sample follows the reference
// isotherm, so the offset and the error are small and the control points agree in number.
TEST(HyxtoolStandardCheck, SimulatorStandardTestPasses) {
    e2e::ScratchDir dir;
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    e2e::Sim sim({"--records", "647"}, dir);  // one whole standard test
    const std::string file = dir.file("standard.hyx");
    auto r = e2e::hyxtool({"download", sim.path(), "-o", file}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The moisture settings the standard test is started with.
    hyx::ValuePtr doc = hyx::readTestFile(file);
    hyx::setBasis(*doc, hyx::Basis::Dry);
    hyx::setInitMcPercent(*doc, 4.0);
    hyx::writeTestFile(file, doc);

    r = e2e::hyxtool({"standard-check", file, "-o", dir.file("report")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(r.out, m, std::regex(R"(Offset: (-?[0-9.]+)\nRMS Error: ([0-9.]+))")))
        << r.out;
    EXPECT_LT(std::abs(std::stod(m[1])), 0.5) << r.out;
    EXPECT_LT(std::stod(m[2]), 0.2) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("report.pdf")));
}

// hyxtool's file commands as a user runs them: the grid, the model fit, conversion, errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "sim_process.h"
#include "temp_dir.h"

namespace {

const std::string kSample = std::string(HYX_SOURCE_DIR) + "/resources/samples/sample.hyx";
const std::string kDdiSample = std::string(HYX_SOURCE_DIR) + "/resources/samples/sample-ddi.hyx";
const std::string kIsotherm = std::string(TEST_DATA_DIR) + "/isotherm/numpy_written.isotherm";

nlohmann::json tableOf(const std::string& file) {
    auto r = e2e::hyxtool({"table", file, "--format", "json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return nlohmann::json::parse(r.out);
}

}  // namespace

TEST(HyxtoolFiles, TableOfATestShowsEveryRecordPlusTheInitialWeightRow) {
    auto t = tableOf(kSample);
    const auto& labels = t["labels"];
    ASSERT_EQ(labels.size(), 17u);
    EXPECT_EQ(labels[0], "");
    EXPECT_EQ(labels[4], "Water Activity");
    const auto& rows = t["rows"];
    ASSERT_EQ(rows.size(), 301u);
    for (const auto& row : rows) ASSERT_EQ(row.size(), labels.size());
    EXPECT_EQ(rows[0][1], "-1");      // the initial-weight row comes first
    EXPECT_EQ(rows[1][4], "***");     // the first record's water activity is not used
    EXPECT_EQ(rows[2][0], "\u00a0");  // shown records carry a no-break space mark
    EXPECT_EQ(rows[2][4].get<std::string>().size(), 6u);  // four decimals

    // CSV holds the same cells.
    auto csv = e2e::hyxtool({"table", kSample});
    ASSERT_EQ(csv.exitCode, 0);
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 302);
}

TEST(HyxtoolFiles, FitOfAWholeDdiTestLeavesTheInitialWeightRowOut) {
    // The initial-weight row keeps its weight and moisture but has no water activity.
    auto t = tableOf(kDdiSample);
    const auto& first = t["rows"][0];
    EXPECT_EQ(first[4], "");
    EXPECT_EQ(first[5], "");
    EXPECT_NE(first[6], "");
    EXPECT_NE(first[8], "");

    // Select All fits what the rows after it give: the row is no fit point.
    auto all = e2e::hyxtool({"fit", kDdiSample, "--format", "json"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const std::string rest = "1:" + std::to_string(t["rows"].size() - 1);
    auto withoutFirst = e2e::hyxtool({"fit", kDdiSample, "--rows", rest, "--format", "json"});
    ASSERT_EQ(withoutFirst.exitCode, 0) << withoutFirst.err;
    EXPECT_EQ(all.out, withoutFirst.out);
    EXPECT_GT(nlohmann::json::parse(all.out)["gab"]["rsquared"].get<double>(), 0.99);
}

TEST(HyxtoolFiles, TableOfAnIsothermHasItsOwnColumns) {
    auto t = tableOf(kIsotherm);
    EXPECT_GT(t["rows"].size(), 0u);
    bool hasDlp = false;
    for (const auto& l : t["labels"]) hasDlp = hasDlp || l == "DLP";
    EXPECT_TRUE(hasDlp);
}

TEST(HyxtoolFiles, FitReportsTheThreeModelsAsTextAndJson) {
    auto text = e2e::hyxtool({"fit", kSample});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    for (const char* part : {"DLP", "GAB", "BET", "R-Squared"})
        EXPECT_NE(text.out.find(part), std::string::npos) << part;

    auto json = e2e::hyxtool({"fit", kSample, "--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    auto j = nlohmann::json::parse(json.out);
    ASSERT_EQ(j["dlp"]["coef"].size(), 4u);
    ASSERT_EQ(j["gab"]["coef"].size(), 3u);
    const double r2 = j["gab"]["rsquared"];
    EXPECT_GT(r2, 0.9);
    EXPECT_LE(r2, 1.0);
}

TEST(HyxtoolFiles, ConvertKeepsTheContentAndIsStable) {
    e2e::ScratchDir dir;
    const std::string once = dir.file("once.hyx"), twice = dir.file("twice.hyx");
    ASSERT_EQ(e2e::hyxtool({"convert", kSample, once}).exitCode, 0);
    ASSERT_EQ(e2e::hyxtool({"convert", once, twice}).exitCode, 0);
    EXPECT_EQ(hyx::testsupport::readWholeFile(once), hyx::testsupport::readWholeFile(twice));
    EXPECT_EQ(e2e::hyxtool({"table", once, "--format", "json"}).out,
              e2e::hyxtool({"table", kSample, "--format", "json"}).out);
}

// The probe's inputs: times beyond the calendar are refused with the record and field named
// (the time span once came out as -2562047788015210.50 h with exit 0); a lone surrogate in a
// text survives a conversion, as Python reads it.
TEST(HyxtoolFiles, ProbeInputsAreRefusedOrKept) {
    e2e::ScratchDir dir;
    const std::string probe = std::string(TEST_DATA_DIR) + "/probe/";
    struct Case {
        std::string file, inError;
    } cases[] = {{"huge-duration.hyx", "Record 1"},
                 {"huge-duration.hyx", "field 3 (duration) is out of range"},
                 {"huge-timestamp.hyx", "field 2 (timestamp) is out of range"}};
    for (const auto& c : cases) {
        for (const char* command : {"info", "table"}) {
            SCOPED_TRACE(c.file + " " + command);
            auto r = e2e::hyxtool({command, probe + c.file});
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.err.find(c.inError), std::string::npos) << r.err;
            EXPECT_EQ(r.out.find("Time span"), std::string::npos) << r.out;
        }
    }

    const std::string once = dir.file("once.hyx");
    ASSERT_EQ(e2e::hyxtool({"convert", probe + "lone-surrogate.hyx", once}).exitCode, 0);
    const std::string text = hyx::testsupport::readWholeFile(once);
    EXPECT_NE(text.find("VProbe \\ud800 end"), std::string::npos) << text;
    EXPECT_EQ(text.find("\\ufffd"), std::string::npos) << text;
    auto py = e2e::run({"/usr/bin/python3", "-c",
                        "import pickle,sys; d = pickle.loads(open(sys.argv[1], 'rb').read()"
                        ".replace(b'\\r\\n', b'\\n'), encoding='latin1'); "
                        "print(ascii(d['name']), ascii(d['refWeightType']))",
                        once});
    EXPECT_EQ(py.out, "'Probe \\ud800 end' 'Initial \\udfff Weight'\n") << py.err;
}

TEST(HyxtoolFiles, BadInputGivesAMessageAndAnExitStatus) {
    e2e::ScratchDir dir;
    const std::string garbage = dir.file("garbage.hyx");
    std::ofstream(garbage) << "(dp1\nZZZ";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string inError;
    } cases[] = {
        {{"table", dir.file("missing.hyx")}, 1, "missing.hyx"},
        {{"table", garbage}, 1, "invalid object stream"},
        {{"fit", garbage}, 1, "invalid object stream"},
        {{"table", kSample, "--format", "xml"}, 2, "unknown format"},
        {{"fit", kSample, "--rows", "5:2"}, 2, "LAST is before FIRST"},
        {{"fit", kSample, "--rows", "0:100000"}, 2, "the grid has rows"},
        {{"convert", garbage, dir.file("out.hyx")}, 1, "invalid object stream"},
        {{"nosuchcommand"}, 2, "unknown command"},
    };
    for (const auto& c : cases) {
        auto r = e2e::hyxtool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.inError), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.hyx")));
}

TEST(HyxtoolFiles, ConvertWritesIntoPipesAndRefusesWhatItMayNotReplace) {
    e2e::ScratchDir dir;
    const std::string in = dir.file("in.hyx");
    std::ofstream(in, std::ios::binary) << "(dp1\nS'name'\np2\nS'x'\ns.";

    // A link to a pipe, as /dev/stdout is when the output is piped: written into, the link
    // kept, the note kept out of the stream.
    const std::string fifo = dir.file("pipe"), link = dir.file("stdout");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, link);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto piped = e2e::hyxtool({"convert", in, link});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_TRUE(piped.out.empty()) << piped.out;
    EXPECT_NE(piped.err.find("wrote " + link), std::string::npos) << piped.err;
    char buf[256];
    const ssize_t n = ::read(reader, buf, sizeof buf);
    ::close(reader);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0u),
              "(dp1\nS'name'\np2\nS'x'\ns.");
    EXPECT_TRUE(std::filesystem::is_symlink(link));

    const std::string readOnly = dir.file("ro.p"), dangling = dir.file("dangling.p");
    std::ofstream(readOnly) << "old";
    ::chmod(readOnly.c_str(), 0444);
    std::filesystem::create_symlink(dir.file("nothing.p"), dangling);
    const std::pair<std::string, std::string> refused[] = {
        {readOnly, "the file is read-only"},
        {dangling, "it is a link to a file that does not exist"},
        {dir.path().string(), "it is a folder"},
    };
    for (const auto& [out, why] : refused) {
        auto r = e2e::hyxtool({"convert", in, out});
        EXPECT_EQ(r.exitCode, 1) << out;
        EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
    }
    EXPECT_EQ(hyx::testsupport::readWholeFile(readOnly), "old");
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
}

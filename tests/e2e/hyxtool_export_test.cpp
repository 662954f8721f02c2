// hyxtool export as a user runs it: the three formats for a test and an isotherm file, read
// back by xlrd, zipfile and Python's csv module against `hyxtool table`, and its errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "python_runner.h"
#include "sim_process.h"
#include "temp_dir.h"

namespace {

const std::string kSample = std::string(HYX_SOURCE_DIR) + "/resources/samples/sample.hyx";
const std::string kIsotherm = std::string(TEST_DATA_DIR) + "/isotherm/numpy_written.isotherm";

// Header texts and displayed cells of each format, as one JSON value per file.
const char* kRead = R"PY(
import sys, json, csv, zipfile, re, xlrd
out = {}
for path in sys.argv[1:]:
    if path.endswith('.xls'):
        b = xlrd.open_workbook(path)
        sh = b.sheet_by_index(0)
        out['xls'] = {'sheets': b.sheet_names(), 'header': sh.row_values(0), 'nrows': sh.nrows,
                      'first': [c.ctype for c in sh.row(1)]}
    elif path.endswith('.xlsx'):
        z = zipfile.ZipFile(path)
        s = z.read('xl/worksheets/sheet1.xml').decode()
        out['xlsx'] = {'rows': len(re.findall(r'<row ', s)), 'frozen': 'state="frozen"' in s}
    else:
        with open(path, newline='', encoding='utf-8') as f:
            out['csv'] = list(csv.reader(f))
print(json.dumps(out))
)PY";

TEST(HyxtoolExport, WritesTheGridOfTestAndIsothermFiles) {
    hyx::testsupport::TempDir dir;
    struct Case {
        std::string file;
        std::size_t columns;
        std::string moistureHeader;
    } cases[] = {{kSample, 16, "% Moisture\nContent\n(wb)"},
                 {kIsotherm, 17, "% Moisture\nContent\n(db)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> outs;
        for (const char* ext : {".xls", ".xlsx", ".csv"}) {
            outs.push_back(dir.file(std::string("out") + ext));
            auto r = e2e::hyxtool({"export", c.file, "-o", outs.back()});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.out, "Export to " + outs.back() + " completed successfully!\n");
        }
        auto res = hyx::testsupport::runPython(kRead, outs);
        ASSERT_EQ(res.exitCode, 0) << res.output;
        const auto got = nlohmann::json::parse(res.output);
        auto table = e2e::hyxtool({"table", c.file, "--format", "json"});
        ASSERT_EQ(table.exitCode, 0);
        const auto grid = nlohmann::json::parse(table.out);
        const std::size_t rows = grid["rows"].size();

        EXPECT_EQ(got["xls"]["sheets"], nlohmann::json::array({"HYX Export"}));
        ASSERT_EQ(got["xls"]["header"].size(), c.columns);
        EXPECT_EQ(got["xls"]["header"][0], "Record");
        EXPECT_EQ(got["xls"]["nrows"], rows + 1);
        EXPECT_EQ(got["xlsx"]["rows"], rows + 1);
        EXPECT_TRUE(got["xlsx"]["frozen"].get<bool>());

        // The CSV holds the grid's texts without the hidden-mark column.
        const auto& csv = got["csv"];
        ASSERT_EQ(csv.size(), rows + 1);
        std::string moisture = c.moistureHeader;
        std::replace(moisture.begin(), moisture.end(), '\n', ' ');
        EXPECT_NE(std::find(csv[0].begin(), csv[0].end(), moisture), csv[0].end());
        for (std::size_t r = 0; r < rows; ++r) {
            auto expected = grid["rows"][r];
            expected.erase(expected.begin());
            ASSERT_EQ(csv[r + 1], expected) << r;
        }
    }
}

TEST(HyxtoolExport, RefusesUnknownFormatsAndReportsWriteFailures) {
    hyx::testsupport::TempDir dir;
    auto r = e2e::hyxtool({"export", kSample, "-o", dir.file("out.txt")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("OUT must end in .xls, .xlsx or .csv"), std::string::npos) << r.err;
    r = e2e::hyxtool({"export", kSample});
    EXPECT_EQ(r.exitCode, 2);
    r = e2e::hyxtool({"export", kSample, "-o", dir.file("missing/out.xls")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Cannot write"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

}  // namespace

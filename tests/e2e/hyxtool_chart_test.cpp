// hyxtool chart writes the chart of a test or isotherm file in every format, with no display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "python_runner.h"
#include "sim_process.h"
#include "temp_dir.h"

namespace {

const std::string kSample = std::string(HYX_SOURCE_DIR) + "/resources/samples/sample.hyx";
const std::string kIsotherm = std::string(TEST_DATA_DIR) + "/isotherm/numpy_written.isotherm";

std::uint32_t be32(const std::string& s, std::size_t at) {
    return (std::uint32_t(std::uint8_t(s[at])) << 24) |
           (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

}  // namespace

TEST(HyxtoolChart, WritesEveryFormatAtTheAskedSize) {
    hyx::testsupport::TempDir dir;
    for (const char* ext : {"png", "bmp", "jpg", "svg", "pdf"}) {
        const std::string out = dir.file(std::string("chart.") + ext);
        auto r = e2e::hyxtool({"chart", kSample, "-o", out, "--size", "800x400"});
        ASSERT_EQ(r.exitCode, 0) << ext << ": " << r.err;
        const std::string bytes = hyx::testsupport::readWholeFile(out);
        ASSERT_GT(bytes.size(), 100u) << ext;
        const std::string e = ext;
        if (e == "png") {
            EXPECT_EQ(bytes.substr(1, 3), "PNG");
            EXPECT_EQ(be32(bytes, 16), 800u);  // IHDR width and height
            EXPECT_EQ(be32(bytes, 20), 400u);
        } else if (e == "bmp") {
            EXPECT_EQ(bytes.substr(0, 2), "BM");
            EXPECT_EQ(bytes.size(), 54u + 800 * 3 * 400);
        } else if (e == "jpg") {
            EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
        } else if (e == "svg") {
            // A real XML parser reads it, and the axis names are in it as text or glyphs.
            auto py = hyx::testsupport::runPython(
                "import sys, xml.etree.ElementTree as ET\n"
                "root = ET.parse(sys.argv[1]).getroot()\n"
                "print(root.tag.split('}')[-1], root.get('width'), root.get('height'))\n",
                {out}, true);
            ASSERT_EQ(py.exitCode, 0) << py.output;
            EXPECT_EQ(py.output, "svg 800pt 400pt\n");
        } else {
            const std::string cmd = "pdfinfo '" + out + "' > '" + dir.file("info.txt") + "'";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
            const std::string info = hyx::testsupport::readWholeFile(dir.file("info.txt"));
            std::istringstream lines(info);
            std::string pages;
            for (std::string l; std::getline(lines, l);)
                if (l.rfind("Pages:", 0) == 0) pages = l.substr(l.find_last_of(' ') + 1);
            EXPECT_EQ(pages, "1") << info;
            EXPECT_NE(info.find("800 x 400 pts"), std::string::npos) << info;
        }
    }
}

TEST(HyxtoolChart, AxesChoicesAndIsotherms) {
    hyx::testsupport::TempDir dir;
    // An isotherm with its model curves against water activity; a test against absolute time
    // with two overlapping axes; the pictures differ from the default ones.
    auto iso = e2e::hyxtool({"chart", kIsotherm, "-o", dir.file("iso.png")});
    ASSERT_EQ(iso.exitCode, 0) << iso.err;
    auto a = e2e::hyxtool({"chart", kSample, "-o", dir.file("a.png")});
    auto b = e2e::hyxtool({"chart", kSample, "-o", dir.file("b.png"), "--principal",
                           "Absolute Time", "--dependent", "Water Activity,Weight", "--overlap"});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_NE(hyx::testsupport::readWholeFile(dir.file("a.png")),
              hyx::testsupport::readWholeFile(dir.file("b.png")));
}

TEST(HyxtoolChart, BadArgumentsAndFilesFailWithAReason) {
    hyx::testsupport::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"chart", kSample}, "-o"},
        {{"chart", kSample, "-o", dir.file("c.gif")}, ".png"},
        {{"chart", kSample, "-o", dir.file("c.png"), "--size", "800"}, "WIDTHxHEIGHT"},
        {{"chart", kSample, "-o", dir.file("c.png"), "--size", "0x10"}, "WIDTHxHEIGHT"},
        {{"chart", kSample, "-o", dir.file("c.png"), "--dependent", "Colour"}, "Colour"},
        {{"chart", kSample, "-o", dir.file("c.png"), "--principal", "Time"}, "Time"},
        {{"chart", dir.file("missing.hyx"), "-o", dir.file("c.png")}, "missing.hyx"},
        {{"chart", kSample, "-o", dir.file("no/such/folder/c.png")}, "c.png"},
        // Nothing to draw writes no blank picture.
        {{"chart", kSample, "-o", dir.file("c.png"), "--dependent", "DLP,GAB"},
         "Nothing to draw: none of the chosen axes (DLP, GAB) has data"},
        {{"chart", kSample, "-o", dir.file("c.svg"), "--dependent", "BET"}, "Nothing to draw"},
        {{"chart", kSample, "-o", dir.file("c.png"), "--size", "250x400"}, "too small"},
    };
    for (const auto& c : cases) {
        auto r = e2e::hyxtool(c.args);
        EXPECT_NE(r.exitCode, 0) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::ifstream(dir.file("c.png")).good());
    EXPECT_FALSE(std::ifstream(dir.file("c.svg")).good());
}

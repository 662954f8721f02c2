// hyxtool report end to end: the PDF read back with poppler (text, fonts, page size, pages),
// the models checked against `hyxtool fit`'s report line by line, a long test flowing over
// pages, and the files that are no test refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "model/test_document.h"
#include "model/value.h"
#include "sim_process.h"
#include "temp_dir.h"

namespace {

// Runs hyxtool on sample files and judges the result from outside, by exit code, printed messages
// and the PDF left behind. The helpers hand that PDF to poppler's command line programs, called by
// fixed paths under /usr/bin, and the tests search the plain text that comes back with substrings
// and regular expressions. Where a test needs a very long or an empty document, a sample is read,
// changed in memory and written to a temporary folder before the command sees it.
const std::string kSample = std::string(HYX_SOURCE_DIR) + "/resources/samples/sample.hyx";
const std::string kDdiSample = std::string(HYX_SOURCE_DIR) + "/resources/samples/sample-ddi.hyx";

// A failing program is recorded with EXPECT, because gtest's ASSERT macros cannot be used in a
// function that returns a value. The test therefore goes on with whatever was printed, possibly
// nothing.
std::string tool(const std::vector<std::string>& argv) {
    auto r = e2e::run(argv);
    EXPECT_EQ(r.exitCode, 0) << argv[0] << "\n" << r.err;
    return r.out;
}

// The -layout option keeps the columns of a row on one text line, which the patterns joining a
// label to its value or a row number to its cells depend on. The final "-" sends the text to
// standard output instead of a file.
std::string pdfText(const std::string& pdf) {
    return tool({"/usr/bin/pdftotext", "-layout", pdf, "-"});
}

// Checks the paper size on the way. Without a "Pages:" line the result is 0, which fails the
// callers' minimum page checks.
int pageCount(const std::string& pdf) {
    std::smatch m;
    const std::string info = tool({"/usr/bin/pdfinfo", pdf});
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
    return std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m[1]) : 0;
}

// Every font of the document embedded: pdffonts lists them under two head lines, the
// "emb" column reading "yes".
void expectFontsEmbedded(const std::string& pdf) {
    std::istringstream fonts(tool({"/usr/bin/pdffonts", pdf}));
    std::string line;
    int listed = 0;
    for (int i = 0; std::getline(fonts, line); ++i) {
        if (i < 2 || line.empty()) continue;
        ++listed;
        // The first "yes" is the emb column. The two after it, sub and uni, may read either way,
        // and the digits that follow begin the object ID.
        EXPECT_TRUE(std::regex_search(line, std::regex(R"(\s+yes\s+(yes|no)\s+(yes|no)\s+\d+)")))
            << line;
    }
    // Without this, a PDF with no fonts listed would pass, since the loop would have checked
    // nothing.
    EXPECT_GT(listed, 0);
}

}  // namespace

TEST(HyxtoolReport, ReportOfATestHoldsItsFactsFitsAndPages) {
    hyx::testsupport::TempDir dir;
    const std::string pdf = dir.file("Sample Report.pdf");
    // The output name is given without an extension, so this also covers the command adding ".pdf"
    // to it and printing the completed path.
    auto r = e2e::hyxtool({"report", kSample, "-o", dir.file("Sample Report")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Report: " + pdf + "\n");

    const int pages = pageCount(pdf);
    ASSERT_GE(pages, 2);
    expectFontsEmbedded(pdf);
    // The chart is vector drawing: no picture in the file.
    const std::string images = tool({"/usr/bin/pdfimages", "-list", pdf});
    // With -list, pdfimages prints two head lines and then one line per picture, so exactly two
    // newlines mean an empty list.
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;

    const std::string text = pdfText(pdf);
    for (const char* fact : {"Hygrana Suite",
                             "Test Report",
                             "Sample name",
                             "Sample DVS",
                             "Instrument serial",
                             "HYX1067",
                             "Firmware",
                             "HYX 1.42",
                             "Method",
                             "DVS",
                             "First record",
                             "2023-Mar-14 09:04:00",
                             "Last record",
                             "2023-Mar-15 09:59:00",
                             "Duration",
                             "Records",
                             "300",
                             "Moisture basis",
                             "Wet Basis",
                             "Initial moisture content",
                             "Dry weight used",
                             "960.0000 mg",
                             "Stages",
                             "Start",
                             "Timeout",
                             "Equilibrium points",
                             "Water",
                             "Activity",
                             "Content (wb)",
                             "Isotherm models",
                             "Performed by:",
                             "Reviewed by:",
                             "sample.hyx"})
        EXPECT_NE(text.find(fact), std::string::npos) << fact << "\n" << text;
    // The print date changes with each run, so its shape is matched and not its value.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Printed \d{4}-[A-Z][a-z]{2}-\d{2} )")));
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Initial moisture content\s+4 ?%)")));
    // Looks for the label of each page, so a wrong total fails as well as a missing number: with 3
    // pages the text must hold "Page 1 of 3" up to "Page 3 of 3".
    for (int page = 1; page <= pages; ++page) {
        const std::string number = "Page " + std::to_string(page) + " of " + std::to_string(pages);
        EXPECT_NE(text.find(number), std::string::npos) << number;
    }
    // Six stages: the last one's row.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n\s*6\s+DVS\s+0\.9)"))) << text;
    // No legend check boxes: the printed legend has none to tick (nor their glyphs).
    EXPECT_EQ(text.find("\u2610"), std::string::npos);

    // The models exactly as the model report writes them, and an AICc for each.
    auto fit = e2e::hyxtool({"fit", kSample});
    ASSERT_EQ(fit.exitCode, 0) << fit.err;
    std::istringstream report(fit.out);
    std::string line;
    int compared = 0;
    while (std::getline(report, line)) {
        // Keeps the result lines of the fit output, those with a spaced equals sign or an
        // R-Squared value. Equations also contain " = " and are dropped by the next condition.
        if (line.find(" = ") == std::string::npos && line.find("R-Squared") == std::string::npos)
            continue;
        if (line.starts_with("x = ") || line.starts_with("m=") || line.starts_with("m = ("))
            continue;  // the equations
        ++compared;
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // Guards the filter above: if the wording of the fit output changed and fewer lines were
    // picked out, the comparison would shrink unnoticed. The terms add up to 12 lines.
    EXPECT_EQ(compared, 3 + 4 + 3 + 2);
    // Six points: GAB's AICc is defined; DLP's and BET's need more points than they have.
    auto count = [&](const std::string& pattern) {
        const std::regex re(pattern);
        return std::distance(std::sregex_iterator(text.begin(), text.end(), re),
                             std::sregex_iterator());
    };
    // The minus sign is optional because an AICc can be negative. One number here and two "not
    // defined" lines below account for the three models.
    EXPECT_EQ(count(R"(AICc: -?\d+\.\d{6}\n)"), 1) << text;
    EXPECT_EQ(count(R"(AICc: not defined \(too few points\))"), 2) << text;
}

TEST(HyxtoolReport, LongTestFlowsOverPagesWithItsHeadsRepeated) {
    // Twenty stages and 600 DDI readings (the DDI sample's readings ten times over).
    hyx::testsupport::TempDir dir;
    // The sample supplies a valid document whose stages and data are then replaced, leaving its
    // other entries as they were read.
    hyx::ValuePtr doc = hyx::readTestFile(kDdiSample);
    const auto records = *hyx::recordList(*doc);
    hyx::ValuePtr stage = doc->get(hyx::key::stages)->items().at(0);
    auto stages = hyx::Value::list();
    // The same stage pointer is stored twenty times, so the rows differ in their position and not
    // in their content.
    for (int i = 0; i < 20; ++i) stages->items().push_back(stage);
    doc->set(hyx::key::stages, stages);
    std::vector<std::string> lines;
    for (int copy = 0; copy < 10; ++copy) {
        for (const auto& rec : records) {
            std::string t = rec->asText();
            // The fields point into t, as the pointer subtraction below requires, so t has to be a
            // named string that outlives them.
            auto fields = hyx::splitRecord(t);
            // Each copy moves the record number on by the 60 readings of one copy. The last copy
            // adds 9 * 60 = 540, so a reading numbered 59 becomes 599, the point looked for in the
            // text below.
            const long long rid = std::stoll(std::string(fields[0])) + copy * 60;
            // Time stamp and duration are shifted by the same amount, 20000 per copy, so they stay
            // in step with each other. Copy 3 adds 60000 to both.
            const long long ts = std::stoll(std::string(fields[1])) + copy * 20000;
            const long long dur = std::stoll(std::string(fields[2])) + copy * 20000;
            // Everything from the fourth field on is carried over unchanged, commas included, by
            // cutting the original text at that field's offset.
            const std::string rest(t.substr(static_cast<std::size_t>(fields[3].data() - t.data())));
            lines.push_back(std::to_string(rid) + "," + std::to_string(ts) + "," +
                            std::to_string(dur) + "," + rest);
        }
    }
    // The old readings have to go before the new lines are appended. Otherwise the original 60
    // would stand in front of the 600.
    doc->set(hyx::key::data, hyx::Value::list());
    hyx::appendRecords(*doc, lines);
    const std::string test = dir.file("long.hyx");
    hyx::writeTestFile(test, doc);

    auto r = e2e::hyxtool({"report", test, "-o", dir.file("long.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const int pages = pageCount(dir.file("long.pdf"));
    EXPECT_GE(pages, 10);
    const std::string text = pdfText(dir.file("long.pdf"));
    EXPECT_NE(text.find("Page " + std::to_string(pages) + " of " + std::to_string(pages)),
              std::string::npos);
    // Together with the check before it, this pins the printed total to the real page count: the
    // last page is numbered and no label goes beyond it.
    EXPECT_EQ(text.find("Page " + std::to_string(pages + 1) + " of"), std::string::npos);
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n\s*20\s+DDI\s)"))) << "stage 20";
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n\s*599\s+\d\d )"))) << "point 599";
    // The points table's heads start every page it flows onto.
    std::size_t heads = 0;
    for (auto at = text.find("Sorption"); at != std::string::npos;
         at = text.find("Sorption", at + 1))
        ++heads;
    // Two pages are allowed to go without the table's head. A report of 12 pages must show it at
    // least 10 times.
    EXPECT_GE(heads, static_cast<std::size_t>(pages - 2));
    // The sign-off stays whole on the last page.
    const auto lastPage = text.rfind('\f', text.size() - 2);
    EXPECT_NE(text.find("Reviewed by:", lastPage == std::string::npos ? 0 : lastPage),
              std::string::npos);
}

TEST(HyxtoolReport, FilesThatAreNoTestAreRefusedWithTheReason) {
    hyx::testsupport::TempDir dir;
    { std::ofstream(dir.file("notes.hyx")) << "these are my notes\n"; }
    hyx::ValuePtr empty = hyx::readTestFile(kSample);
    // Only the data entry is emptied, so the file still reads as a test and is refused for its
    // lack of records and not for its format.
    empty->set(hyx::key::data, hyx::Value::none());
    hyx::writeTestFile(dir.file("empty.hyx"), empty);
    struct Case {
        std::string file, reason;
    } cases[] = {
        {std::string(TEST_DATA_DIR) + "/isotherm/numpy_written.isotherm",
         "is an isotherm file; a test report is made of a test file (.hyx)."},
        {dir.file("notes.hyx"), "is not a test file: "},
        {std::string(TEST_DATA_DIR) + "/documents/old-setup.hconfig", "does not hold a test."},
        {dir.file("empty.hyx"), "holds no records yet; there is nothing to report."},
        {dir.file("missing.hyx"), "is not a test file: "},
    };
    // The cases share one output path in a fresh folder, so a PDF left by any refusal is noticed
    // at once.
    for (const auto& c : cases) {
        const std::string pdf = dir.file("refused.pdf");
        auto r = e2e::hyxtool({"report", c.file, "-o", pdf});
        EXPECT_EQ(r.exitCode, 1) << c.file;
        // The file's path comes between the command name and the reason. Reasons ending in a colon
        // are followed by a detail that is not compared.
        EXPECT_NE(r.err.find("hyxtool report: " + c.file + " " + c.reason), std::string::npos)
            << r.err;
        EXPECT_FALSE(std::filesystem::exists(pdf)) << c.file;
    }
    // Without -o the command says how it is used.
    auto r = e2e::hyxtool({"report", kSample});
    // Wrong usage exits with 2, which scripts can tell from the 1 of a refused file.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("-o REPORT.pdf is required"), std::string::npos) << r.err;
}

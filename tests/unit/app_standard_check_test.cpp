// The standard check in the controller, headless: the offset stored in the test, the copy in
// the data folder, the report's name and file, the cancelled name, the control-point
// mismatch, unsaved documents asked about, and the check armed by the end of a test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/hyx_downloader.h"
#include "app_fakes.h"
#include "model/processing.h"
#include "model/test_document.h"
#include "support/resources.h"
#include "temp_dir.h"
#include "tools/standard_check.h"

using namespace hyx;
using namespace hyx::app;
using namespace hyx::app::testing;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class AppStandardCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (tmp.path() / "data").c_str(), 1);
        dt.docs.setBackupFile(tmp.path() / "backup.hyx");
    }

    // The reference test with every moisture content `raise` percent higher (through a
    // negative stored offset), saved as name and opened as the current document.
    std::string openRaisedReference(double raise, const std::string& name = "1067-standard.hyx",
                                    int dropControlPoints = 0) {
        ValuePtr doc = readTestFile(findResourceFile(kStandardCheckFile));
        setWetMcPercentOffset(*doc, -raise);
        auto& records = doc->get(key::data)->items();
        for (auto it = records.begin(); dropControlPoints > 0 && it != records.end();) {
            if ((*it)->asText().find(",4,1,") != std::string::npos) {
                it = records.erase(it);
                --dropControlPoints;
            } else {
                ++it;
            }
        }
        const std::string path = tmp.file(name);
        writeTestFile(path, doc);
        dt.open(path);
        return path;
    }

    std::vector<fs::path> copies() const {
        std::vector<fs::path> out;
        const fs::path data = tmp.path() / "data";
        if (!fs::exists(data)) return out;
        for (const auto& e : fs::recursive_directory_iterator(data))
            if (e.path().filename().string().ends_with("-1067-standard.hyx")) out.push_back(e);
        return out;
    }

    hyx::testsupport::TempDir tmp{"hyx-appstandard"};
    ScriptedDialogs dialogs;
    HYXDownloader dt{dialogs};
    FakeWindow win{dt};
};

}  // namespace

// Test moisture contents 0.3 above the reference: offset 0.3 with RMS error 0, stored in the
// test (its grid lowered by 0.3), the copy in the data folder, the report under the name
// chosen (".PDF" kept, ".pdf" added otherwise), the main window left on the overlay.
TEST_F(AppStandardCheckTest, OffsetCopyAndReport) {
    struct Case {
        std::string chosen, written;
    };
    for (const Case& c : {Case{"Report.PDF", "Report.PDF"}, Case{"report", "report.pdf"},
                          Case{"r.v1", "r.v1.pdf"}}) {
        SCOPED_TRACE(c.chosen);
        const std::string test = openRaisedReference(0.3);
        dialogs.savePaths = {tmp.file(c.chosen)};
        dialogs.boxes.clear();
        dt.compareStandards();

        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_THAT(dialogs.boxes[0], HasSubstr("info|Standard Comparison|Offset: 0.300000\n"
                                                "RMS Error: 0.000000\nReport: " +
                                                tmp.file(c.written)));
        EXPECT_TRUE(fs::exists(tmp.file(c.written)));
        // The default name is the open document's name and a time stamp.
        EXPECT_THAT(dialogs.lastSaveDefault, ::testing::MatchesRegex(".*-[0-9]{2}[A-Z][a-z]{2}"
                                                                     "[0-9]{4}-[0-9]{4}\\.pdf"));

        // Test and reference open, the reference current; the offset now cancels the raise.
        ASSERT_EQ(dt.docs.openFiles().size(), 2u);
        const ValuePtr doc = dt.docs.document(test);
        ASSERT_TRUE(doc);
        EXPECT_NEAR(getWetMcPercentOffset(*doc), 0.0, 1e-9);
        // The stored offset is a change of the test (quitting asks about it); the copy in the
        // data folder is the test as checked.
        EXPECT_TRUE(isDirty(*doc));
        EXPECT_FALSE(isDirty(*readTestFile(dt.lastStandardCopy())));
        const auto mc = controlPointMoisture(*doc, nullptr);
        const auto ref = controlPointMoisture(*dt.docs.document(*dt.docs.currentOpen()), nullptr);
        ASSERT_EQ(mc.size(), ref.size());
        for (std::size_t i = 0; i < mc.size(); ++i) EXPECT_NEAR(mc[i], ref[i], 1e-9);

        const auto copy = dt.lastStandardCopy();
        EXPECT_TRUE(fs::exists(copy));
        EXPECT_THAT(copy.filename().string(), ::testing::MatchesRegex("[0-9]+-1067-standard.hyx"));
        // The file itself is untouched.
        EXPECT_NEAR(getWetMcPercentOffset(*readTestFile(test)), -0.3, 1e-12);

        EXPECT_TRUE(dt.view.viewMultipleIsotherms);
        EXPECT_TRUE(dt.view.overlapAxes);
        EXPECT_EQ(dt.view.principalAxis, "Water Activity");
        EXPECT_EQ(dt.view.axisSelections, std::vector<int>{4});
        dt.closeAll();
    }
}

// A cancelled name keeps offset and copy and writes no report; a report that cannot be
// written is shown, and offset and copy stay as well.
TEST_F(AppStandardCheckTest, CancelledOrFailedReportKeepsOffsetAndCopy) {
    const std::string test = openRaisedReference(0.3);
    dt.compareStandards();  // no name chosen
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_NEAR(getWetMcPercentOffset(*dt.docs.document(test)), 0.0, 1e-9);
    EXPECT_EQ(copies().size(), 1u);
    fs::remove(dt.lastStandardCopy());

    dt.closeAll();
    openRaisedReference(0.3);
    dialogs.savePaths = {tmp.file("no-such-folder/report.pdf")};
    dt.compareStandards();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_THAT(dialogs.boxes[0], HasSubstr("error|Error|The report could not be written to " +
                                            tmp.file("no-such-folder/report.pdf")));
    EXPECT_NEAR(getWetMcPercentOffset(*dt.docs.document(test)), 0.0, 1e-9);
    EXPECT_EQ(copies().size(), 1u);
}

// One control point fewer than the reference: the mismatch box, and nothing stored, copied
// or asked.
TEST_F(AppStandardCheckTest, ControlPointMismatchChangesNothing) {
    const std::string test = openRaisedReference(0.3, "1067-standard.hyx", 1);
    dialogs.savePaths = {tmp.file("report.pdf")};
    dt.compareStandards();
    EXPECT_THAT(
        dialogs.boxes,
        ElementsAre("error|Failed to generate comparable Isotherm|Isotherm created does not "
                    "contain the same number of control points!"));
    EXPECT_NEAR(getWetMcPercentOffset(*dt.docs.document(test)), -0.3, 1e-12);
    EXPECT_TRUE(copies().empty());
    EXPECT_EQ(dialogs.savePaths.size(), 1u);
    EXPECT_FALSE(fs::exists(tmp.file("report.pdf")));
}

// A test needs a dry weight or an initial moisture content (0 counts): without either the
// check is refused before anything changes (other documents stay open, nothing is stored,
// copied or asked).
TEST_F(AppStandardCheckTest, TestWithoutMoistureSettingsIsRefused) {
    struct Case {
        const char* name;
        std::optional<double> initMc, dryWeight;
        bool runs;
    };
    const Case cases[] = {{"neither", std::nullopt, std::nullopt, false},
                          {"initial moisture 0", 0.0, std::nullopt, true},
                          {"dry weight only", std::nullopt, 998.688, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dt.closeAll();
        dt.docs.put(tmp.file("other.hyx"), makeTestDocument(5));
        const std::string test = openRaisedReference(0.3);
        ValuePtr doc = dt.docs.document(test);
        setInitMcPercent(*doc, c.initMc);
        setDryWeight(*doc, c.dryWeight);
        dialogs.boxes.clear();
        dialogs.savePaths = {tmp.file("report.pdf")};
        fs::remove(tmp.file("report.pdf"));
        for (const auto& copy : copies()) fs::remove(copy);

        dt.compareStandards();
        if (c.runs) {
            EXPECT_EQ(copies().size(), 1u);
            EXPECT_TRUE(fs::exists(tmp.file("report.pdf")));
            continue;
        }
        EXPECT_THAT(dialogs.boxes,
                    ElementsAre(std::string("error|") + kMissingMoistureSettingsTitle + "|" +
                                kMissingMoistureSettingsText));
        EXPECT_THAT(kMissingMoistureSettingsText, HasSubstr("dry weight"));
        EXPECT_THAT(kMissingMoistureSettingsText, HasSubstr("initial moisture content"));
        EXPECT_NEAR(getWetMcPercentOffset(*doc), -0.3, 1e-12);
        EXPECT_TRUE(copies().empty());
        EXPECT_EQ(dialogs.savePaths.size(), 1u);  // no report name asked
        EXPECT_FALSE(fs::exists(tmp.file("report.pdf")));
        EXPECT_TRUE(dt.docs.isOpen(tmp.file("other.hyx")));
        EXPECT_EQ(dt.docs.currentOpen(), test);
    }
}

// The reference is shown under its own name, never the temporary copy's.
TEST_F(AppStandardCheckTest, ReferenceKeepsItsName) {
    openRaisedReference(0.3);
    dt.compareStandards();
    const std::string reference = *dt.docs.currentOpen();
    EXPECT_EQ(fs::path(reference).filename(), "HYX MCC Standard Check.hyx");
    std::vector<std::string> labels;
    for (const auto& entry : dt.commands.menuModel.isothermsMenu()->children) labels.push_back(entry.label);
    EXPECT_THAT(labels, ::testing::Contains("HYX MCC Standard Check.hyx"));
}

// Other documents are closed; one with unsaved changes is asked about first, and Cancel
// stops the check with everything as it was. Nothing open: nothing happens.
TEST_F(AppStandardCheckTest, OtherDocumentsClosedAfterTheSaveQuestion) {
    dt.compareStandards();
    EXPECT_TRUE(dialogs.boxes.empty());

    ValuePtr other = makeTestDocument(5);
    setDirty(*other, true);
    dt.docs.put(tmp.file("other.hyx"), other);
    const std::string test = openRaisedReference(0.3);
    dialogs.yesNoCancel = {std::nullopt};
    dt.compareStandards();
    EXPECT_THAT(dialogs.shown, ElementsAre("yesnocancel:Save Changes"));
    EXPECT_EQ(dt.docs.openFiles().size(), 2u);
    EXPECT_EQ(dt.docs.currentOpen(), test);
    EXPECT_NEAR(getWetMcPercentOffset(*dt.docs.document(test)), -0.3, 1e-12);

    dialogs.yesNoCancel = {false};  // No: closed without saving
    dt.compareStandards();
    EXPECT_FALSE(dt.docs.isOpen(tmp.file("other.hyx")));
    EXPECT_FALSE(fs::exists(tmp.file("other.hyx")));
    EXPECT_NEAR(getWetMcPercentOffset(*dt.docs.document(test)), 0.0, 1e-9);
}

// Armed by the standard-test wizard: the end of the next test runs the check once.
// "Standard Comparison..." opens the chosen file and checks it without disarming.
TEST_F(AppStandardCheckTest, ArmedCheckRunsOnceAtTheEndOfATest) {
    const std::string test = openRaisedReference(0.3);
    dt.armStandardComparison();
    messageBus().publish(topics::testFinished);
    EXPECT_FALSE(dt.standardComparisonArmed());
    EXPECT_NEAR(getWetMcPercentOffset(*dt.docs.document(test)), 0.0, 1e-9);
    ASSERT_EQ(copies().size(), 1u);
    fs::remove(dt.lastStandardCopy());
    messageBus().publish(topics::testFinished);
    EXPECT_TRUE(copies().empty());

    dt.closeAll();
    dt.armStandardComparison();
    openRaisedReference(0.5, "1068-standard.hyx");
    const std::string path = tmp.file("1067-standard.hyx");
    dialogs.openPaths = {path};
    dt.commands.run(hyx::app::CommandId::StandardComparison);
    EXPECT_EQ(dt.docs.openFiles().size(), 2u);
    EXPECT_NEAR(getWetMcPercentOffset(*dt.docs.document(path)), -0.3 + 0.3, 1e-9);
    EXPECT_TRUE(dt.standardComparisonArmed());
    EXPECT_EQ(copies().size(), 1u);
}

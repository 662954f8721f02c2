// File > Export > Test Report..., headless: the save dialog's PDF filter and extension rule,
// the file reported to the audit trail under its command, the refusal of a document that
// gives no report, and a folder that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/command_registry.h"
#include "app/hyx_downloader.h"
#include "app/test_report_export.h"
#include "app_fakes.h"
#include "model/test_document.h"
#include "support/write_events.h"
#include "temp_dir.h"

using namespace hyx;
using namespace hyx::app;
using namespace hyx::app::testing;
namespace fs = std::filesystem;

namespace {

struct PdfDialogs : ScriptedDialogs {
    FileTypes lastTypes;
    SaveChoice asksavefilenameAndFilter(const std::string& dir, const FileTypes& types,
                                        const std::string& prompt, const std::string& def,
                                        bool overwrite) override {
        lastTypes = types;
        return ScriptedDialogs::asksavefilenameAndFilter(dir, types, prompt, def, overwrite);
    }
};

class TestReportCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dt.docs.setBackupFile(tmp.path() / "backup.hyx");
        setFileWrittenListener([this](const fs::path& path, const std::string& command) {
            std::lock_guard<std::mutex> g(lock);
            written.push_back(path.filename().string() + "|" + command);
        });
    }
    void TearDown() override { setFileWrittenListener({}); }

    hyx::testsupport::TempDir tmp{"hyx-test-report"};
    PdfDialogs dialogs;
    HYXDownloader dt{dialogs};
    FakeWindow win{dt};
    std::mutex lock;
    std::vector<std::string> written;
};

}  // namespace

TEST_F(TestReportCommand, WritesThePdfThroughTheFileWriterAndSaysSo) {
    dt.open(HYX_SOURCE_DIR "/resources/samples/sample.hyx");
    dialogs.savePaths.push_back(tmp.file("lab report"));
    dt.commands.run(CommandId::ExportTestReport);
    const std::string pdf = tmp.file("lab report.pdf");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0],
              "info|Export Successful|Export to " + pdf + " completed successfully!");
    std::ifstream in(pdf, std::ios::binary);
    char magic[5] = {};
    in.read(magic, 5);
    EXPECT_EQ(std::string(magic, 5), "%PDF-");
    ASSERT_EQ(dialogs.lastTypes.pairs.size(), 1u);
    EXPECT_EQ(dialogs.lastTypes.pairs[0].second, ".pdf");
    EXPECT_EQ(written, std::vector<std::string>{"lab report.pdf|test report"});
    EXPECT_EQ(win.statuses.back(), "Ready");

    // A name that ends in .PDF is kept; a folder that cannot be written says why.
    dialogs.boxes.clear();
    dialogs.savePaths.push_back(tmp.file("Second.PDF"));
    dialogs.savePaths.push_back(tmp.file("no/such/folder/report"));
    dt.commands.run(CommandId::ExportTestReport);
    EXPECT_TRUE(fs::exists(tmp.file("Second.PDF")));
    dt.commands.run(CommandId::ExportTestReport);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(
        dialogs.boxes[1].rfind("error|Export Failed|The test report could not be written to " +
                                   tmp.file("no/such/folder/report.pdf") + ".\n",
                               0),
        0u)
        << dialogs.boxes[1];
    EXPECT_EQ(win.statuses.back(), "Ready");

    // Cancel writes nothing and says nothing.
    dialogs.boxes.clear();
    dt.commands.run(CommandId::ExportTestReport);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(TestReportCommand, ADocumentThatGivesNoReportIsRefusedWithTheReason) {
    dt.commands.run(CommandId::ExportTestReport);
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"info|Nothing to export|No data is loaded to export!"});

    // An isotherm document: the menu item is off, and the command says why if run anyway.
    const std::string iso = TEST_DATA_DIR "/isotherm/numpy_written.isotherm";
    dt.open(iso);
    EXPECT_FALSE(
        commandRegistry().get(CommandId::ExportTestReport).enabled(dt.commandState(false)));
    dialogs.boxes.clear();
    exportTestReport(dt);
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"info|Test Report|" + iso +
                                       " is an isotherm file; a test report is made of a test file "
                                       "(.hyx)."});
    EXPECT_TRUE(written.empty());
}

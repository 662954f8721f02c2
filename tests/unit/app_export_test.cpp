// File > Export > Table... and the tool bar's Export button, headless: the boxes, the save
// dialog's filters deciding the format, progress, and files that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/hyx_downloader.h"
#include "app/table_export.h"
#include "app_fakes.h"
#include "model/series_builder.h"
#include "model/test_document.h"
#include "python_runner.h"
#include "support/job.h"
#include "temp_dir.h"

using namespace hyx;
using namespace hyx::app;
using namespace hyx::app::testing;
namespace fs = std::filesystem;

namespace {

// Answers the save dialog with a path and the filter the user picked.
struct FilterDialogs : ScriptedDialogs {
    std::deque<SaveChoice> choices;
    FileTypes lastTypes;
    SaveChoice asksavefilenameAndFilter(const std::string& dir, const FileTypes& types,
                                        const std::string& prompt, const std::string& def,
                                        bool overwrite) override {
        lastTypes = types;
        if (choices.empty())
            return ScriptedDialogs::asksavefilenameAndFilter(dir, types, prompt, def, overwrite);
        SaveChoice c = choices.front();
        choices.pop_front();
        return c;
    }
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        dt.docs.setBackupFile(tmp.path() / "backup.hyx");
        doc = tmp.file("run.hyx");
        writeTestFile(doc, makeTestDocument(12));
    }
    // Runs a command and the export job it starts to the end.
    void run(CommandId id = CommandId::ExportTable) {
        dt.commands.run(id);
        dynamic_cast<HeadlessJobRunner&>(dt.session().jobs()).waitIdle();
    }

    hyx::testsupport::TempDir tmp{"hyx-export"};
    std::string doc;
    FilterDialogs dialogs;
    HYXDownloader dt{dialogs};
    FakeWindow win{dt};
};

}  // namespace

TEST_F(ExportTest, WithoutDataThereIsNothingToExport) {
    run();
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"info|Nothing to export|No data is loaded to export!"});
    writeTestFile(tmp.file("empty.hyx"), makeTestDocument(0));
    dt.open(tmp.file("empty.hyx"));
    dialogs.boxes.clear();
    run();
    EXPECT_EQ(dialogs.boxes,
              std::vector<std::string>{"info|Nothing to export|No data is loaded to export!"});
}

// The chosen filter decides the format; a name without the filter's extension gets it.
TEST_F(ExportTest, TheFilterDecidesTheFormat) {
    dt.open(doc);
    struct Case {
        std::string chosen;
        int filter;
        std::string written;
        std::string magic;
    } cases[] = {
        {"a.xls", 0, "a.xls", "\xD0\xCF\x11\xE0"},
        {"b", 1, "b.xlsx", "PK"},
        {"c.CSV", 2, "c.CSV", "Record,"},
        {"d.csv", 0, "d.csv.xls", "\xD0\xCF\x11\xE0"},
    };
    for (const auto& c : cases) {
        dialogs.boxes.clear();
        win.statuses.clear();
        win.statusLog.clear();
        dialogs.choices.push_back({tmp.file(c.chosen), c.filter});
        run();
        const std::string path = tmp.file(c.written);
        EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"info|Export Successful|Export to " +
                                                          path + " completed successfully!"})
            << c.chosen;
        EXPECT_EQ(readAll(path).substr(0, c.magic.size()), c.magic) << c.chosen;
        EXPECT_EQ(win.statuses,
                  (std::vector<std::string>{"Exporting to Excel", "Adding Sheet \"HYX Export\"...",
                                            "Writing file...", "Cleaning up...", "Ready"}))
            << c.chosen;
        // Busy all through the write, then the one ready state (never a busy "Ready").
        ASSERT_FALSE(win.statusLog.empty());
        EXPECT_EQ(win.statusLog.back(), Status::ready());
        for (std::size_t i = 0; i + 1 < win.statusLog.size(); ++i)
            EXPECT_TRUE(win.statusLog[i].busy) << win.statusLog[i].text;
    }
    ASSERT_EQ(dialogs.lastTypes.pairs.size(), 3u);
    EXPECT_EQ(filterText(dialogs.lastTypes),
              "Excel 97-2003 Workbook (*.xls)|*.xls| Excel Workbook (*.xlsx)|*.xlsx| CSV (Comma "
              "delimited) (*.csv)|*.csv");
}

TEST_F(ExportTest, CancelWritesNothingAndAnAppendedNameAsksBeforeReplacing) {
    dt.open(doc);
    run();  // no path: cancelled
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.lastSaveDefault.substr(0, tmp.file("Sample-").size()), tmp.file("Sample-"));

    std::ofstream(tmp.file("x.xlsx")) << "keep";
    dialogs.choices.push_back({tmp.file("x"), 1});
    run();  // No to replacing x.xlsx
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"yesno:Confirm Save As"});
    EXPECT_EQ(readAll(tmp.file("x.xlsx")), "keep");
}

// A file that cannot be written: "Write Error", the status back to Ready, an existing file
// untouched.
TEST_F(ExportTest, UnwritableTargetsGiveWriteErrorAndKeepTheOldFile) {
    dt.open(doc);
    const std::string readOnly = tmp.file("held.xls");
    std::ofstream(readOnly) << "old content";
    ::chmod(readOnly.c_str(), 0444);
    for (const std::string& path : {readOnly, tmp.file("no-such-folder/out.xls")}) {
        dialogs.boxes.clear();
        win.statuses.clear();
        win.statusLog.clear();
        dialogs.choices.push_back({path, 0});
        run();
        EXPECT_EQ(dialogs.boxes,
                  std::vector<std::string>{"error|Write Error|Unable to open " + path +
                                           " for writing\nIs it in use by another "
                                           "program"})
            << path;
        EXPECT_EQ(win.statusLog.back(), Status::ready());
        EXPECT_EQ(std::count(win.statuses.begin(), win.statuses.end(), "Ready"), 1) << path;
    }
    EXPECT_EQ(readAll(readOnly), "old content");
    // A full disk fails the write instead of reporting success.
    const auto built = buildDocument(doc, *dt.docs.current(), dt.view);
    for (ExportFormat f : {ExportFormat::Xls, ExportFormat::Xlsx, ExportFormat::Csv})
        EXPECT_ANY_THROW(writeTableExport(built->table, false, std::nullopt, "/dev/full", f, {}));
    EXPECT_FALSE(fs::exists(tmp.path() / "no-such-folder"));
    for (const auto& e : fs::directory_iterator(tmp.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(ExportTest, SuccessNamesTheFurtherSheets) {
    EXPECT_EQ(exportSuccessText("/t/a.xls", {"HYX Export"}),
              "Export to /t/a.xls completed successfully!");
    EXPECT_EQ(exportSuccessText("/t/a.xls", {"HYX Export", "HYX Export (2)", "HYX Export (3)"}),
              "Export to /t/a.xls completed successfully!\nA sheet of this format holds at most "
              "65,536 rows: the table continues on \"HYX Export (2)\" and \"HYX Export (3)\".");
}

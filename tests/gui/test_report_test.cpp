// File > Export > Test Report... in the desktop program: the menu item under File > Export,
// the real save dialog with its PDF filter, and the "Export Successful" box.
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/wx.h>

#include <filesystem>
#include <fstream>

#include "main_frame.h"
#include "shell.h"
#include "temp_dir.h"
#include "wx_test_env.h"

using namespace hyx;
using namespace hyx::gui;

namespace {

// Starts the program with the sample document, sends the command of the report's menu item and
// answers the two dialogs that follow. The file on disk, the text of the closing box and the
// status line then show whether the export went through.
guitest::WxEnvironment* env = static_cast<guitest::WxEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_test_report_test")));

}  // namespace

TEST(DesktopTestReport, MenuItemWritesTheReport) {
    hyx::testsupport::TempDir dir;
    auto shell = guitest::startShell({HYX_SOURCE_DIR "/resources/samples/sample.hyx"});
    HYXDownloaderGUI* frame = shell->frame;
    guitest::settle();
    frame->dt.refreshCommands(frame->dt.knownTestRunning());
    wxMenuBar* bar = frame->GetMenuBar();
    const int id = bar->FindMenuItem("File", "Test Report...");
    ASSERT_NE(id, wxNOT_FOUND);
    EXPECT_TRUE(bar->IsEnabled(id));

    // Given without an extension; the checks below look for the same path with .pdf added.
    const std::string chosen = dir.file("gui-report");
    std::string title, text;
    // The expected dialogs are listed in the order they must appear: first the save dialog, then
    // the message box.
    wxTEST_DIALOG(
        {
            wxCommandEvent click(wxEVT_MENU, id);
            frame->GetEventHandler()->ProcessEvent(click);
        },
        guitest::SaveAsAnswer(chosen, "*.pdf"), guitest::SeenBox(title, text));
    EXPECT_EQ(title, "Export Successful");
    EXPECT_EQ(text, "Export to " + chosen + ".pdf completed successfully!");
    std::ifstream in(chosen + ".pdf", std::ios::binary);
    // Zero-filled, so a missing or short file gives a mismatch. There is no terminator, hence the
    // explicit length of 5 below.
    char magic[5] = {};
    in.read(magic, 5);
    EXPECT_EQ(std::string(magic, 5), "%PDF-");
    EXPECT_EQ(shell->controller.statusText(), "Ready");
    frame->Destroy();
    guitest::settle();
}

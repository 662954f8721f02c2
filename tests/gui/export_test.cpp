// The desktop program's table export: File > Export > Table... through the real save dialog,
// whose chosen filter decides the format, the export job with its progress on the event loop,
// and the "Export Successful" box over the main window.
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/wx.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "main_frame.h"
#include "shell.h"
#include "temp_dir.h"
#include "wx_test_env.h"

using namespace hyx;
using namespace hyx::gui;

namespace {

guitest::WxEnvironment* env = static_cast<guitest::WxEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_export_test")));

}  // namespace

TEST(DesktopExport, TableExportWritesTheChosenFormat) {
    hyx::testsupport::TempDir dir;
    auto shell = guitest::startShell({HYX_SOURCE_DIR "/resources/samples/sample.hyx"});
    HYXDownloaderGUI* frame = shell->frame;
    guitest::settle();

    const std::string chosen = dir.file("gui-export");
    std::string title, text;
    wxTEST_DIALOG(
        {
            frame->dt.commands.run(hyx::app::CommandId::ExportTable);
            // The job runs on a worker; its finish step comes through the event loop.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (title.empty() && std::chrono::steady_clock::now() < end) {
                wxEventLoop loop;
                wxTimer timer;
                timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
                timer.StartOnce(20);
                loop.Run();
            }
        },
        guitest::SaveAsAnswer(chosen, "*.xlsx", 1), guitest::SeenBox(title, text));
    EXPECT_EQ(title, "Export Successful");
    EXPECT_EQ(text, "Export to " + chosen + ".xlsx completed successfully!");
    std::ifstream in(chosen + ".xlsx", std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "PK");
    EXPECT_EQ(shell->controller.statusText(), "Ready");
    EXPECT_TRUE(frame->IsEnabled());
    frame->Destroy();
    guitest::settle();
}

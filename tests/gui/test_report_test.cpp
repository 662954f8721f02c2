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

guitest::WxEnvironment* env = static_cast<guitest::WxEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_test_report_test")));

// The save dialog, answered with a name without extension; GTK's chooser takes the folder
// over asynchronously, so the events run until it reports the path.
class SaveAs : public wxExpectModalBase<wxFileDialog> {
public:
    explicit SaveAs(std::string path) : path_(std::move(path)) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        EXPECT_NE(dlg->GetWildcard().Find("*.pdf"), wxNOT_FOUND);
        dlg->SetPath(wxString::FromUTF8(path_));
        for (int i = 0; i < 100 && dlg->GetPath().empty(); ++i) {
            wxEventLoop loop;
            wxTimer timer;
            timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
            timer.StartOnce(20);
            loop.Run();
        }
        return wxID_OK;
    }

private:
    std::string path_;
};

class Box : public wxExpectModalBase<wxMessageDialog> {
public:
    Box(std::string& title, std::string& text) : title_(title), text_(text) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        title_ = dlg->GetTitle().utf8_string();
        text_ = dlg->GetMessage().utf8_string();
        return wxID_OK;
    }

private:
    std::string& title_;
    std::string& text_;
};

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

    const std::string chosen = dir.file("gui-report");
    std::string title, text;
    wxTEST_DIALOG(
        {
            wxCommandEvent click(wxEVT_MENU, id);
            frame->GetEventHandler()->ProcessEvent(click);
        },
        SaveAs(chosen), Box(title, text));
    EXPECT_EQ(title, "Export Successful");
    EXPECT_EQ(text, "Export to " + chosen + ".pdf completed successfully!");
    std::ifstream in(chosen + ".pdf", std::ios::binary);
    char magic[5] = {};
    in.read(magic, 5);
    EXPECT_EQ(std::string(magic, 5), "%PDF-");
    EXPECT_EQ(shell->controller.statusText(), "Ready");
    frame->Destroy();
    guitest::settle();
}

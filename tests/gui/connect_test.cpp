// The desktop program against the instrument simulator: the simulator's line offered in the
// port choice, connect from the tool bar, download, disconnect.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/wx.h>

#include <cstdlib>
#include <filesystem>

#include "main_frame.h"
#include "model/test_document.h"
#include "shell.h"
#include "sim_process.h"
#include "wx_test_env.h"

namespace fs = std::filesystem;
using namespace hyx;
using namespace hyx::gui;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_connect_test"));

}  // namespace

TEST(DesktopConnect, SimulatorThroughPortChoiceConnectDownloadDisconnect) {
    e2e::ScratchDir scratch;
    e2e::Sim sim({"--records", "40"}, scratch);
    ::setenv("HYX_EXTRA_PORTS", sim.path().c_str(), 1);

    guitest::RecordDialogs boxes;
    boxes.Register();
    auto shell = guitest::startShell();
    HYXDownloaderGUI* frame = shell->frame;
    auto& dt = shell->controller;
    guitest::settle();

    // The simulator's line is listed; pick it.
    int index = wxNOT_FOUND;
    for (unsigned i = 0; i < frame->portCH->GetCount(); ++i)
        if (frame->portCH->GetString(i).utf8_string().rfind(sim.path() + " ", 0) == 0)
            index = static_cast<int>(i);
    ASSERT_NE(index, wxNOT_FOUND) << "port list lacks " << sim.path();
    frame->portCH->SetSelection(index);
    EXPECT_TRUE(frame->portCH->IsEnabled());
    EXPECT_FALSE(frame->toolbaritems["download"]->IsEnabled());

    frame->dt.commands.OnToolClick("connect");
    guitest::settle();
    EXPECT_EQ(boxes.titles, std::vector<std::string>{});
    ASSERT_TRUE(dt.hasLink());
    EXPECT_EQ(dt.statusText(), "Ready");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Status:  Ready");
    EXPECT_TRUE(frame->IsEnabled());
    const std::string key = "HYX1067-Untitled.hyx";
    EXPECT_EQ(dt.docs.currentOpen(), key);
    EXPECT_EQ(dt.docs.currentConnected(), key);
    EXPECT_NE(frame->GetTitle().utf8_string().find("HYX1067-Untitled"), std::string::npos);
    EXPECT_EQ(frame->toolbaritems["connect"]->GetLabel(), "Disconnect");
    EXPECT_TRUE(frame->toolbaritems["download"]->IsEnabled());
    EXPECT_FALSE(frame->portCH->IsEnabled());
    EXPECT_EQ(dt.settings["defaultPort"], frame->portCH->GetString(index).utf8_string());

    frame->dt.commands.OnToolClick("download");
    guitest::settle();
    EXPECT_EQ(boxes.titles, std::vector<std::string>{});
    ASSERT_TRUE(dt.docs.openFiles().count(key));
    const Value* data = dt.docs.openFiles().at(key)->get("data").get();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->items().size(), sim.records().size());
    EXPECT_GT(sim.records().size(), 0u);
    EXPECT_EQ(dt.statusText(), "Ready");

    frame->dt.commands.OnToolClick("connect");
    guitest::settle();
    EXPECT_FALSE(dt.hasLink());
    EXPECT_EQ(frame->toolbaritems["connect"]->GetLabel(), "Connect");
    EXPECT_TRUE(frame->portCH->IsEnabled());
    EXPECT_TRUE(dt.docs.openFiles().count(key));  // the downloaded document stays open
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Status:  Ready");

    // Leave without saving the downloaded records.
    frame->Close();
    guitest::settle();
    EXPECT_EQ(boxes.titles, std::vector<std::string>{"Save Changes"});
    boxes.Unregister();
}

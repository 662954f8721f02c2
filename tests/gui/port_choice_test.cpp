// The desktop program's port choice and its irreversible instrument questions, against the
// simulator: a port that appears after start is offered by the refresh button, one that goes
// is dropped, a typed device path is kept and used; "Stop Test" and "Confirm Erase" have No as
// their default button and the erase question names records nobody downloaded; Save All
// saves the instrument's untitled document through the save dialog.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/wx.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "main_frame.h"
#include "shell.h"
#include "sim_process.h"
#include "wx_test_env.h"

namespace fs = std::filesystem;
using namespace hyx;
using namespace hyx::gui;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_port_choice_test"));

std::vector<std::string> items(wxComboBox* c) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < c->GetCount(); ++i) out.push_back(c->GetString(i).utf8_string());
    return out;
}

bool lists(wxComboBox* c, const std::string& path) {
    for (const auto& item : items(c))
        if (item.rfind(path + " ", 0) == 0) return true;
    return false;
}

void press(wxButton* b) {
    wxCommandEvent e(wxEVT_BUTTON, b->GetId());
    e.SetEventObject(b);
    b->ProcessWindowEvent(e);
    guitest::settle();
}

// Records each message box (title, text, whether No is its default button) and answers it
// from the queue (No when empty); a save dialog gets the next path.
class Boxes : public wxModalDialogHook {
public:
    struct Seen {
        std::string title, text;
        bool defaultNo = false;
    };
    std::vector<Seen> seen;
    std::deque<int> answers;
    std::deque<std::string> savePaths;

protected:
    int Enter(wxDialog* dialog) override {
        Seen s;
        s.title = dialog->GetTitle().utf8_string();
        if (auto* m = dynamic_cast<wxMessageDialog*>(dialog)) {
            s.text = m->GetMessage().utf8_string();
            s.defaultNo = (m->GetMessageDialogStyle() & wxNO_DEFAULT) != 0;
        }
        seen.push_back(s);
        if (auto* f = dynamic_cast<wxFileDialog*>(dialog)) {
            if (savePaths.empty()) return wxID_CANCEL;
            f->SetPath(wxString::FromUTF8(savePaths.front()));
            savePaths.pop_front();
            // GTK takes the path over asynchronously.
            for (int i = 0; i < 100 && f->GetPath().empty(); ++i) guitest::paintFor(20);
            s.title = f->GetMessage().utf8_string();
            seen.back() = s;
            return wxID_OK;
        }
        if (answers.empty()) return wxID_NO;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    void Exit(wxDialog*) override {}
};

void screenshot(wxWindow* frame, const std::string& name) {
    fs::create_directories(fs::path(HYX_BINARY_DIR) / "screenshots");
    EXPECT_TRUE(guitest::saveWindowPicture(
        frame, std::string(HYX_BINARY_DIR) + "/screenshots/" + name + ".png"));
}

// Disconnects and closes the program.
void leave(HYXDownloaderGUI* frame, Boxes& boxes) {
    frame->dt.commands.OnToolClick("connect");
    guitest::settle();
    frame->Close(true);
    guitest::settle();
    boxes.Unregister();
}

}  // namespace

TEST(PortChoice, ReadAgainOnRefreshDropsVanishedPortsAndKeepsATypedPath) {
    ::unsetenv("HYX_EXTRA_PORTS");
    Boxes boxes;
    boxes.Register();
    auto shell = guitest::startShell();
    HYXDownloaderGUI* frame = shell->frame;
    guitest::settle();
    ASSERT_NE(frame->portRefresh, nullptr);

    e2e::ScratchDir scratch;
    std::string path;
    {
        e2e::Sim sim({}, scratch);
        path = sim.path();
        EXPECT_FALSE(lists(frame->portCH, path));
        // The port appeared after start-up: the refresh button offers it, and with nothing
        // chosen before it is selected.
        ::setenv("HYX_EXTRA_PORTS", path.c_str(), 1);
        press(frame->portRefresh);
        ASSERT_TRUE(lists(frame->portCH, path)) << ::testing::PrintToString(items(frame->portCH));
        EXPECT_EQ(frame->getSelectedPort().rfind(path + " ", 0), 0u) << frame->getSelectedPort();
        screenshot(frame, "port-choice-listed");
    }
    // The simulator has gone: its port is dropped at the next reading.
    press(frame->portRefresh);
    EXPECT_FALSE(lists(frame->portCH, path)) << ::testing::PrintToString(items(frame->portCH));
    EXPECT_EQ(frame->getSelectedPort().find(path), std::string::npos);

    // A device path typed by the user stays through a refresh and is what Connect uses.
    e2e::Sim typed({"--records", "5"}, scratch);
    ::unsetenv("HYX_EXTRA_PORTS");
    frame->portCH->SetValue(wxString::FromUTF8(typed.path()));
    press(frame->portRefresh);
    EXPECT_EQ(frame->getSelectedPort(), typed.path());
    frame->dt.commands.OnToolClick("connect");
    guitest::settle();
    EXPECT_TRUE(shell->controller.hasLink());
    for (const auto& s : boxes.seen)
        ADD_FAILURE() << "unexpected box " << s.title << ": " << s.text;
    leave(frame, boxes);
}

TEST(InstrumentQuestions, IrreversibleCommandsDefaultToNo) {
    Boxes boxes;
    boxes.Register();
    auto shell = guitest::startShell();
    HYXDownloaderGUI* frame = shell->frame;
    auto& dt = shell->controller;
    guitest::settle();
    e2e::ScratchDir scratch;
    auto connect = [&](const e2e::Sim& sim) {
        frame->portCH->SetValue(wxString::FromUTF8(sim.path()));
        frame->dt.commands.OnToolClick("connect");
        guitest::settle();
        ASSERT_TRUE(dt.hasLink());
        boxes.seen.clear();
    };
    {
        // Records nobody has downloaded: the erase question warns, and No is its default.
        e2e::Sim sim({"--records", "12"}, scratch);
        connect(sim);
        dt.eraseData();
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].title, "Confirm Erase");
        EXPECT_TRUE(boxes.seen[0].defaultNo);
        EXPECT_NE(boxes.seen[0].text.find("The device holds 12 records that no open document "
                                          "has downloaded"),
                  std::string::npos)
            << boxes.seen[0].text;
        EXPECT_EQ(sim.records().size(), 12u);  // No: nothing erased
        // Downloaded: the question is the plain one.
        frame->dt.commands.OnToolClick("download");
        guitest::settle();
        boxes.seen.clear();
        dt.eraseData();
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].text, "Are you sure you want to erase the data on the device?");
        frame->dt.commands.OnToolClick("connect");
        guitest::settle();
    }
    e2e::Sim sim({"--start-test", "--speed", "60"}, scratch);
    connect(sim);
    dt.stop();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "Stop Test");
    EXPECT_TRUE(boxes.seen[0].defaultNo);
    EXPECT_TRUE(dt.isTestRunning());  // No: still running

    leave(frame, boxes);
}

TEST(SaveAll, UntitledInstrumentDocumentGoesThroughTheSaveDialog) {
    e2e::ScratchDir scratch;
    e2e::Sim sim({"--records", "8"}, scratch);
    ::setenv("HYX_EXTRA_PORTS", sim.path().c_str(), 1);
    const fs::path workDir = fs::current_path();
    Boxes boxes;
    boxes.Register();
    auto shell = guitest::startShell();
    HYXDownloaderGUI* frame = shell->frame;
    auto& dt = shell->controller;
    guitest::settle();
    frame->portCH->SetValue(wxString::FromUTF8(sim.path()));
    frame->dt.commands.OnToolClick("connect");
    guitest::settle();
    ASSERT_TRUE(dt.hasLink());
    frame->dt.commands.OnToolClick("download");
    guitest::settle();
    boxes.seen.clear();
    const std::string chosen = scratch.file("kept.hyx");
    boxes.savePaths = {chosen};
    dt.OnSaveAll();
    guitest::settle();
    ASSERT_FALSE(boxes.seen.empty());
    EXPECT_EQ(boxes.seen[0].title, "Save file as");
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_FALSE(fs::exists(workDir / "HYX1067-Untitled.hyx"));
    leave(frame, boxes);
}

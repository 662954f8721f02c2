// The desktop program with a simulated instrument running a test: the keep-alive downloads
// new records while the caption shows the stage, the test is stopped, the clock is set, the
// information and screen dialogs show the simulator's values, and a pulled cable is noticed
// and reported with the downloaded records kept.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/wx.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "device_dialogs.h"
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
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_instrument_test"));

// Lets the event loop (timers included) run until done() or the time is up.
bool runUntil(const std::function<bool()>& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        wxYield();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// Every label text of a window and its children.
std::vector<std::string> labels(wxWindow* w) {
    std::vector<std::string> out;
    for (wxWindow* child : w->GetChildren()) {
        if (auto* t = dynamic_cast<wxStaticText*>(child))
            out.push_back(t->GetLabel().utf8_string());
        for (auto& l : labels(child)) out.push_back(l);
    }
    return out;
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Answers every modal dialog at once: Yes to the questions, and a look inside the device
// dialogs before they close.
class Answers : public wxModalDialogHook {
public:
    std::vector<std::string> titles;
    std::function<void(wxDialog*)> inspect;

protected:
    int Enter(wxDialog* dialog) override {
        titles.push_back(dialog->GetTitle().utf8_string());
        if (inspect) inspect(dialog);
        return wxID_YES;
    }
    void Exit(wxDialog*) override {}
};

fs::path screenshotDir() {
    fs::path dir = fs::path(HYX_BINARY_DIR) / "screenshots";
    fs::create_directories(dir);
    return dir;
}

// The window as drawn on the screen, written as PNG.
void screenshot(wxWindow* w, const fs::path& file) {
    w->Show();
    w->Raise();
    guitest::settle();
    wxSize size = w->GetClientSize();
    wxBitmap shot(size);
    wxClientDC from(w);
    wxMemoryDC to(shot);
    to.Blit(0, 0, size.x, size.y, &from, 0, 0);
    to.SelectObject(wxNullBitmap);
    shot.ConvertToImage().SaveFile(file.string(), wxBITMAP_TYPE_PNG);
    w->Hide();
}

}  // namespace

TEST(DesktopInstrument, RunningTestKeepAliveStopClockDialogsAndPulledCable) {
    wxInitAllImageHandlers();
    e2e::ScratchDir scratch;
    e2e::Sim sim({"--start-test", "--speed", "600"}, scratch);
    ::setenv("HYX_EXTRA_PORTS", sim.path().c_str(), 1);

    Answers answers;
    answers.Register();
    auto shell = guitest::startShell();
    HYXDownloaderGUI* frame = shell->frame;
    auto& dt = shell->controller;
    dt.session().commOptions().pingRate = 1;  // a keep-alive report every second of quiet
    guitest::settle();

    int index = wxNOT_FOUND;
    for (unsigned i = 0; i < frame->portCH->GetCount(); ++i)
        if (frame->portCH->GetString(i).utf8_string().rfind(sim.path() + " ", 0) == 0)
            index = static_cast<int>(i);
    ASSERT_NE(index, wxNOT_FOUND);
    frame->portCH->SetSelection(index);
    frame->dt.commands.OnToolClick("connect");
    guitest::settle();
    ASSERT_TRUE(dt.hasLink());
    const std::string key = "HYX1067-Untitled.hyx";
    auto stored = [&]() -> std::size_t {
        if (!dt.docs.openFiles().count(key)) return 0;
        const Value* data = dt.docs.openFiles().at(key)->get("data").get();
        return data && data->isSequence() ? data->items().size() : 0;
    };

    // The keep-alive finds new readings and downloads them by itself.
    ASSERT_TRUE(runUntil([&] { return stored() >= 3; }, 30)) << stored();
    EXPECT_TRUE(
        runUntil([&] { return frame->connectionText == "Standard Test\nStage 1 of 2 (DVS)"; }, 10))
        << frame->connectionText;
    EXPECT_EQ(frame->selectionTxt->GetLabel().utf8_string(), "Standard Test");
    EXPECT_TRUE(frame->toolbaritems["stop"]->IsEnabled());
    std::size_t before = stored();
    ASSERT_TRUE(runUntil([&] { return stored() > before; }, 30));
    EXPECT_TRUE(answers.titles.empty()) << answers.titles.front();

    // The clock.
    frame->dt.commands.run(hyx::app::CommandId::SetDateTime);
    guitest::settle();
    EXPECT_EQ(answers.titles, std::vector<std::string>{"Set Date/Time"});

    // Device Information with the simulator's values; Update Time writes the row again.
    bool inspected = false;
    answers.inspect = [&](wxDialog* d) {
        auto* info = dynamic_cast<HYXInfoGUI*>(d);
        if (!info) return;
        auto texts = labels(info);
        EXPECT_TRUE(contains(texts, "HYX1067"));
        EXPECT_TRUE(contains(texts, "HYX 1.42"));
        EXPECT_TRUE(contains(texts, "Code Good!"));
        EXPECT_TRUE(contains(texts, "Serial Number:"));
        info->timeText()->SetLabel("");
        info->updateTime();
        EXPECT_FALSE(info->timeText()->GetLabel().empty());
        inspected = true;
    };
    frame->dt.commands.run(hyx::app::CommandId::ViewDeviceInformation);
    EXPECT_TRUE(inspected);

    // The live screen: the simulator's display, its number keys, and a screenshot.
    inspected = false;
    answers.inspect = [&](wxDialog* d) {
        auto* screen = dynamic_cast<ViewScreenDialog*>(d);
        if (!screen) return;
        EXPECT_TRUE(screen->source().fast());
        EXPECT_EQ(dt.comm()->port().baudRate(), 115200);
        auto lit = [&] {
            wxImage img = screen->picture().ConvertToImage();
            long white = 0;
            for (int y = 0; y < img.GetHeight(); ++y)
                for (int x = 0; x < img.GetWidth(); ++x) white += img.GetRed(x, y) > 128;
            return white;
        };
        EXPECT_GT(lit(), 0);
        auto page1 = screen->picture().ConvertToImage();
        screen->pressKey('2');
        auto page2 = screen->picture().ConvertToImage();
        EXPECT_NE(0,
                  std::memcmp(page1.GetData(), page2.GetData(),
                              static_cast<std::size_t>(page1.GetWidth()) * page1.GetHeight() * 3));
        fs::path png = screenshotDir() / "device-screen-picture.png";
        EXPECT_TRUE(screen->savePicture(png.string()));
        EXPECT_TRUE(fs::exists(png));
        screenshot(screen, screenshotDir() / "device-screen-dialog.png");
        inspected = true;
    };
    frame->dt.commands.run(hyx::app::CommandId::ViewDeviceScreen);
    EXPECT_TRUE(inspected);
    answers.inspect = nullptr;
    EXPECT_EQ(dt.comm()->port().baudRate(), 9600);

    // Stop Test, answered Yes.
    answers.titles.clear();
    frame->dt.commands.OnToolClick("stop");
    guitest::settle();
    ASSERT_FALSE(answers.titles.empty());
    EXPECT_EQ(answers.titles.front(), "Stop Test");
    EXPECT_TRUE(runUntil([&] { return frame->connectionText.rfind("Not Running\n", 0) == 0; }, 15))
        << frame->connectionText;
    EXPECT_FALSE(frame->toolbaritems["stop"]->IsEnabled());

    // The cable is pulled: within the keep-alive's pings the window says so and lets go.
    answers.titles.clear();
    const std::size_t kept = stored();
    ASSERT_GT(kept, 0u);
    sim.stop();
    ASSERT_TRUE(runUntil([&] { return !dt.hasLink(); }, 30));
    guitest::settle();
    EXPECT_TRUE(contains(answers.titles, "Connection Lost"));
    EXPECT_EQ(frame->toolbaritems["connect"]->GetLabel(), "Connect");
    EXPECT_FALSE(frame->toolbaritems["download"]->IsEnabled());
    EXPECT_TRUE(frame->portCH->IsEnabled());
    EXPECT_EQ(stored(), kept);
    EXPECT_TRUE(isDirty(*dt.docs.openFiles().at(key)));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Status:  Ready");

    answers.titles.clear();
    frame->Close();
    guitest::settle();
    answers.Unregister();
}

// The test wizard in the desktop program against the instrument simulator: a three-stage test
// set up and started, the wizard closing at the first report of the running test, the running
// test edited, and the Stage Information dialog. Each page is kept as a screenshot.
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/wizard.h>
#include <wx/wx.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/test_wizard.h"
#include "main_frame.h"
#include "scripted_dialogs.h"
#include "shell.h"
#include "sim_process.h"
#include "stage_editor_panel.h"
#include "test_wizard_window.h"
#include "wx_test_env.h"

namespace fs = std::filesystem;
using namespace hyx;
using namespace hyx::gui;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_wizard_test"));

StageEditorPanel* findPanel(wxWindow* w) {
    if (auto* p = dynamic_cast<StageEditorPanel*>(w)) return p;
    for (wxWindow* c : w->GetChildren())
        if (auto* p = findPanel(c)) return p;
    return nullptr;
}

void press(wxWindow* wizard, int id) {
    wxWindow* button = wizard->FindWindow(id);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsEnabled()) << id;
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

// Lets the toolkit paint for a moment.
void paintFor(int ms) {
    wxEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    timer.StartOnce(ms);
    loop.Run();
}

// Runs `work` once the window has had time to paint.
void later(std::function<void()> work) {
    auto* timer = new wxTimer;
    timer->Bind(wxEVT_TIMER, [timer, work](wxTimerEvent&) {
        work();
        timer->Stop();
        wxTheApp->CallAfter([timer] { delete timer; });
    });
    timer->StartOnce(300);
}

bool sent(const e2e::Sim& sim, const std::string& command) {
    const auto t = sim.transcript();
    return std::find(t.begin(), t.end(), command) != t.end();
}
bool sentPrefix(const e2e::Sim& sim, const std::string& prefix) {
    const auto t = sim.transcript();
    return std::any_of(t.begin(), t.end(),
                       [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

}  // namespace

// The stage editor in a plain window, painted by the main loop, for its screenshot (first:
// windows shown after a modal wizard no longer reach the screen capture under Xvfb).
TEST(DesktopWizard, EditorScreenshot) {
    const fs::path shots = fs::path(HYX_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    hyx::testsupport::ScriptedDialogs dialogs;
    app::StageEditor editor(dialogs);
    editor.addStage();
    ValuePtr dvs = editor.form()->clone();
    dvs->set(stagekey::stagetype, Value::integer(STAGE_DVS));
    dvs->set(stagekey::finaltc, Value::wide("0.99"));  // shows red
    editor.formChanged(dvs);
    editor.addStage();
    editor.name = "Three stages";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Setup Stages");
    auto* panel = new StageEditorPanel(frame, editor);
    frame->SetClientSize(panel->GetBestSize());
    frame->Show();
    paintFor(500);
    EXPECT_TRUE(saveWindowImage(frame, (shots / "stage-editor.png").string()));
    EXPECT_EQ(panel->list->GetCount(), 2u);
    EXPECT_EQ(panel->fields["finaltc"]->GetForegroundColour(), *wxRED);
    frame->Destroy();
    guitest::settle();
}

TEST(DesktopWizard, SetsUpStartsAndEditsARunningTest) {
    e2e::ScratchDir scratch;
    e2e::Sim sim({"--speed", "60"}, scratch);
    ::setenv("HYX_EXTRA_PORTS", sim.path().c_str(), 1);
    const fs::path shots = fs::path(HYX_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);

    auto shell = guitest::startShell();
    HYXDownloaderGUI* frame = shell->frame;
    auto& dt = shell->controller;
    guitest::settle();
    for (unsigned i = 0; i < frame->portCH->GetCount(); ++i)
        if (frame->portCH->GetString(i).utf8_string().rfind(sim.path() + " ", 0) == 0)
            frame->portCH->SetSelection(static_cast<int>(i));
    frame->dt.commands.OnToolClick("connect");
    guitest::settle();
    ASSERT_TRUE(dt.hasLink());

    auto* windows = dynamic_cast<WxWizardWindows*>(frame->wizardWindows());
    ASSERT_NE(windows, nullptr);
    std::vector<std::string> pages;
    int round = 0;
    windows->onPageShown = [&](wxWindow* w, const wxString& title, app::TestWizard* wizard) {
        pages.push_back(title.utf8_string());
        later([&, w, title, wizard] {
            std::string name = title.utf8_string();
            std::replace(name.begin(), name.end(), ' ', '-');
            w->Refresh();
            paintFor(300);
            saveWindowImage(
                w, (shots / ("wizard-" + std::to_string(round) + "-" + name + ".png")).string());
            if (!wizard) {
                dynamic_cast<wxDialog*>(w)->EndModal(wxID_OK);
                return;
            }
            if (title == "Setup Stages") {
                StageEditorPanel* panel = findPanel(w);
                ASSERT_NE(panel, nullptr);
                app::StageEditor& editor = wizard->editor;
                ASSERT_FALSE(editor.stages.empty());
                editor.select(editor.stages.size() - 1);
                editor.addStage();
                if (round == 0) editor.name = "Three stages";
                panel->refreshFromEditor();
                w->Refresh();
                w->Update();
                saveWindowImage(
                    w, (shots / ("stage-editor-" + std::to_string(round) + ".png")).string());
            }
            if (title == "See Device") {
                // The keep-alive's next ping, without waiting its 20 s.
                dt.comm()->doPing();
                return;
            }
            press(w, wxID_FORWARD);
        });
    };

    frame->dt.commands.run(hyx::app::CommandId::TestWizard);
    EXPECT_EQ(pages,
              (std::vector<std::string>{"Warning", "System Check", "Setup Stages", "See Device"}));
    EXPECT_TRUE(sentPrefix(sim, "set -wiztest Three_stages "));
    EXPECT_TRUE(sentPrefix(sim, "set -wizstage 2 "));
    EXPECT_TRUE(sent(sim, "run -wizard"));
    EXPECT_TRUE(dt.comm()->isTestRunning());
    EXPECT_EQ(dt.docs.currentOpen(), "HYX1067-Untitled.hyx");
    dt.updateMenuAndToolbar();
    EXPECT_EQ(frame->toolbaritems["wizard"]->GetLabel(), "Edit");

    // The running test is edited: a fourth stage behind the others.
    pages.clear();
    round = 1;
    frame->dt.commands.run(hyx::app::CommandId::TestWizard);
    EXPECT_EQ(pages, (std::vector<std::string>{"Setup Stages", "See Device"}));
    EXPECT_TRUE(sentPrefix(sim, "set -wizstage 3 "));
    EXPECT_TRUE(sent(sim, "run"));

    // The read-only view of the stages.
    app::StageEditor view(dt.dialogs, true);
    view.fill("Three stages", "Dry Basis", "-1", dt.comm()->getStages(true)->items());
    pages.clear();
    windows->ViewStagesDialog(view);
    EXPECT_EQ(pages, (std::vector<std::string>{"Stage Information"}));
    EXPECT_EQ(view.imc, "");

    frame->dt.commands.OnToolClick("connect");
    guitest::settle();
    frame->Close();
    guitest::settle();
}

// A mouse user goes through the wizard: every page is laid out when it is first shown (the
// buttons below the page, the page's fields inside it), and a click on Next moves on.
TEST(DesktopWizard, MouseUserReachesTheStagesOnLaidOutPages) {
    e2e::ScratchDir scratch;
    e2e::Sim sim({"--speed", "60"}, scratch);
    ::setenv("HYX_EXTRA_PORTS", sim.path().c_str(), 1);
    auto shell = guitest::startShell();
    HYXDownloaderGUI* frame = shell->frame;
    guitest::settle();
    for (unsigned i = 0; i < frame->portCH->GetCount(); ++i)
        if (frame->portCH->GetString(i).utf8_string().rfind(sim.path() + " ", 0) == 0)
            frame->portCH->SetSelection(static_cast<int>(i));
    frame->dt.commands.OnToolClick("connect");
    guitest::settle();
    ASSERT_TRUE(shell->controller.hasLink());

    auto* windows = dynamic_cast<WxWizardWindows*>(frame->wizardWindows());
    ASSERT_NE(windows, nullptr);
    std::vector<std::string> pages;
    windows->onPageShown = [&](wxWindow* w, const wxString& title, app::TestWizard*) {
        pages.push_back(title.utf8_string());
        later([&, w, title] {
            auto* wiz = dynamic_cast<wxWizard*>(w);
            ASSERT_NE(wiz, nullptr);
            wxWindow* page = wiz->GetCurrentPage();
            wxWindow* next = wiz->FindWindow(wxID_FORWARD);
            const wxRect pageRect = page->GetScreenRect();
            // Nothing of the page lies under the buttons or outside the page.
            EXPECT_LE(pageRect.GetBottom(), next->GetScreenRect().GetTop()) << title;
            std::function<void(wxWindow*)> inside = [&](wxWindow* c) {
                for (wxWindow* child : c->GetChildren()) {
                    if (!child->IsShown()) continue;
                    const wxRect r = child->GetScreenRect();
                    EXPECT_TRUE(pageRect.Contains(r))
                        << title << ": " << child->GetClassInfo()->GetClassName() << " at " << r.x
                        << "," << r.y << " " << r.width << "x" << r.height;
                    inside(child);
                }
            };
            inside(page);
            if (title == "Setup Stages") {
                press(w, wxID_CANCEL);
                return;
            }
            wxUIActionSimulator mouse;
            const wxPoint centre = next->GetScreenRect().GetPosition() + next->GetSize() / 2;
            mouse.MouseMove(centre);
            guitest::settle();
            mouse.MouseClick();
            // A click that does not reach the button leaves the page as it is: give up on it
            // rather than wait for a user.
            const std::size_t shown = pages.size();
            auto* watchdog = new wxTimer;
            watchdog->Bind(wxEVT_TIMER, [&pages, w, shown, watchdog, title](wxTimerEvent&) {
                if (pages.size() == shown) {
                    ADD_FAILURE() << "the click on Next did not leave " << title;
                    press(w, wxID_CANCEL);
                }
                wxTheApp->CallAfter([watchdog] { delete watchdog; });
            });
            watchdog->StartOnce(5000);
        });
    };
    frame->dt.commands.run(hyx::app::CommandId::TestWizard);
    EXPECT_EQ(pages, (std::vector<std::string>{"Warning", "System Check", "Setup Stages"}));

    frame->dt.commands.OnToolClick("connect");
    guitest::settle();
    frame->Close();
    guitest::settle();
}

// The program's message box: as wide as its title, centred on its parent and on the display,
// with the buttons, default button, Escape answer and return values of each kind of question.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window_placement.h"
#include "wx_dialogs.h"
#include "wx_test_env.h"

using namespace hyx;

namespace {

// Puts the program's message boxes under a modal hook that runs just before a dialog would be
// shown. The first test goes through a table of questions: the hook inspects the box and returns a
// button id in place of a user, and the service's answer is then compared with the table. The
// second test lets the box appear and queues a callback on it, which measures it, saves its
// picture and sends Escape. The queued callback has to close the box, since the call that opened
// it does not return before that.
guitest::WxEnvironment* env = static_cast<guitest::WxEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_message_box_test")));

// Registered from construction to destruction, so a hook covers exactly the scope it is declared
// in. It must be declared after the locals its function captures by reference.
class OnEveryBox : public wxModalDialogHook {
public:
    explicit OnEveryBox(std::function<int(wxMessageDialog*)> act) : act_(std::move(act)) {
        Register();
    }
    ~OnEveryBox() override { Unregister(); }
    int boxes = 0;

protected:
    int Enter(wxDialog* dialog) override {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        EXPECT_NE(box, nullptr) << dialog->GetTitle();
        // An unexpected kind of dialog has already failed the test; answering it with Cancel keeps
        // it from waiting for a user and keeps a null pointer from act_.
        if (!box) return wxID_CANCEL;
        ++boxes;
        return act_(box);
    }
    void Exit(wxDialog*) override {}

private:
    std::function<int(wxMessageDialog*)> act_;
};

// Looks at direct children only. The ids are sorted so that the comparison does not depend on the
// order in which the buttons were created.
std::vector<wxWindowID> buttonIds(wxWindow* box) {
    std::vector<wxWindowID> out;
    for (wxWindow* w : box->GetChildren())
        if (dynamic_cast<wxButton*>(w)) out.push_back(w->GetId());
    std::sort(out.begin(), out.end());
    return out;
}

wxWindowID defaultId(wxMessageDialog* box) {
    wxWindow* d = box->GetDefaultItem();
    // A box without a default item gives wxID_NONE, which shows up as a failed comparison instead
    // of a null dereference.
    return d ? d->GetId() : wxID_NONE;
}

}  // namespace

TEST(MessageBox, EachQuestionHasItsButtonsDefaultAndAnswer) {
    wxFrame frame(nullptr, wxID_ANY, "Hygrana Suite", wxPoint(40, 60), wxSize(900, 700));
    frame.Show();
    guitest::settle();
    gui::WxDialogs dialogs;
    dialogs.parent = &frame;

    struct Case {
        const char* what;
        std::function<std::string()> ask;  // the service's answer as text
        std::vector<wxWindowID> buttons;
        // The escape id is the button that Escape stands for; it is wxID_NO where the box has no
        // Cancel.
        wxWindowID defaultButton, escape;
        // What the hook returns as the result of the box, which is never displayed in this test.
        int pressed;
        std::string answer;
    };
    auto yesNo = [&](bool defaultNo) {
        // defaultNo is copied because the returned function outlives this call; dialogs lives to
        // the end of the test and can be a reference.
        return [&dialogs, defaultNo] {
            const bool yes =
                defaultNo ? dialogs.askyesnoDefaultNo("Confirm Erase", "Erase?", Icon::Question)
                          : dialogs.askyesno("Save Changes", "Save?", Icon::Question);
            return std::string(yes ? "yes" : "no");
        };
    };
    auto yesNoCancel = [&] {
        const auto a = dialogs.askyesnocancel("Save Changes", "Save the test?");
        // An empty optional means Cancel, so it is tested before the value is read.
        return std::string(!a ? "cancel" : *a ? "yes" : "no");
    };
    auto info = [&] {
        dialogs.showinfo("Erase Complete", "Done.");
        return std::string("shown");
    };
    // Pressed and default buttons differ on purpose in some rows: "irreversible" has No as default
    // but presses Yes and expects "yes", so an answer taken from the default would fail.
    const Case cases[] = {
        {"notice", info, {wxID_OK}, wxID_OK, wxID_OK, wxID_OK, "shown"},
        {"question", yesNo(false), {wxID_YES, wxID_NO}, wxID_YES, wxID_NO, wxID_YES, "yes"},
        {"irreversible", yesNo(true), {wxID_YES, wxID_NO}, wxID_NO, wxID_NO, wxID_YES, "yes"},
        {"irreversible, Escape", yesNo(true), {wxID_YES, wxID_NO}, wxID_NO, wxID_NO, wxID_NO, "no"},
        {"three ways",
         yesNoCancel,
         {wxID_YES, wxID_NO, wxID_CANCEL},
         wxID_YES,
         wxID_CANCEL,
         wxID_CANCEL,
         "cancel"},
        {"three ways, No",
         yesNoCancel,
         {wxID_YES, wxID_NO, wxID_CANCEL},
         wxID_YES,
         wxID_CANCEL,
         wxID_NO,
         "no"},
    };
    for (const Case& c : cases) {
        OnEveryBox hook([&](wxMessageDialog* box) {
            std::vector<wxWindowID> expected = c.buttons;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(buttonIds(box), expected) << c.what;
            EXPECT_EQ(defaultId(box), c.defaultButton) << c.what;
            EXPECT_EQ(box->GetEscapeId(), c.escape) << c.what;
            EXPECT_EQ(box->GetParent(), &frame) << c.what;
            EXPECT_GE(box->GetSize().x, gui::titleBarWidth(box)) << c.what;
            return c.pressed;
        });
        EXPECT_EQ(c.ask(), c.answer) << c.what;
        // Without this count, a question that opened no box would skip the hook's checks
        // unnoticed.
        EXPECT_EQ(hook.boxes, 1) << c.what;
    }
}

TEST(MessageBox, ShownBoxFitsItsTitleAndSitsOverItsParentOnScreen) {
    const wxRect area = wxDisplay(0u).GetClientArea();
    std::filesystem::create_directories(HYX_BINARY_DIR "/screenshots");
    // A parent near the display's edge: the box stays wholly on the display.
    const struct {
        // The second parent, 600 by 400, has its centre at GetRight() - 300 + 300 and GetBottom()
        // - 150 + 200, on the right edge and 50 pixels below the bottom. Centring alone would push
        // the box off the display.
        wxPoint parentAt;
        const char* title;
        const char* message;
        const char* picture;
    } cases[] = {
        {{100, 100}, "Erase Complete", "Done.", "message-box-erase-complete"},
        {{area.GetRight() - 300, area.GetBottom() - 150},
         "Standard Check Report Written",
         "OK.",
         "message-box-at-the-edge"},
    };
    for (const auto& c : cases) {
        wxFrame frame(nullptr, wxID_ANY, "Hygrana Suite", c.parentAt, wxSize(600, 400));
        frame.Show();
        guitest::settle();
        bool seen = false;
        // The hook runs before the box is visible, so the checks are queued with CallAfter and run
        // from the modal loop.
        OnEveryBox hook([&](wxMessageDialog* box) {
            // Look at the box once it is on the screen, then leave it with Escape.
            box->CallAfter([&, box] {
                guitest::paintFor(200);
                seen = true;
                EXPECT_TRUE(box->IsShown());
                const wxRect r = box->GetScreenRect();
                EXPECT_GE(r.width, gui::titleBarWidth(box));
                EXPECT_TRUE(area.Contains(r)) << c.title;
                // Centring is checked only where the box need not be shifted: a parent at (100,
                // 100) has its centre at (400, 300).
                if (c.parentAt.x < area.width / 2) {
                    const wxPoint centre =
                        frame.GetScreenRect().GetPosition() + frame.GetSize() / 2;
                    const wxPoint boxCentre = r.GetPosition() + r.GetSize() / 2;
                    EXPECT_NEAR(boxCentre.x, centre.x, 2) << c.title;
                    EXPECT_NEAR(boxCentre.y, centre.y, 30) << c.title;  // title bar
                }
                EXPECT_TRUE(guitest::saveWindowPicture(
                    box, std::string(HYX_BINARY_DIR "/screenshots/") + c.picture + ".png"));
                // With OK as the only button, Escape counts as OK, hence the wxID_OK expected from
                // messageBox.
                wxKeyEvent escape(wxEVT_CHAR_HOOK);
                escape.m_keyCode = WXK_ESCAPE;
                escape.SetEventObject(box);
                box->ProcessWindowEvent(escape);
                if (box->IsModal()) {
                    ADD_FAILURE() << "Escape did not close " << c.title;
                    // Ends the modal loop so that an ignored Escape fails the test instead of
                    // hanging it.
                    box->EndModal(wxID_ABORT);
                }
            });
            return wxID_NONE;  // show it for real
        });
        EXPECT_EQ(gui::messageBox(&frame, c.title, c.message, wxOK | wxICON_INFORMATION), wxID_OK);
        EXPECT_TRUE(seen);
    }
}

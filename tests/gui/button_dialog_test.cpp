// The OK/Cancel form base and the text prompt: what the form starts from, the answer on OK,
// nothing (and no GetValue) on Cancel, the length limit.
#include "button_dialog.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/wx.h>

#include <functional>
#include <stdexcept>

#include "wx_test_env.h"

using namespace hyx::gui;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new hyx::guitest::WxEnvironment("gui_button_dialog_test"));

// Answers every modal dialog with the given function.
class AnswerWith : public wxModalDialogHook {
public:
    explicit AnswerWith(std::function<int(wxDialog*)> answer) : answer_(std::move(answer)) {
        Register();
    }
    ~AnswerWith() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override { return answer_(dialog); }
    void Exit(wxDialog*) override {}

private:
    std::function<int(wxDialog*)> answer_;
};

class FailingForm : public ButtonDialog<int> {
public:
    FailingForm() : ButtonDialog(nullptr, std::nullopt) {}
    bool asked = false;

protected:
    void OnInit() override {
        auto* top = new wxBoxSizer(wxVERTICAL);
        addStandardButtons(top);
        SetSizerAndFit(top);
    }
    int createDefaults() override { return 7; }
    int GetValue() override {
        asked = true;
        throw std::runtime_error("GetValue must not run after Cancel");
    }
};

}  // namespace

TEST(PromptString, LimitsTheLengthAndAnswersTheText) {
    struct Case {
        bool multiline;
        wxString typed;  // typed after the first 30 characters
        int button;
        std::optional<wxString> expected;
    };
    const wxString thirty(wxT('x'), 30);
    const Case cases[] = {
        {false, "y", wxID_OK, thirty},
        {true, "y", wxID_OK, thirty},
        {false, "", wxID_OK, thirty},
        {false, "", wxID_CANCEL, std::nullopt},
    };
    for (const Case& c : cases) {
        wxString startedWith, title, prompt;
        bool okDefault = false;
        AnswerWith hook([&](wxDialog* d) -> int {
            auto* dlg = dynamic_cast<PromptStringDialog*>(d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg) return wxID_CANCEL;
            title = dlg->GetTitle();
            startedWith = dlg->field()->GetValue();
            okDefault = dlg->okbtn && dlg->okbtn->IsThisEnabled() &&
                        dynamic_cast<wxTopLevelWindow*>(d)->GetDefaultItem() == dlg->okbtn;
            dlg->field()->Clear();
            dlg->field()->AppendText(thirty);
            dlg->field()->AppendText(c.typed);
            return c.button;
        });
        auto answer =
            PromptString("Test Name", "Name:", "Untitled", 30, nullptr, wxDefaultSize, c.multiline);
        EXPECT_EQ(title, "Test Name");
        EXPECT_EQ(startedWith, "Untitled");
        EXPECT_TRUE(okDefault);
        EXPECT_EQ(answer, c.expected) << c.typed << " multiline " << c.multiline;
    }
}

TEST(ButtonDialog, CancelNeverAsksForTheValue) {
    AnswerWith hook([](wxDialog* d) -> int {
        EXPECT_EQ(d->GetTitle(), ButtonDialogBase::kDefaultTitle);
        return wxID_CANCEL;
    });
    FailingForm form;
    EXPECT_EQ(form.run(), std::nullopt);
    EXPECT_FALSE(form.asked);
    EXPECT_EQ(form.defaults, 7);
    EXPECT_EQ(form.rval, std::nullopt);
}

// The Help menu's online services in the desktop program: the addresses come from the
// preferences file, the update check answers from a local HTTP server in a box with the
// download-page button once its worker is done, and the feedback form hands the message to
// the mail program (a script standing in for xdg-email). Pictures go to build/screenshots/.
#include "online_dialogs.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/wx.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/app_info.h"
#include "main_frame.h"
#include "model/object_stream.h"
#include "support/data_dirs.h"
#include "support/settings.h"
#include "update_server.h"
#include "wx_test_env.h"

using namespace hyx;
using namespace hyx::gui;
namespace fs = std::filesystem;

namespace {

auto* const env = static_cast<guitest::WxEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_online_dialogs_test")));

struct Shown {
    std::string title, message, yes, no;
};

// Answers every modal dialog with answer(dialog), remembering the message boxes.
class Answer : public wxModalDialogHook {
public:
    explicit Answer(std::function<int(wxDialog*)> answer) : answer_(std::move(answer)) {
        Register();
    }
    ~Answer() override { Unregister(); }
    std::vector<Shown> boxes;

protected:
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            boxes.push_back({str(box->GetTitle()), str(box->GetMessage()), str(box->GetYesLabel()),
                             str(box->GetNoLabel())});
        }
        return answer_(dialog);
    }
    void Exit(wxDialog*) override {}

private:
    std::function<int(wxDialog*)> answer_;
};

// Lets the event loop run until `done` (the worker's answer is posted to it).
bool pumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < end) {
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

fs::path screenshots() {
    const fs::path p = fs::path(HYX_BINARY_DIR) / "screenshots";
    fs::create_directories(p);
    return p;
}

}  // namespace

TEST(OnlineDialogs, UpdateCheckAndFeedbackFromThePreferences) {
    testsupport::UpdateServer server;
    server.put("version.json", R"({"version": "9.1.0", "url": "https://example.org/hygrana",
                                   "notes": "Faster grids."})");
    // The preferences file names both addresses (its keys are lower-cased when read).
    ValuePtr prefs = Value::map();
    ValuePtr group = Value::map();
    group->set("update_url", Value::text(server.url("version.json")));
    group->set("support_address", Value::text("support@example.org"));
    prefs->set("Application", group);
    writeObjectStreamFile(getPrefsFile(APP_TITLE), prefs, LineEnd::LF);
    // The mail program: a script that keeps its arguments.
    testsupport::TempDir bin("hyx-mailer");
    const fs::path args = bin.path() / "args.txt";
    std::ofstream(bin.path() / "xdg-email")
        << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args.string()
        << "'\n";
    fs::permissions(bin.path() / "xdg-email", fs::perms::owner_all);
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (bin.path().string() + ":" + path).c_str(), 1);

    auto shell = guitest::startShell();
    app::HYXDownloader& dt = shell->controller;
    EXPECT_EQ(dt.online.updateUrl, server.url("version.json"));
    EXPECT_EQ(dt.online.supportAddress, "support@example.org");

    {
        Answer answer([](wxDialog*) { return wxID_NO; });
        dt.commands.run(app::CommandId::SoftwareUpdates);
        EXPECT_TRUE(answer.boxes.empty());  // the window stays usable while the check runs
        ASSERT_TRUE(pumpUntil([&] { return !answer.boxes.empty(); }));
        const Shown& box = answer.boxes[0];
        EXPECT_EQ(box.title, "Software Updates");
        EXPECT_EQ(box.message, "Version 9.1.0 is available\nYou have version " + app::versionStr() +
                                   ".\n\nFaster grids.");
        EXPECT_EQ(box.yes, "Open Download Page");
        EXPECT_EQ(box.no, "Close");
    }

    {
        bool formSeen = false;
        Answer answer([&](wxDialog* d) {
            auto* form = dynamic_cast<FeedbackDialog*>(d);
            if (!form) return wxID_OK;
            formSeen = true;
            form->subject->ChangeValue("Export");
            form->message->ChangeValue("The export to .xlsx works well.");
            EXPECT_TRUE(form->attach->GetValue());
            EXPECT_EQ(form->okbtn->GetLabel(), "Send");
            form->Show();
            EXPECT_TRUE(guitest::saveWindowPicture(
                form, (screenshots() / "online-feedback-form.png").string()));
            form->Hide();
            return wxID_OK;
        });
        dt.commands.run(app::CommandId::Feedback);
        EXPECT_TRUE(formSeen);
        ASSERT_TRUE(pumpUntil([&] { return !answer.boxes.empty(); }));
        EXPECT_EQ(answer.boxes[0].title, "Feedback");
        const std::string sent = testsupport::readWholeFile(args);
        EXPECT_EQ(sent.rfind("--utf8\n--subject\nExport\n--body\nThe export to .xlsx works well.\n"
                             "--attach\n",
                             0),
                  0u)
            << sent;
        EXPECT_NE(sent.find("system-details.txt\nsupport@example.org\n"), std::string::npos);
    }
    ::setenv("PATH", path.c_str(), 1);
    shell->frame->Close(true);
    guitest::settle();
}

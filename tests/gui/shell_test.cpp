// The desktop program's start and window details: preferences read at start, the splash's
// status line, the two-line caption, and links in the help viewer.
#include "shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/dialog.h>
#include <wx/html/htmlwin.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/wx.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "art.h"
#include "help_links.h"
#include "main_frame.h"
#include "support/bus_topics.h"
#include "support/settings.h"
#include "wx_test_env.h"

namespace fs = std::filesystem;
using namespace hyx;
using namespace hyx::gui;

namespace {

::testing::Environment* const env =
    ::testing::AddGlobalTestEnvironment(new guitest::WxEnvironment("gui_shell_test"));

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST(DesktopShell, CorruptPreferencesAreReportedAndTheCaptionHasTwoLines) {
    { std::ofstream(getPrefsFile("Hygrana Suite"), std::ios::binary) << "T\x01garbage"; }
    guitest::RecordDialogs boxes;
    boxes.Register();
    ShellOptions options;
    options.splash = false;
    guitest::KeepStandardStreams streams;
    {
        Shell shell(options);
        streams.restore();
        guitest::settle();
        EXPECT_EQ(boxes.titles, std::vector<std::string>{"Corrupted Preferences"});
        ASSERT_TRUE(shell.prefs);
        EXPECT_TRUE(shell.prefs->get("Application"));

        HYXDownloaderGUI* frame = shell.frame;
        frame->setConnectionText("Not Running\nHYX 2.1 - 1234");
        EXPECT_EQ(frame->selectionTxt->GetLabel(), "Not Running");
        EXPECT_EQ(frame->selectionFirmwareTxt->GetLabel(), "HYX 2.1 - 1234");
        const int normal = frame->selectionTxt->GetFont().GetPointSize();
        EXPECT_LT(frame->selectionFirmwareTxt->GetFont().GetPointSize(), normal);
        frame->setConnectionText("Firmware: 2.1");
        EXPECT_EQ(frame->selectionTxt->GetLabel(), " 2.1");
        EXPECT_EQ(frame->selectionFirmwareTxt->GetLabel(), "");
        EXPECT_LT(frame->selectionTxt->GetFont().GetPointSize(), normal);
        frame->setConnectionText("");
        EXPECT_EQ(frame->selectionTxt->GetFont().GetPointSize(), normal);

        // The window answers the bus message while it exists (nothing to see without a
        // window manager, but it must not fail).
        messageBus().publish(topics::bringToFront);
        frame->Close();
        guitest::settle();
    }
    // Gone with its window: the message reaches nobody.
    messageBus().publish(topics::bringToFront);
    boxes.Unregister();
}

TEST(DesktopShell, SplashShowsItsStatusLine) {
    const wxBitmap plain = splashBitmap();
    const wxImage shown = withSplashStatus(plain, "Loading Libraries...").ConvertToImage();
    const wxImage before = plain.ConvertToImage();
    // The status box is white where the picture was not; dark text is written into it.
    EXPECT_FALSE(before.GetRed(190, 398) == 255 && before.GetBlue(190, 398) == 255);
    EXPECT_EQ(shown.GetRed(190, 398), 255);
    EXPECT_EQ(shown.GetGreen(190, 398), 255);
    bool dark = false;
    for (int x = 10; x < 150 && !dark; ++x)
        for (int y = 385; y < 398 && !dark; ++y) dark = shown.GetRed(x, y) < 100;
    EXPECT_TRUE(dark);
}

TEST(DesktopShell, HelpLinksGoToTheBrowserOrMailProgramAndPagesStayInTheViewer) {
    const fs::path dir = fs::temp_directory_path() / ("hyx-help-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A stand-in for the desktop's opener: writes how many arguments it got, and each.
    const fs::path out = dir / "opened.txt";
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" << out.string() << "'\n";
    }
    ::chmod((dir / "xdg-open").c_str(), 0755);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    std::ofstream(dir / "a.html") << "<html><body><a href=\"b.html\">b</a></body></html>";
    std::ofstream(dir / "b.html") << "<html><body>page b</body></html>";

    auto* frame = new wxFrame(nullptr, wxID_ANY, "help");
    auto* html = new wxHtmlWindow(frame);
    frame->Bind(wxEVT_HTML_LINK_CLICKED, &onHelpLinkClicked);
    ASSERT_TRUE(html->LoadPage(wxString::FromUTF8((dir / "a.html").string())));

    const std::string web = "https://example.org/a?b=1&c=$(touch${IFS}pwned);x";
    const std::string mail = "mailto:support@example.org?subject=Help";
    // The opener is not waited for: wait here until it has written (at most 5 s).
    auto clickAndWait = [&](const std::string& url, const std::string& expected) {
        html->OnLinkClicked(wxHtmlLinkInfo(wxString::FromUTF8(url)));
        for (int i = 0; i < 100 && readFile(out).size() < expected.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(readFile(out), expected);
    };
    // Each link is the opener's only argument, untouched by any shell.
    clickAndWait(web, "1\n" + web + "\n");
    clickAndWait(mail, "1\n" + web + "\n1\n" + mail + "\n");
    const std::string got = readFile(out);
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_TRUE(html->GetOpenedPage().EndsWith("a.html"));

    // Other links are pages of the viewer.
    html->OnLinkClicked(wxHtmlLinkInfo("b.html"));
    EXPECT_TRUE(html->GetOpenedPage().EndsWith("b.html"));
    EXPECT_EQ(readFile(out), got);

    frame->Destroy();
    guitest::settle();
    ::setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(dir);
}

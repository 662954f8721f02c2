#include "shell.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/splash.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>

#include "app/app_info.h"
#include "app/catalog_service.h"
#include "app/preferences.h"
#include "app/run_log.h"
#include "art.h"
#include "chart_panel.h"
#include "grid_pane.h"
#include "main_frame.h"
#include "support/data_dirs.h"
#include "support/log.h"
#include "support/resources.h"
#include "support/settings.h"

namespace hyx::gui {

namespace {

// The loopback port probed at start-up; a bind that fails only means another copy is running.
constexpr int kInstancePort = 33224;

int probeSingleInstance() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(kInstancePort);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// In screenshot runs nobody is there to answer: every modal box is answered with OK and logged.
class AnswerEveryDialog : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        logPrint("Screenshot run: answered \"" + str(dialog->GetTitle()) + "\" with OK");
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace

ShellOptions parseArguments(int argc, char** argv) {
    ShellOptions o;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (optionsEnded)
            o.files.push_back(a);
        else if (a == "--")
            optionsEnded = true;
        else if (a == "--screenshot" && i + 1 < argc)
            o.screenshot = argv[++i];
        else if (a == "--no-splash")
            o.splash = false;
        else if (a == "--bench-open")
            o.benchOpen = true;
        else if (a == "--bench-fit")
            o.benchOpen = o.benchFit = true;
        else
            o.files.push_back(a);
    }
    if (!o.screenshot.empty() || o.benchOpen) o.splash = false;
    return o;
}

Shell::Shell(const ShellOptions& options) {
    instanceSocket_ = probeSingleInstance();
    wxInitAllImageHandlers();
    wxSplashScreen* splash = nullptr;
    if (options.splash) {
        splash = new wxSplashScreen(splashBitmap(), wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_NO_TIMEOUT,
                                    0, nullptr, wxID_ANY);
        setSplashStatus(splash, "Loading Libraries...");
    }
    if (options.benchOpen) benchOut_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    std::filesystem::path log = startLogging(APP_NAME);
    if (const auto book = findInResourceFolders(app::kHelpFile); !book.empty())
        logPrint("Help book: " + book.string());
    else
        logPrint(std::string("The help book ") + app::kHelpFile + " is missing");
    if (!options.screenshot.empty() || options.benchOpen) {
        static AnswerEveryDialog answerAll;
        answerAll.Register();
    }

    installWxHooks();
    controller.session().setJobRunner(makeWxJobRunner());
    controller.callAfter = [](std::function<void()> work) {
        if (wxTheApp) wxTheApp->CallAfter(std::move(work));
    };

    controller.settings = loadSettings(APP_NAME);
    controller.restoreViewSettings();
    controller.saveSettings = [](const nlohmann::json& s) { hyx::saveSettings(APP_NAME, s); };
    controller.docs.setBackupFile(privateTempDir() / "backup.hyx");
    startCatalog();

    // The window's preferences; a file that cannot be read is reported and the defaults used.
    prefs = loadPrefs(app::kTitle, defaultPrefs(),
                      [this](const std::string& title, const std::string& text) {
                          dialogs.showerror(title, text);
                      });

    app::WindowPlace place = controller.placeFromSettings();
    frame = new HYXDownloaderGUI(controller, place);
    dialogs.parent = frame;
    if (place.posx == -1 && place.posy == -1) frame->Centre();
    frame->Show();
    // The window manager maps the window a moment after it is shown; a box raised while the
    // files open (a file that cannot be read) would otherwise come up before the window has
    // its place, and both end up in the screen's corner. The first paint of its content says
    // it is up; bounded, and without a window manager it is up at once. Without files to open
    // nothing can raise such a box, and the start does not wait.
    if (!options.files.empty()) {
        bool painted = false;
        auto seen = [&painted](wxPaintEvent& e) {
            painted = true;
            e.Skip();
        };
        frame->plotPane->Bind(wxEVT_PAINT, seen);
        for (int i = 0; i < 50 && !painted; ++i) {
            wxYield();
            if (!painted) wxMilliSleep(10);
        }
        frame->plotPane->Unbind(wxEVT_PAINT, seen);
    }
    if (splash) splash->Destroy();
    frame->setTitle(app::titleWithVersion());
    usbWatch_ = std::make_unique<UsbWatch>();
    controller.updateMenuAndToolbar();
    controller.statusReady();
    startOnlineServices(options.screenshot.empty() && !options.benchOpen);
    if (options.benchOpen)
        startOpenBenchmark(options.files, options.benchFit);
    else
        controller.OnPostSplash(options.files);

    if (!options.screenshot.empty()) {
        std::string path = options.screenshot;
        // The frame is mapped and painted by the time the timer fires.
        screenshotTimer_ = std::make_unique<wxTimer>();
        screenshotTimer_->Bind(wxEVT_TIMER, [this, path](wxTimerEvent&) {
            takeScreenshot(path);
            frame->Close();
        });
        screenshotTimer_->StartOnce(700);
    }
}

void setSplashStatus(wxSplashScreen* splash, const wxString& text) {
    wxSplashScreenWindow* window = splash->GetSplashWindow();
    window->SetBitmap(withSplashStatus(window->GetBitmap(), text));
    window->Refresh();
    window->Update();
    wxYield();
}

wxWindow* Shell::topWindow() const {
    return frame;
}

Shell::~Shell() {
    usbWatch_.reset();
    controller.catalog.reset();
    if (instanceSocket_ >= 0) ::close(instanceSocket_);
    if (benchOut_ >= 0) ::close(benchOut_);
}

// The lab catalog files in the background; a catalog that cannot be reached is said once in
// the status bar. Backups, the settings and the preferences are not audited.
void Shell::startCatalog() {
    auto note = [this](const std::string& text) {
        if (!wxTheApp) return;
        wxTheApp->CallAfter([this, text] { controller.window().setStatusNote(text); });
    };
    controller.catalog = std::make_shared<app::CatalogService>(
        app::desktopCatalogLocation(controller.settings), note);
    controller.catalog->listenToWrites(
        {privateTempDir(), getSettingsFile(APP_NAME), getPrefsDir(app::kTitle)});
    // Work a catalog that could not be reached left at the last quit is done now.
    controller.catalog->keepPendingIn(getDataDir(APP_NAME) / "catalog-pending.json");
}

// No address is built in: the update check and the feedback form use what the preferences
// file names. With check_updates set (and an address) a quiet check runs shortly after start
// (once the window has found its place, so a box opens over it), which speaks up only about a
// newer version.
void Shell::startOnlineServices(bool checkAtStart) {
    onlineForms_.parent = frame;
    controller.online.forms = &onlineForms_;
    controller.online.runner = makeWxJobRunner();
    // A check waiting on a server that does not answer must not hold up quitting: its job
    // owns everything it uses, and its answer is dropped with the window.
    controller.online.runner->setDetachOnDestroy(true);
    controller.online.updateUrl = applicationPref(prefs, "update_url");
    controller.online.supportAddress = applicationPref(prefs, "support_address");
    if (checkAtStart && applicationFlag(prefs, "check_updates", false) &&
        !controller.online.updateUrl.empty()) {
        updateCheckTimer_ = std::make_unique<wxTimer>();
        updateCheckTimer_->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            controller.online.checkSoftware(controller, true);
        });
        updateCheckTimer_->StartOnce(1500);
    }
}

// Prints the seconds from opening the files to a painted grid; with `fit`, instead the seconds
// of Select All and Calculate Models on that grid (the report box is not shown).
void Shell::startOpenBenchmark(const std::vector<std::string>& files, bool fit) {
    using Clock = std::chrono::steady_clock;
    if (!controller.gridShown) controller.toggleTable();
    wxWindow* cells = frame->largeGridPane->grid->GetGridWindow();
    auto painted = std::make_shared<bool>(false);
    const Clock::time_point start = Clock::now();
    // Handlers bound here run before the grid's own painting; the time is taken once the
    // paint event has been handled completely.
    cells->Bind(wxEVT_PAINT, [this, cells, painted, start, fit](wxPaintEvent& e) {
        e.Skip();
        if (*painted || frame->largeGridPane->data.GetNumberRows() == 0) return;
        *painted = true;
        cells->CallAfter([this, start, fit] {
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (fit) {
                const Clock::time_point fitStart = Clock::now();
                frame->largeGridPane->SelectAllCells();
                std::string report;
                try {
                    report = frame->selectedModelsReport().value_or("no time selection");
                } catch (const std::exception& e) {
                    report = e.what();
                }
                seconds = std::chrono::duration<double>(Clock::now() - fitStart).count();
                logPrint("Select All + Calculate Models in " + std::to_string(seconds) +
                         " s: " + report);
            } else {
                logPrint("Opened and painted in " + std::to_string(seconds) + " s");
            }
            ::dprintf(benchOut_, "%.4f\n", seconds);
            frame->Close();
        });
    });
    controller.OnPostSplash(files);
    auto fail = [this](const char* why) {
        logPrint(std::string("Open benchmark: ") + why);
        ::dprintf(benchOut_, "Open benchmark: %s\n", why);
        frame->Close();
    };
    if (frame->largeGridPane->data.GetNumberRows() == 0) {
        fail("no records were shown (is the file missing or empty?)");
        return;
    }
    // The timer is only a guard against a grid that never gets painted.
    benchTimeout_ = std::make_unique<wxTimer>();
    benchTimeout_->Bind(wxEVT_TIMER, [painted, fail](wxTimerEvent&) {
        if (!*painted) fail("the grid was not painted within 120 s");
    });
    benchTimeout_->StartOnce(120000);
}

void Shell::takeScreenshot(const std::string& path) {
    frame->Update();
    if (saveWindowImage(frame, path)) {
        logPrint("Screenshot saved to " + path);
        std::printf("Screenshot of the main window: %s\n", path.c_str());
    } else {
        std::fprintf(stderr, "Could not capture the main window\n");
    }
    std::fflush(stdout);
}

bool saveWindowImage(wxWindow* window, const std::string& path) {
    wxRect r = window->GetScreenRect();
    if (r.width <= 0 || r.height <= 0) return false;
    wxBitmap bmp(r.width, r.height, 24);
    wxMemoryDC mem(bmp);
    wxScreenDC screen;
    mem.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    mem.SelectObject(wxNullBitmap);
    return bmp.SaveFile(wxs(path), wxBITMAP_TYPE_PNG);
}

}  // namespace hyx::gui

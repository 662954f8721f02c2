// The online services of the Help menu: Send Feedback, Check for Software Updates and
// Check for Firmware Updates (see online_services.h).
#include "app/app_info.h"
#include "app/command_registry.h"
#include "app/features.h"
#include "app/hyx_downloader.h"
#include "app/online_services.h"
#include "support/data_dirs.h"
#include "support/external_open.h"
#include "support/log.h"

namespace hyx::app {

namespace {

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    // For "  ab " the first kept character is at 2 and the last at 3, so the length is 3 - 2 + 1 =
    // 2.
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

}  // namespace

// Runs work as a background job and passes its result to done once the job has ended. The job
// refers to dt, so dt must outlive it.
template <class Result>
void OnlineServices::run(HYXDownloader& dt, const std::string& note, std::function<Result()> work,
                         std::function<void(const Result&)> done) {
    // With no runner, work and done both finish before this returns, and an exception from work
    // goes to the caller.
    if (!runner) {
        done(work());
        return;
    }
    // One job at a time: a second request is refused with a notice, and neither of its functions
    // is called.
    if (runner->busy()) {
        dt.dialogs.showinfo(kStillRunningTitle, kStillRunningText);
        return;
    }
    dt.window().setStatusNote(note);
    // Shared by the two lambdas because both outlive this call; it stays empty until work has
    // returned.
    auto result = std::make_shared<std::optional<Result>>();
    runner->start(std::make_unique<FunctionJob>([work, result](Progress&) { *result = work(); },
                                                [&dt, done, result](const JobOutcome& outcome) {
                                                    // The note is cleared first, so it disappears after
                                                    // a failure as well as after a success.
                                                    dt.window().setStatusNote("");
                                                    if (outcome.failure) {
                                                        try {
                                                            // Rethrowing is the way to get at the message inside
                                                            // a stored exception.
                                                            std::rethrow_exception(outcome.failure);
                                                        } catch (const std::exception& e) {
                                                            dt.dialogs.showerror(
                                                                kUpdateCheckFailedTitle, e.what());
                                                        }
                                                        return;
                                                    }
                                                    if (*result) done(**result);
                                                }));
}

// Failed, Latest and NotConfigured end in one message box; only Available goes on to offer the
// download page.
void OnlineServices::show(HYXDownloader& dt, const UpdateAnswer& answer) {
    switch (answer.kind) {
        case UpdateAnswer::Kind::Failed:
            dt.dialogs.showerror(answer.title, answer.text);
            return;
        case UpdateAnswer::Kind::Latest:
        case UpdateAnswer::Kind::NotConfigured:
            dt.dialogs.showinfo(answer.title, answer.text);
            return;
        case UpdateAnswer::Kind::Available:
            break;
    }
    // Only an address classified as a web link counts as a page; any other is neither offered nor
    // opened.
    const bool hasPage = classifyLink(answer.url) == LinkKind::Web;
    bool wanted = false;
    if (forms) {
        wanted = forms->offerDownload(answer.title, answer.text, hasPage);
    } else if (hasPage) {
        wanted = dt.dialogs.askyesno(
            answer.title, answer.text + "\n\nOpen the download page (" + answer.url + ")?");
    } else {
        dt.dialogs.showinfo(answer.title, answer.text);
    }
    // The form may answer yes even when there is no page, so both conditions are tested.
    if (!wanted || !hasPage) return;
    // openPage, when set, takes the place of the system's own opener.
    const bool opened = openPage ? openPage(answer.url) : openExternalLink(answer.url);
    if (!opened) {
        dt.dialogs.showerror("Cannot Open Page",
                             "The download page could not be opened in a browser:\n" + answer.url);
    }
}

// With quiet set, the user sees a box only if an update is available.
void OnlineServices::checkSoftware(HYXDownloader& dt, bool quiet) {
    // Without an address the answer is worked out at once, with no job or status note; a quiet
    // check skips even that.
    if (updateUrl.empty()) {
        if (!quiet) show(dt, checkSoftwareUpdates(*makeClient(), "", versionStr()));
        return;
    }
    // The job gets copies, so it does not read this object's members while it runs.
    auto makeClientFn = makeClient;
    const std::string url = updateUrl;
    run<UpdateAnswer>(
        dt, "Checking for software updates...",
        [makeClientFn, url] { return checkSoftwareUpdates(*makeClientFn(), url, versionStr()); },
        [this, &dt, quiet](const UpdateAnswer& answer) {
            // Failures and "latest" answers of a quiet check go to the run log only.
            if (quiet && answer.kind != UpdateAnswer::Kind::Available) {
                logPrint("Update check at start: " + answer.text);
                return;
            }
            show(dt, answer);
        });
}

void OnlineServices::checkFirmware(HYXDownloader& dt) {
    SerialCommHYX* comm = dt.comm();
    if (!comm) {
        dt.dialogs.showinfo(kFirmwareUpdatesTitle, "No instrument is connected.");
        return;
    }
    // Model and firmware are read before the job starts, so the job works on plain strings and
    // never touches the connection.
    std::string model = comm->getModel();
    if (model.empty()) model = "HYX";
    const std::string firmware = comm->firmwareString();
    if (updateUrl.empty()) {
        show(dt, checkFirmwareUpdates(*makeClient(), "", model, firmware));
        return;
    }
    auto makeClientFn = makeClient;
    const std::string url = updateUrl;
    run<UpdateAnswer>(
        dt, "Checking for firmware updates...",
        [makeClientFn, url, model, firmware] {
            return checkFirmwareUpdates(*makeClientFn(), url, model, firmware);
        },
        [this, &dt](const UpdateAnswer& answer) { show(dt, answer); });
}

// Asks for a message until it is not blank or the user cancels, then hands it to the mail program
// as a job. draft_ carries the text from one attempt to the next.
void OnlineServices::sendFeedback(HYXDownloader& dt) {
    // Checked before the form opens, so that nobody writes a message which run() would then
    // refuse.
    if (busy()) {
        dt.dialogs.showinfo(kStillRunningTitle, kStillRunningText);
        return;
    }
    std::optional<FeedbackDraft> draft;
    while (true) {
        if (forms) {
            draft = forms->feedbackForm(draft_, supportAddress);
        } else if (auto text = dt.dialogs.promptString("Send Feedback to Quorvane",
                                                       "Message:", draft_.message)) {
            // The prompt asks for the message only; the other fields keep their values from
            // draft_.
            draft = draft_;
            draft->message = *text;
        } else {
            draft.reset();
        }
        if (!draft) return;
        // Stored before the blank check, so a repeated form starts from what was just entered.
        draft_ = *draft;
        if (!trimmed(draft->message).empty()) break;
        dt.dialogs.showinfo("Feedback", "Please write a message before sending it.");
    }
    // The default subject goes into the outgoing copy only; draft_ keeps the blank one for a form
    // that opens again.
    if (trimmed(draft->subject).empty()) draft->subject = "Feedback on " + titleWithVersion();

    std::string instrument;
    // With no instrument connected the text stays empty, and the message can still be sent.
    if (SerialCommHYX* comm = dt.comm())
        instrument = comm->getModel() + " (firmware " + comm->firmwareString() + ")";
    FeedbackSettings settings;
    settings.supportAddress = supportAddress;
    settings.mailProgram = mailProgram;
    settings.bundleParent = getDataDir(APP_NAME) / "Feedback";
    settings.runLog = currentLogFile();
    const FeedbackDraft message = *draft;
    run<FeedbackOutcome>(
        dt, "Handing the message to the mail program...",
        [message, settings, instrument] {
            flushLog();  // the copy of the run log holds everything printed so far
            return app::sendFeedback(message, settings, systemDetails(instrument));
        },
        [this, &dt](const FeedbackOutcome& outcome) {
            if (outcome.kind == FeedbackOutcome::Kind::Failed) {
                // Nothing was kept: the form opens again with the message as it was.
                dt.dialogs.showerror(outcome.title, outcome.text);
                // draft_ has not been cleared on this path, so the new form starts from the same
                // message.
                sendFeedback(dt);
                return;
            }
            // Cleared only after an outcome other than Failed, so the next feedback starts empty.
            draft_ = {};
            dt.dialogs.showinfo(outcome.title, outcome.text);
        });
}

// The handlers go through c.dt.online, so drafts and settings are shared between calls. The
// firmware row has a rule for a connected device, and checkFirmware still tests for a missing
// connection itself.
const std::vector<Command>& onlineCommands() {
    static const std::vector<Command> commands = {
        {.id = CommandId::Feedback,
         .name = "_Feedback",
         .label = "Send Feedback to &Quorvane",
         .handler = [](CommandContext& c) { c.dt.online.sendFeedback(c.dt); }},
        {.id = CommandId::SoftwareUpdates,
         .name = "_SoftwareUpdates",
         .label = "Check for Software &Updates",
         .handler = [](CommandContext& c) { c.dt.online.checkSoftware(c.dt); }},
        {.id = CommandId::FirmwareUpdates,
         .name = "_FirmwareUpdates",
         .label = "Check for &Firmware Updates",
         .enabled = WhenDeviceConnected,
         .handler = [](CommandContext& c) { c.dt.online.checkFirmware(c.dt); }},
    };
    return commands;
}

}  // namespace hyx::app

// The online services of the Help menu: the software and firmware update checks and the
// feedback form. The network and the mail program are used off the user-interface thread
// (a job runner's worker), and the answer is shown when the job finishes; without a runner
// (the command line, most tests) the work runs in place. No address is built in: both come
// from the preferences file (update_url, support_address).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/feedback.h"
#include "app/update_check.h"
#include "support/http_client.h"
#include "support/job.h"

namespace hyx::app {

class HYXDownloader;

// The two forms of the online services that are more than a message box.
class OnlineForms {
public:
    virtual ~OnlineForms() = default;
    // The feedback form (subject, message, "attach the run log and system details"),
    // started from start, for a message to `to` (empty: none set); nullopt on Cancel.
    virtual std::optional<FeedbackDraft> feedbackForm(const FeedbackDraft& start,
                                                      const std::string& to) = 0;
    // A newer version: the text with a button that opens the download page (when there is
    // one) and Close. True when the user asked for the page.
    virtual bool offerDownload(const std::string& title, const std::string& text, bool hasPage) = 0;
};

class OnlineServices {
public:
    std::string updateUrl;       // the version file; empty: updates come from the system
    std::string supportAddress;  // where feedback goes; empty: it is only saved
    std::string mailProgram = "xdg-email";
    // Opens the download page (the desktop's web-link opener by default).
    std::function<bool(const std::string&)> openPage;
    OnlineForms* forms = nullptr;  // null: the answer goes to the dialogs service
    // Makes the network client of one check.
    std::function<std::unique_ptr<HttpClient>()> makeClient = [] { return makeHttpClient(); };
    // The worker of the checks; null: checks run in place.
    std::unique_ptr<JobRunner> runner;

    // Help > Check for Software Updates. With quiet (the check at start) only a newer version
    // is shown; everything else goes to the run log.
    void checkSoftware(HYXDownloader& dt, bool quiet = false);
    // Help > Check for Firmware Updates: the connected instrument's firmware.
    void checkFirmware(HYXDownloader& dt);
    // Help > Send Feedback: the form, then the mail program or the bundle.
    void sendFeedback(HYXDownloader& dt);
    // The answer of a check as a box (a newer version with the download-page button).
    void show(HYXDownloader& dt, const UpdateAnswer& answer);

    // Whether a check or a message is still under way.
    bool busy() const { return runner && runner->busy(); }

private:
    // Runs work (on the worker when there is one), then done with its result.
    template <class Result>
    void run(HYXDownloader& dt, const std::string& note, std::function<Result()> work,
             std::function<void(const Result&)> done);
    FeedbackDraft draft_;  // what the form starts from: the last message not yet sent
};

inline constexpr const char* kStillRunningTitle = "Please Wait";
inline constexpr const char* kStillRunningText =
    "The last online request has not finished yet. Please try again in a few seconds.";

}  // namespace hyx::app

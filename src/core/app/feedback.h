// Feedback to the maker: the message the user writes, the bundle kept of it in the data
// folder, and handing it to the user's mail program (xdg-email, never through a shell).
// Nothing here knows an address: it comes from the preferences file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/time_base.h"

namespace hyx::app {

struct FeedbackDraft {
    std::string subject;
    std::string message;
    bool attachDetails = true;  // the run log and the system details go with it
};

// A plain mail address (local@domain, letters, digits and . _ + - in the local part), so
// nothing else can reach the mail program as its address.
bool isMailAddress(std::string_view address);

// What the support team needs to know of this installation: the program's version and
// build, the operating system and desktop, the data folder, the run log, and the instrument
// when one is connected (its model and firmware text, empty when none).
std::string systemDetails(const std::string& instrument);

// The bundle of one message: a private folder named by the time it was written, in
// `parent`, holding message.txt and, when the draft asks for them, a copy of the run log
// and system-details.txt.
struct FeedbackBundle {
    std::filesystem::path folder;
    std::filesystem::path message;
    std::vector<std::filesystem::path> attachments;
};
inline constexpr const char* kMessageFileName = "message.txt";
inline constexpr const char* kDetailsFileName = "system-details.txt";
// Throws SupportError (or FileWriteError) when the folder or a file cannot be written.
FeedbackBundle writeFeedbackBundle(const std::filesystem::path& parent, const FeedbackDraft& draft,
                                   const std::string& to, const std::filesystem::path& runLog,
                                   const std::string& details, QuorSec now);

// The mail program's arguments (program first): a new message to `to` with the subject,
// the body and one --attach per file.
std::vector<std::string> mailProgramArguments(const std::string& program, const std::string& to,
                                              const FeedbackDraft& draft,
                                              const std::vector<std::filesystem::path>& attach);

// Runs a program with these arguments, without a shell, and waits for at most waitSeconds.
// Its exit status; -1 when it could not be started or was ended by a signal; 0 when it was
// still running at the end of the wait (a mail program that stays open with the message is
// taken to have it). Blocks: call it off the user-interface thread.
int runAndWait(const std::vector<std::string>& argv, double waitSeconds);

// What sending a draft came to.
struct FeedbackOutcome {
    enum class Kind {
        Handed,  // the mail program has the message; the bundle keeps a copy
        Saved,   // no mail program (or no address): the bundle is all there is
        Failed,  // nothing could be written; the draft should stay with the user
    };
    Kind kind = Kind::Failed;
    std::string title;
    std::string text;
    std::filesystem::path folder;
};

struct FeedbackSettings {
    std::string supportAddress;  // empty: no address set
    std::string mailProgram = "xdg-email";
    std::filesystem::path bundleParent;  // where bundles go (the data folder's "Feedback")
    std::filesystem::path runLog;        // the run log to copy (may be empty)
    double waitSeconds = 10;             // how long the mail program is waited for
};

// Writes the bundle, then hands it to the mail program when an address is set. Never throws.
FeedbackOutcome sendFeedback(const FeedbackDraft& draft, const FeedbackSettings& settings,
                             const std::string& details, QuorSec now = getQuorSec());

}  // namespace hyx::app

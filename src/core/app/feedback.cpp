/*
 * Saves a user's message as a folder on disk and then offers it to a mail program. sendFeedback
 * checks the address, has the bundle written, and only then builds the arguments and runs the
 * program, so a failed hand-over still leaves the saved text. The status of that run picks the
 * outcome: 0 counts as handed over, anything else as saved only. The steps keep no state between
 * calls; what one step produces is passed to the next.
 */
#include "app/feedback.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/app_info.h"
#include "support/data_dirs.h"
#include "support/file_writer.h"
#include "support/log.h"

// POSIX leaves this declaration to the program. It is given to the spawned mail program so that it
// runs with the same environment, including the desktop variables.
extern char** environ;

namespace hyx::app {

namespace {

// Compares plain ASCII ranges, so the result does not change with the locale. Underscore and plus
// are accepted only when local is true, that is, before the @.
bool isAddressChar(char c, bool local) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    if (c == '.' || c == '-') return true;
    return local && (c == '_' || c == '+');
}

// Reads the distribution's display name. A file that cannot be opened ends the loop at once and
// gives "unknown", just like a file without the entry.
std::string osRelease() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 matches only at the start of the line; 12 is the length of
        // "PRETTY_NAME=".
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            std::string v = line.substr(12);
            // Drops one quote at each end, so "Some Linux 1" in quotes becomes Some Linux 1. The
            // size test keeps a lone quote from being cut.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\''))
                v = v.substr(1, v.size() - 2);
            return v;
        }
    }
    return "unknown";
}

// A variable that is set but empty counts as unset and gives the fallback.
std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// Names the attachments by file name only, since they lie in the same folder as the message. An
// empty address is replaced by a note, so the To line is never blank.
std::string messageText(const FeedbackDraft& draft, const std::string& to,
                        const std::vector<std::filesystem::path>& attachments) {
    std::string text = "To: " + (to.empty() ? std::string("(no support address set)") : to) +
                       "\nSubject: " + draft.subject + "\n\n" + draft.message;
    if (text.back() != '\n') text += '\n';
    if (!attachments.empty()) {
        text += "\nAttached:\n";
        for (const auto& a : attachments) text += "  " + a.filename().string() + "\n";
    }
    return text;
}

}  // namespace

bool isMailAddress(std::string_view address) {
    const auto at = address.find('@');
    // Refuses a missing @, an empty local part and an empty domain. It has to stay first: front()
    // and back() below are undefined on an empty view.
    if (at == std::string_view::npos || at == 0 || at + 1 >= address.size()) return false;
    const std::string_view local = address.substr(0, at), domain = address.substr(at + 1);
    // A leading hyphen is refused because the address becomes a command-line argument, where it
    // could be read as an option.
    if (local.front() == '-' || local.front() == '.' || local.back() == '.') return false;
    if (domain.front() == '.' || domain.front() == '-' || domain.back() == '.' ||
        domain.find('.') == std::string_view::npos || domain.find("..") != std::string_view::npos)
        return false;
    for (char c : local)
        if (!isAddressChar(c, true)) return false;
    for (char c : domain)
        if (!isAddressChar(c, false)) return false;
    return true;
}

std::string systemDetails(const std::string& instrument) {
    std::ostringstream out;
    out << titleWithVersion() << "\n" << versionAndBuild() << "\n";
    utsname u{};
    if (::uname(&u) == 0)
        out << "System: " << u.sysname << " " << u.release << " " << u.machine << "\n";
    out << "Distribution: " << osRelease() << "\n";
    out << "Desktop: " << envOr("XDG_CURRENT_DESKTOP", "unknown") << " ("
        << envOr("XDG_SESSION_TYPE", "unknown session") << ")\n";
    out << "Language: " << envOr("LANG", "not set") << "\n";
    out << "Data folder: " << getDataDir(APP_NAME).string() << "\n";
    const auto log = currentLogFile();
    out << "Run log: " << (log.empty() ? std::string("standard error") : log.string()) << "\n";
    out << "Instrument: " << (instrument.empty() ? std::string("none connected") : instrument)
        << "\n";
    return out.str();
}

FeedbackBundle writeFeedbackBundle(const std::filesystem::path& parent, const FeedbackDraft& draft,
                                   const std::string& to, const std::filesystem::path& runLog,
                                   const std::string& details, QuorSec now) {
    createPrivateDirs(parent);
    const std::string stem = "feedback-" + formatQuorTime(now, "%Y-%m-%d-%H%M%S");
    FeedbackBundle b;
    std::error_code ec;
    // create_directory returns false without an error when the folder already exists, so the loop
    // tries the next name: stem, then stem-2, stem-3. Creating and testing in one step keeps two
    // messages of the same second apart. A real error ends the loop with an exception.
    for (int n = 1;; ++n) {
        b.folder = parent / (n == 1 ? stem : stem + "-" + std::to_string(n));
        if (std::filesystem::create_directory(b.folder, ec)) break;
        if (ec) throw SupportError("Cannot create " + b.folder.string() + ": " + ec.message());
    }
    std::filesystem::permissions(b.folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    if (draft.attachDetails) {
        std::error_code logEc;
        // An empty path or a log that is not a regular file is skipped quietly; the system details
        // are still written.
        if (!runLog.empty() && std::filesystem::is_regular_file(runLog, logEc)) {
            std::ifstream in(runLog, std::ios::binary);
            std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const auto copy = b.folder / runLog.filename();
            writeFileAtomically(copy, log, {.newFileMode = 0600});
            // Added only after the write has succeeded, so the list names files that exist.
            b.attachments.push_back(copy);
        }
        const auto detailsFile = b.folder / kDetailsFileName;
        writeFileAtomically(detailsFile, details, {.newFileMode = 0600});
        b.attachments.push_back(detailsFile);
    }
    b.message = b.folder / kMessageFileName;
    // Written last because its text lists the attachments collected above.
    writeFileAtomically(b.message, messageText(draft, to, b.attachments), {.newFileMode = 0600});
    return b;
}

// Each value is its own argument, so quotes, spaces and line breaks in the message need no
// escaping. The address comes last, as the one argument without an option before it.
std::vector<std::string> mailProgramArguments(const std::string& program, const std::string& to,
                                              const FeedbackDraft& draft,
                                              const std::vector<std::filesystem::path>& attach) {
    std::vector<std::string> argv{program,       "--utf8", "--subject",
                                  draft.subject, "--body", draft.message};
    for (const auto& a : attach) {
        argv.push_back("--attach");
        argv.push_back(a.string());
    }
    argv.push_back(to);
    return argv;
}

int runAndWait(const std::vector<std::string>& argv, double waitSeconds) {
    // posix_spawnp wants writable char pointers, hence the copy. The pointers go into these
    // strings, so args must not change before the spawn, and argv must hold at least the program
    // name.
    std::vector<std::string> args = argv;
    std::vector<char*> ptrs;
    for (auto& a : args) ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH for the program and returns an error number instead of setting errno.
    if (::posix_spawnp(&pid, ptrs[0], nullptr, nullptr, ptrs.data(), environ) != 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(waitSeconds * 1000));
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // WNOHANG gives 0 while the child runs and its pid once it has ended. The deadline is
        // tested after this poll, so even a wait of 0 looks once.
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still running: it is the mail program's own window. Its end is collected later.
    std::thread([pid] {
        // Collects the child when it ends, so that no zombie is left behind. The pid is captured
        // by value because this thread outlives the function.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

FeedbackOutcome sendFeedback(const FeedbackDraft& draft, const FeedbackSettings& settings,
                             const std::string& details, QuorSec now) {
    const bool addressOk = isMailAddress(settings.supportAddress);
    FeedbackBundle bundle;
    try {
        // An address that fails the check is passed as empty, so the saved message carries the
        // note and not the faulty text.
        bundle = writeFeedbackBundle(settings.bundleParent, draft,
                                     addressOk ? settings.supportAddress : std::string(),
                                     settings.runLog, details, now);
    } catch (const std::exception& e) {
        return {FeedbackOutcome::Kind::Failed,
                "Feedback Not Saved",
                std::string("The message could not be saved: ") + e.what(),
                {}};
    }
    const std::string where = bundle.folder.string();
    if (!addressOk) {
        std::string why = settings.supportAddress.empty()
                              ? "No support address is set (support_address in the "
                                "preferences file)"
                              : "The support address in the preferences file (\"" +
                                    settings.supportAddress + "\") is not a mail address";
        return {
            FeedbackOutcome::Kind::Saved, "Feedback Saved",
            why + ", so the message was not sent. It was saved with its attachments in:\n" + where,
            bundle.folder};
    }
    // Reached only with a checked address and a bundle already on disk.
    const int status =
        runAndWait(mailProgramArguments(settings.mailProgram, settings.supportAddress, draft,
                                        bundle.attachments),
                   settings.waitSeconds);
    if (status == 0) {
        logPrint("Feedback handed to the mail program; bundle " + where);
        return {FeedbackOutcome::Kind::Handed, "Feedback",
                "Your mail program has the message to " + settings.supportAddress +
                    ". Please check it and send it from there.\n\nA copy is kept in:\n" + where,
                bundle.folder};
    }
    logPrint("The mail program " + settings.mailProgram + " did not take the message (status " +
             std::to_string(status) + ")");
    return {FeedbackOutcome::Kind::Saved, "Feedback Saved",
            "No mail program could take the message, so it was saved with its attachments "
            "in:\n" +
                where + "\n\nPlease send " + kMessageFileName + " and the files beside it to " +
                settings.supportAddress + ".",
            bundle.folder};
}

}  // namespace hyx::app

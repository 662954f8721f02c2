// The online services without a network: version numbers and the version file, the answers
// shown, the preferences that hold the addresses, and the feedback bundle with the mail
// program (small scripts stand in for xdg-email). The checks over HTTP are end-to-end tests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/app_info.h"
#include "app/feedback.h"
#include "app/hyx_downloader.h"
#include "app/preferences.h"
#include "app/update_check.h"
#include "app_fakes.h"
#include "temp_dir.h"

using namespace hyx;
using namespace hyx::app;
using hyx::testsupport::readWholeFile;
using hyx::testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// A client for checks that must not reach the network.
class NoNetwork : public HttpClient {
public:
    // A fetch is recorded as a test failure before the throw, so the test fails even if the code
    // under test catches HttpError and turns it into an answer. The throw is still needed, because
    // there is no page to return.
    std::string get(const std::string& url) override {
        ADD_FAILURE() << "fetched " << url;
        throw HttpError("no network in this test");
    }
};

// Writes a shell script that can be run directly as a program. The stream is a temporary that is
// closed at the end of its statement, so the text is complete and the file is no longer open for
// writing when it is run; Linux refuses to execute a file that is still open for writing.
void writeScript(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    // A newly created file has no execute permission, so without this step the mail program could
    // not be started.
    fs::permissions(path, fs::perms::owner_all);
}

}  // namespace

// The pairs are chosen so that comparing as plain text would go wrong: "1.10.0" sorts before
// "1.9.0" as text, but 10 is greater than 9 as a number. "01.2.3" equals "1.2.3" because a leading
// zero does not change the number.
TEST(Versions, CompareNumberByNumber) {
    struct Case {
        const char* a;
        const char* b;
        int order;  // sign of a - b
    } cases[] = {
        {"1.10.0", "1.9.0", 1},      {"1.0.10", "1.0.9", 1}, {"2.0.0", "1.99.99", 1},
        {"1.0.1391", "1.0.1391", 0}, {"0.9.9", "1.0.0", -1}, {"01.2.3", "1.2.3", 0},
    };
    for (const auto& c : cases) {
        const auto cmp = parseVersion(c.a) <=> parseVersion(c.b);
        // The result of <=> is an ordering and not an int, so it is reduced to -1, 0 or 1 to be
        // compared with the table.
        EXPECT_EQ(cmp < 0 ? -1 : cmp > 0 ? 1 : 0, c.order) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(parseVersion("1.10.0").str(), "1.10.0");
    // The program's own version is one side of the software comparison, so it has to have the
    // X.Y.Z form too.
    EXPECT_NO_THROW(parseVersion(versionStr()));
}

// Besides missing, extra and non-numeric parts, the list covers spaces at either end, which are
// refused and not trimmed, and a first number too large for 32 bits, which must be refused and not
// wrap round to a small one. Each refusal quotes the text exactly as given.
TEST(Versions, BadTextsAreRefusedByName) {
    for (const char* bad : {"", "1.2", "1.2.3.4", "v1.2.3", "1.2.x", " 1.2.3", "1.2.3 ", "1..3",
                            "-1.2.3", "1.2.", "1.2.3-rc1", "99999999999.0.0"}) {
        try {
            parseVersion(bad);
            // Reached only when parseVersion returns normally. An exception other than UpdateError
            // is not caught here, and GoogleTest reports it as a failure.
            ADD_FAILURE() << "accepted \"" << bad << "\"";
        } catch (const UpdateError& e) {
            EXPECT_EQ(std::string(e.what()), "\"" + std::string(bad) +
                                                 "\" is not a version number of the form X.Y.Z "
                                                 "(such as 1.2.3).");
        }
    }
}

TEST(VersionFile, FieldsAreReadAndOnlyWebPagesKept) {
    // The unknown key "extra" must not stop the file from being read, so that fields can be added
    // to it later without breaking this reader.
    const VersionFile f = parseVersionFile(
        R"({"version": "1.2.3", "url": "https://example.org/get", "notes": "Faster.",
            "firmware": {"HYX": "1.52.20"}, "extra": 1})");
    EXPECT_EQ(f.version, (Version{1, 2, 3}));
    EXPECT_EQ(f.url, "https://example.org/get");
    EXPECT_EQ(f.notes, "Faster.");
    EXPECT_EQ(f.firmware.at("HYX"), "1.52.20");
    // Only the version is required; an address that is no web page is never offered.
    for (const char* url : {"ftp://example.org/x", "file:///etc/passwd", "javascript:alert(1)",
                            "https://exa mple.org", "mailto:a@b.c"}) {
        const auto g =
            parseVersionFile(std::string(R"({"version": "1.2.3", "url": ")") + url + "\"}");
        EXPECT_EQ(g.url, "") << url;
    }
}

// The rows follow the stages at which reading can stop: text that is not JSON (empty, a web page,
// a missing closing brace), JSON that is not an object, a version that is missing or of the wrong
// type, then wrong types in the optional fields. The version "1.2" is a text, so it passes the
// type check and fails in the version parser, whose message is quoted after a prefix.
TEST(VersionFile, UnusableFilesSayWhy) {
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {"", "The version file is not valid JSON."},
        {"<html>Not found</html>", "The version file is not valid JSON."},
        {R"({"version": "1.2.3")", "The version file is not valid JSON."},
        {R"(["1.2.3"])", "The version file does not hold a JSON object."},
        {R"({"url": "https://example.org"})", "The version file names no \"version\"."},
        {R"({"version": 1.2})", "The version file's \"version\" is not a text."},
        {R"({"version": "1.2"})",
         "The version file's version: \"1.2\" is not a version number of the form X.Y.Z (such "
         "as 1.2.3)."},
        {R"({"version": "1.2.3", "notes": ["a"]})", "The version file's \"notes\" is not a text."},
        {R"({"version": "1.2.3", "firmware": "1.52"})",
         "The version file's \"firmware\" is not a map of models."},
        {R"({"version": "1.2.3", "firmware": {"HYX": 1.52}})",
         "The version file's firmware for HYX is not a text."},
    };
    for (const auto& c : cases) {
        try {
            parseVersionFile(c.json);
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const UpdateError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.json;
        }
    }
}

TEST(UpdateAnswers, SoftwareAndFirmwareAgainstTheFile) {
    VersionFile f = parseVersionFile(
        R"({"version": "1.10.0", "url": "https://example.org/get", "notes": "New models.",
            "firmware": {"HYX": "1.52.20"}})");
    // 1.10.0 against 1.9.7 is decided by the second number, 10 against 9. The notes follow after a
    // blank line.
    const UpdateAnswer newer = softwareAnswer(f, parseVersion("1.9.7"));
    EXPECT_EQ(newer.kind, UpdateAnswer::Kind::Available);
    EXPECT_EQ(newer.title, "Software Updates");
    EXPECT_EQ(newer.text, "Version 1.10.0 is available\nYou have version 1.9.7.\n\nNew models.");
    EXPECT_EQ(newer.url, "https://example.org/get");
    // A program newer than the file, such as 2.0.0 against 1.10.0, also counts as the latest, and
    // the text names the running version and not the one in the file.
    for (const char* ours : {"1.10.0", "1.10.1", "2.0.0"}) {
        const UpdateAnswer same = softwareAnswer(f, parseVersion(ours));
        EXPECT_EQ(same.kind, UpdateAnswer::Kind::Latest);
        EXPECT_EQ(same.text, std::string("You have the latest version (") + ours + ")");
    }

    // The instrument's text may start with the model name or be a bare version. Firmware versions
    // are read less strictly than the program's: "1.42" has two numbers, which parseVersion would
    // refuse, yet it is compared here. 1.52.3 is older than 1.52.20 because 3 is less than 20.
    // Text without a readable version, or a model the file does not list, gives Failed and not a
    // guess.
    struct Case {
        const char* model;
        const char* instrument;
        UpdateAnswer::Kind kind;
        const char* text;
    } cases[] = {
        {"HYX", "HYX 1.42", UpdateAnswer::Kind::Available,
         "Firmware 1.52.20 is available for the HYX\nThe instrument has firmware 1.42."},
        {"HYX", "HYX 1.52.3", UpdateAnswer::Kind::Available,
         "Firmware 1.52.20 is available for the HYX\nThe instrument has firmware 1.52.3."},
        {"HYX", "HYX 1.52.20", UpdateAnswer::Kind::Latest,
         "The HYX has the latest firmware (1.52.20)"},
        {"HYX", "1.60", UpdateAnswer::Kind::Latest, "The HYX has the latest firmware (1.60)"},
        {"HYX", "Unknown", UpdateAnswer::Kind::Failed,
         "The instrument's firmware version (\"Unknown\") could not be read, so it cannot be "
         "compared."},
        {"HYZ", "HYZ 1.0", UpdateAnswer::Kind::Failed,
         "The version file lists no firmware for the HYZ."},
    };
    for (const auto& c : cases) {
        const UpdateAnswer a = firmwareAnswer(f, c.model, c.instrument);
        EXPECT_EQ(a.kind, c.kind) << c.instrument;
        EXPECT_EQ(a.text, c.text) << c.instrument;
    }
    // An unreadable version on the file's side gets its own message, so it can be told apart from
    // an unreadable version on the instrument's side.
    f.firmware["HYX"] = "latest";
    EXPECT_EQ(firmwareAnswer(f, "HYX", "HYX 1.0").text,
              "The version file's firmware for the HYX (\"latest\") is not a version number.");
}

TEST(UpdateAnswers, NoAddressMeansThePackageManager) {
    NoNetwork none;
    // An empty address has to be answered before the client is used; NoNetwork fails the test on
    // any fetch.
    const UpdateAnswer software = checkSoftwareUpdates(none, "", versionStr());
    EXPECT_EQ(software.kind, UpdateAnswer::Kind::NotConfigured);
    // Just the first line is compared, so the wording after it can change without touching this
    // test.
    EXPECT_EQ(software.text.substr(0, software.text.find('\n')),
              "Updates of Hygrana Suite come through your system's package manager.");
    const UpdateAnswer firmware = checkFirmwareUpdates(none, "", "HYX", "HYX 1.52.20");
    EXPECT_EQ(firmware.kind, UpdateAnswer::Kind::NotConfigured);
    EXPECT_EQ(firmware.title, "Firmware Updates");
    EXPECT_EQ(firmware.text.substr(0, 40), "No update address is set (update_url in ");
}

TEST(OnlinePreferences, AddressesAreReadWhateverTheGroupsCase) {
    ValuePtr defaults = defaultPrefs();
    EXPECT_EQ(applicationPref(defaults, "update_url"), "");
    EXPECT_EQ(applicationPref(defaults, "support_address"), "");
    // The fallback passed in is true, so a false result shows that the value comes from the
    // default preferences and not from the fallback.
    EXPECT_FALSE(applicationFlag(defaults, "check_updates", true));

    // A file's keys are lower-cased when it is read.
    ValuePtr fromFile = Value::map();
    ValuePtr group = Value::map();
    // The spaces and the newline around the address are trimmed on reading, as the expectation
    // below shows.
    group->set("update_url", Value::text("  https://example.org/version.json\n"));
    group->set("support_address", Value::integer(5));
    group->set("check_updates", Value::boolean(true));
    fromFile->set("application", group);
    EXPECT_EQ(applicationPref(fromFile, "update_url"), "https://example.org/version.json");
    EXPECT_EQ(applicationPref(fromFile, "support_address"), "");  // not a text
    // The fallback is the opposite of the stored value here, so true can come only from the group.
    EXPECT_TRUE(applicationFlag(fromFile, "check_updates", false));
    // Null preferences are accepted and read as having no address.
    EXPECT_EQ(applicationPref(nullptr, "update_url"), "");
}

TEST(Feedback, MailAddressesArePlain) {
    for (const char* good : {"support@example.org", "first.last+hyx@lab-1.example.co.uk"})
        EXPECT_TRUE(isMailAddress(good)) << good;
    // The address is handed to the mail program as a bare last argument and written on the
    // message's "To:" line. A leading dash could therefore be taken for an option, a newline would
    // end the header line, and commas or "?cc=" could bring in further recipients.
    for (const char* bad :
         {"", "support", "@example.org", "support@", "support@localhost", "-oX@example.org",
          "a b@example.org", "a@example..org", "a@example.org\n", "a@example.org?cc=x@y.z",
          "<a@example.org>", "a,b@example.org", ".a@example.org"})
        EXPECT_FALSE(isMailAddress(bad)) << bad;
}

// Each test gets a new fixture with its own folder, so a test may change the draft or the files
// without affecting the others. tmp must stay the first member, because bundles and log are built
// from its path.
class FeedbackTest : public ::testing::Test {
protected:
    TempDir tmp{"hyx-feedback"};
    // Neither "data" nor "Feedback" is created here, so writing a bundle has to create the missing
    // parents.
    fs::path bundles = tmp.path() / "data" / "Feedback";
    fs::path log = tmp.path() / "default-02Jan2027-17h45m12s.log";
    // A fixed time makes the folder name predictable: 17:45:12 on 2 January 2027 gives
    // "feedback-2027-01-02-174512".
    const QuorSec when = getQuorSec(CalendarTime{2027, 1, 2, 17, 45, 12});
    // The subject and message are full of characters a shell would act on. If one expanded the
    // subject, touch would create a file "pwned", which the mail program test looks for.
    FeedbackDraft draft{"Grid $(touch pwned) `id`", "It's \"great\";\nbut; $HOME & more", true};

    void SetUp() override { std::ofstream(log) << "the run log\n"; }
    FeedbackSettings settings(const std::string& address, const std::string& program) {
        return {.supportAddress = address,
                .mailProgram = program,
                .bundleParent = bundles,
                .runLog = log,
                .waitSeconds = 30};
    }
};

TEST_F(FeedbackTest, TheBundleHoldsMessageLogAndDetails) {
    const FeedbackBundle b =
        writeFeedbackBundle(bundles, draft, "support@example.org", log, "details\n", when);
    EXPECT_EQ(b.folder, bundles / "feedback-2027-01-02-174512");
    // The bundle holds the user's message and log, so its folder must be open to the owner alone
    // (mode 0700).
    EXPECT_EQ(fs::status(b.folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(readWholeFile(b.message),
              "To: support@example.org\nSubject: " + draft.subject + "\n\n" + draft.message +
                  "\n\nAttached:\n  default-02Jan2027-17h45m12s.log\n  system-details.txt\n");
    // The order matters: the log comes first and the details second, as in the message's list and
    // in the arguments for the mail program. ASSERT stops the test here, so the indexing below
    // cannot run past the end.
    ASSERT_EQ(b.attachments.size(), 2u);
    EXPECT_EQ(readWholeFile(b.attachments[0]), "the run log\n");
    EXPECT_EQ(readWholeFile(b.attachments[1]), "details\n");

    // A second message in the same second gets a folder of its own; without the tick box
    // only the message is written.
    draft.attachDetails = false;
    const FeedbackBundle second = writeFeedbackBundle(bundles, draft, "", log, "details\n", when);
    EXPECT_EQ(second.folder.filename(), "feedback-2027-01-02-174512-2");
    EXPECT_TRUE(second.attachments.empty());
    // Counts the entries in the folder. One means just message.txt, although the log and the
    // details were passed in again.
    EXPECT_EQ(std::distance(fs::directory_iterator(second.folder), fs::directory_iterator()), 1);
    EXPECT_NE(readWholeFile(second.message).find("(no support address set)"), std::string::npos);
}

TEST_F(FeedbackTest, TheMailProgramGetsTheMessageAsArguments) {
    const fs::path args = tmp.path() / "args.txt";
    const fs::path mailer = tmp.path() / "mailer";
    // The script writes each argument followed by a line "--", so that an argument with a newline
    // in it, like this message, can still be told from two arguments. It exits with 0, which
    // counts as the mail program having taken the message.
    writeScript(mailer, "for a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > '" + args.string() +
                            "'\nexit 0\n");
    const FeedbackOutcome out =
        sendFeedback(draft, settings("support@example.org", mailer.string()), "details\n", when);
    EXPECT_EQ(out.kind, FeedbackOutcome::Kind::Handed);
    EXPECT_EQ(out.title, "Feedback");
    const fs::path folder = bundles / "feedback-2027-01-02-174512";
    EXPECT_EQ(out.text,
              "Your mail program has the message to support@example.org. Please check it and "
              "send it from there.\n\nA copy is kept in:\n" +
                  folder.string());
    // The expected list fixes both the order and the splitting: every option and its value are
    // separate arguments, --attach is repeated for each file, and the address comes last.
    std::string expected;
    for (const std::string& a :
         {std::string("--utf8"), std::string("--subject"), draft.subject, std::string("--body"),
          draft.message, std::string("--attach"),
          (folder / "default-02Jan2027-17h45m12s.log").string(), std::string("--attach"),
          (folder / "system-details.txt").string(), std::string("support@example.org")})
        expected += a + "\n--\n";
    EXPECT_EQ(readWholeFile(args), expected);
    EXPECT_FALSE(fs::exists("pwned"));  // no shell saw the subject
}

TEST_F(FeedbackTest, WithoutMailProgramOrAddressTheBundleIsWhereItSays) {
    const fs::path ran = tmp.path() / "ran";
    const fs::path noMail = tmp.path() / "no-mail";
    // The script leaves a file behind to show that it ran, then reports failure with a non-zero
    // exit code.
    writeScript(noMail, "touch '" + ran.string() + "'\nexit 3\n");
    // The first two rows fail at the mail program, which either runs and exits with 3 or does not
    // exist. In the last two the address is missing or malformed, and the program must not be
    // started at all.
    struct Case {
        std::string address, program, reason;
        bool runs;
    } cases[] = {
        {"support@example.org", noMail.string(), "No mail program could take the message", true},
        {"support@example.org", (tmp.path() / "missing").string(),
         "No mail program could take the message", false},
        {"", noMail.string(), "No support address is set (support_address in the preferences file)",
         false},
        {"-oProxyCommand=x", noMail.string(),
         "The support address in the preferences file (\"-oProxyCommand=x\") is not a mail "
         "address",
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Clears the mark left by an earlier case, otherwise the check of c.runs would see an old
        // run. Removing a file that does not exist is no error.
        fs::remove(ran);
        const FeedbackOutcome out =
            sendFeedback(draft, settings(c.address, c.program), "details\n", when + n++);
        EXPECT_EQ(out.kind, FeedbackOutcome::Kind::Saved) << c.reason;
        EXPECT_EQ(out.title, "Feedback Saved");
        EXPECT_EQ(out.text.substr(0, c.reason.size()), c.reason);
        EXPECT_NE(out.text.find(out.folder.string()), std::string::npos) << out.text;
        EXPECT_TRUE(fs::exists(out.folder / "message.txt"));
        EXPECT_EQ(fs::exists(ran), c.runs) << c.reason;
    }
}

TEST_F(FeedbackTest, AFolderThatCannotBeWrittenKeepsTheDraftWithTheUser) {
    // A plain file takes the name "data", so the folder "data/Feedback" cannot be created below
    // it, whatever rights the test runs with.
    std::ofstream(tmp.path() / "data") << "a file where the folder should be";
    const FeedbackOutcome out = sendFeedback(draft, settings("", "true"), "details\n", when);
    EXPECT_EQ(out.kind, FeedbackOutcome::Kind::Failed);
    EXPECT_EQ(out.title, "Feedback Not Saved");
    // rfind with position 0 matches only at the very start, so this checks the beginning of the
    // text and leaves the reason after it open.
    EXPECT_EQ(out.text.rfind("The message could not be saved: ", 0), 0u) << out.text;
}

// The Help menu's commands on a controller without a desktop and without an address.
class OnlineCommandsTest : public ::testing::Test {
protected:
    TempDir tmp{"hyx-online-cmds"};
    hyx::app::testing::ScriptedDialogs dialogs;
    // Built from dialogs, and win is built from dt, so the three members must keep this order;
    // they are destroyed in reverse.
    HYXDownloader dt{dialogs};
    hyx::app::testing::FakeWindow win{dt};

    // Sends the data folder into the temporary folder, so that feedback is not written to the real
    // one. This runs after dt is constructed, so the variable has to be looked up when a command
    // runs.
    void SetUp() override { ::setenv("XDG_DATA_HOME", tmp.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }
};

TEST_F(OnlineCommandsTest, NothingSaysNotAvailable) {
    // Replaces the factory before any command runs, so a command that tries to fetch fails the
    // test.
    dt.online.makeClient = [] { return std::make_unique<NoNetwork>(); };
    dt.commands.run(CommandId::SoftwareUpdates);
    ASSERT_EQ(dialogs.shown, std::vector<std::string>{"info:Software Updates"});
    EXPECT_EQ(dialogs.texts[0].substr(0, 68),
              "Updates of Hygrana Suite come through your system's package manager.");

    // Firmware needs an instrument; without one the command says so.
    dialogs.shown.clear();
    dt.commands.run(CommandId::FirmwareUpdates);
    EXPECT_EQ(dialogs.boxes.back(), "info|Firmware Updates|No instrument is connected.");

    // Feedback: an empty message is refused and asked again; with no address the message is
    // kept in the data folder, as the box says.
    dialogs.prompts = {std::string("  \n"), std::string("The grid is slow.")};
    dt.commands.run(CommandId::Feedback);
    // Four boxes so far: the software answer, the missing instrument, the refused empty message
    // and the saved feedback. Index 2 is therefore the refusal.
    ASSERT_EQ(dialogs.boxes.size(), 4u);
    EXPECT_EQ(dialogs.boxes[2], "info|Feedback|Please write a message before sending it.");
    EXPECT_EQ(dialogs.shown.back(), "info:Feedback Saved");
    const fs::path parent = tmp.path() / "Quorvane" / "HYX Downloader" / "Feedback";
    ASSERT_TRUE(fs::is_directory(parent));
    // The temporary folder is new and one message was saved, so the first entry is that bundle.
    const fs::path folder = fs::directory_iterator(parent)->path();
    EXPECT_NE(dialogs.texts.back().find(folder.string()), std::string::npos);
    const std::string message = readWholeFile(folder / "message.txt");
    // No subject was scripted, so this one is the default, made from the program's title and
    // version.
    EXPECT_NE(message.find("Subject: Feedback on " + titleWithVersion() + "\n\nThe grid is slow."),
              std::string::npos)
        << message;
    // The details are attached without being asked for, and they can be written with no instrument
    // connected.
    EXPECT_NE(readWholeFile(folder / "system-details.txt").find("Instrument: none connected"),
              std::string::npos);
}

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/preferences.h"
#include "app/run_log.h"
#include "model/object_stream.h"
#include "support/data_dirs.h"
#include "support/external_open.h"
#include "support/localization.h"
#include "support/log.h"
#include "support/resources.h"
#include "support/settings.h"
#include "temp_dir.h"

namespace hyx {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// A fresh folder per test, used as $XDG_DATA_HOME so nothing touches the real data folder.
class SupportTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = tmp_.path();
        ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
        savedLevel_ = getLogLevel();
        logFile_ = root_ / "test.log";
        ASSERT_TRUE(openLogFile(logFile_));
    }
    void TearDown() override {
        closeLogFile();
        setLogLevel(savedLevel_);
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(root_);
    }
    std::string logText() { return readFile(logFile_); }

    hyx::testsupport::TempDir tmp_{"hyx-support"};
    fs::path root_;
    fs::path logFile_;
    int savedLevel_ = 0;
};

// --- Logging -------------------------------------------------------------------------------

TEST_F(SupportTest, PrintedPiecesBecomeTimeStampedEntries) {
    logPrint("a:");
    logPrint("7");
    logPrint("\n");
    logPrint(" ");
    logPrint("caf\xc3\xa9 ok");
    const std::string text = logText();
    const std::string stamp =
        R"(\[[01][0-9]:[0-5][0-9]:[0-5][0-9][AP]M, [0-3][0-9] [A-Z][a-z][a-z] [0-9]{4}\])";
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_THAT(lines[0], MatchesRegex(stamp + "::0::a:"));
    EXPECT_THAT(lines[1], MatchesRegex(stamp + "::0::7"));
    EXPECT_THAT(lines[2], MatchesRegex(stamp + "::0::caf ok"));
}

TEST_F(SupportTest, MessagesAreFilteredByTheGlobalLevel) {
    setLogLevel(5);
    EXPECT_TRUE(logLine(0, {" zero ", "items"}));
    EXPECT_TRUE(logLine(5, {"five"}));
    EXPECT_FALSE(logLine(6, {"six"}));
    logMessage(3, "three");
    logMessage(9, "nine");
    const std::string text = logText();
    EXPECT_THAT(text, HasSubstr("::0::zero::items\n"));
    EXPECT_THAT(text, HasSubstr("::5::five\n"));
    EXPECT_THAT(text, HasSubstr("::3::three\n"));
    EXPECT_THAT(text, Not(HasSubstr("six")));
    EXPECT_THAT(text, Not(HasSubstr("nine")));

    EXPECT_THROW(
        try { setLogLevel(-1); } catch (const SupportError& e) {
            EXPECT_STREQ(e.what(), "Value Must Be An Integer Greater Than or Equal to Zero(0)");
            throw;
        },
        SupportError);
    EXPECT_EQ(getLogLevel(), 5);
}

// A failure inside nested operations names the chain of operations and the call stack.
int eraseBlock() {
    return traceOperation("eraseBlock", 1, []() -> int { throw std::runtime_error("port gone"); });
}

TEST_F(SupportTest, FailuresAreTracedWithTheirChainAndPassedOn) {
    setLogLevel(5);
    EXPECT_EQ(traceOperation("OnDownload", 1, [] { return 42; }), 42);
    EXPECT_THROW(traceOperation("OnErase", 1, [] { return eraseBlock(); }), std::runtime_error);
    EXPECT_TRUE(operationChain().empty());
    const std::string text = logText();
    EXPECT_THAT(text, HasSubstr("::1::OnDownload\n"));
    const auto first = text.find(
        "::ERROR::eraseBlock::std::runtime_error::port gone\n"
        "*****Begin Stack Trace*****\n"
        "  operations: OnErase > eraseBlock\n"
        "  in eraseBlock: port gone\n"
        "  at ");
    ASSERT_NE(first, std::string::npos) << text;
    const auto end = text.find("***** End Stack Trace *****\n", first);
    ASSERT_NE(end, std::string::npos);
    // The stack names the callers (programs export their symbols; code the compiler moved
    // aside is given as program and offset).
    EXPECT_THAT(text.substr(first, end - first), HasSubstr("\n  at testing::Test::Run()+0x"));
    // The outer operation logs the failure again as it passes through.
    EXPECT_THAT(text.substr(end), HasSubstr("::ERROR::OnErase::std::runtime_error::port gone\n"
                                            "*****Begin Stack Trace*****\n"
                                            "  operations: OnErase\n"));
}

TEST_F(SupportTest, EntriesFromSeveralThreadsStayWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                logPrint("thread " + std::to_string(t) + " entry " + std::to_string(i));
        });
    }
    for (auto& th : threads) th.join();
    std::istringstream in(logText());
    int count = 0;
    for (std::string line; std::getline(in, line); ++count) {
        ASSERT_THAT(line, MatchesRegex(R"(\[.*\]::0::thread [0-3] entry [0-9]+)"));
    }
    EXPECT_EQ(count, 800);
}

// --- Run logs ------------------------------------------------------------------------------

TEST_F(SupportTest, RunLogNamesAndTrimming) {
    EXPECT_EQ(runLogName(755740800 + 14 * 3600 + 5 * 60 + 9), "default-13Dec2023-14h05m09s.log");
    const struct {
        std::uintmax_t size;
        bool moved;
    } cases[] = {{1000000, true}, {999999, false}, {0, false}};
    for (const auto& c : cases) {
        const fs::path file = root_ / "default-13Dec2023-14h05m09s.log";
        fs::remove(file.string() + ".backup");
        writeFile(file, std::string(c.size, 'x'));
        EXPECT_EQ(trimLog(file), c.moved) << c.size;
        EXPECT_EQ(fs::exists(file.string() + ".backup"), c.moved) << c.size;
        EXPECT_EQ(fs::exists(file), !c.moved) << c.size;
    }
    EXPECT_FALSE(trimLog(root_ / "missing.log"));
}

TEST_F(SupportTest, SweepDeletesRunLogsOlderThanThirtyDays) {
    const fs::path dir = root_ / "logs";
    fs::create_directories(dir);
    for (const char* name : {"default-01Jan2024-09h00m00s.log", "default-02Jan2024-23h00m00s.log",
                             "default-31Jan2024-08h00m00s.log",
                             "default-01Jan2024-09h00m00s.log.backup", "other.txt"}) {
        writeFile(dir / name, "x");
    }
    const QuorSec now = parseQuorTimeStr("31Jan2024 10:00", "%d%b%Y %H:%M");
    EXPECT_EQ(sweepOldLogs(dir, now), 1);
    EXPECT_FALSE(fs::exists(dir / "default-01Jan2024-09h00m00s.log"));
    for (const char* kept : {"default-02Jan2024-23h00m00s.log", "default-31Jan2024-08h00m00s.log",
                             "default-01Jan2024-09h00m00s.log.backup", "other.txt"}) {
        EXPECT_TRUE(fs::exists(dir / kept)) << kept;
    }
}

TEST_F(SupportTest, SweepStopsAtANameWithoutADate) {
    const fs::path dir = root_ / "logs";
    fs::create_directories(dir);
    // In name order: the first old log goes, notes.log stops the sweep, the last stays.
    for (const char* name : {"default-01Jan2020-09h00m00s.log", "notes.log", "x-01Jan2020-1.log"}) {
        writeFile(dir / name, "x");
    }
    EXPECT_EQ(sweepOldLogs(dir, parseQuorTimeStr("31Jan2024", "%d%b%Y")), 1);
    EXPECT_FALSE(fs::exists(dir / "default-01Jan2020-09h00m00s.log"));
    EXPECT_TRUE(fs::exists(dir / "notes.log"));
    EXPECT_TRUE(fs::exists(dir / "x-01Jan2020-1.log"));
    EXPECT_THAT(logText(), HasSubstr("Error removing old log files"));
}

TEST_F(SupportTest, StartLoggingOpensThisStartsLogInThePrivateDataFolder) {
    const fs::path dir = getDataDir("HYX Downloader");
    EXPECT_EQ(dir, root_ / "Quorvane" / "HYX Downloader");
    fs::create_directories(dir);
    writeFile(dir / "default-01Jan2020-09h00m00s.log", "old");
    const QuorSec now = parseQuorTimeStr("13Dec2023 14:05:09", "%d%b%Y %H:%M:%S");
    const fs::path log = startLogging("HYX Downloader", now, false);
    EXPECT_EQ(log, dir / "default-13Dec2023-14h05m09s.log");
    EXPECT_EQ(getLogLevel(), 5);
    logPrint("hello");
    closeLogFile();
    const std::string text = readFile(log);
    EXPECT_THAT(text, HasSubstr("::0::\n\nRunning in release mode...\n"));
    EXPECT_THAT(text, HasSubstr("::0::hello\n"));
    EXPECT_FALSE(fs::exists(dir / "default-01Jan2020-09h00m00s.log"));
    struct stat st {};
    ASSERT_EQ(::stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(SupportTest, StandardStreamsCanBeCapturedIntoTheLog) {
    const fs::path log = root_ / "captured.log";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool ok = openLogFile(log) && captureStandardStreams();
        std::printf("from stdout\n");
        std::fprintf(stderr, "from stderr\n\n");
        const std::string raw = "two lines\r\nin one write\n";
        (void)!::write(STDERR_FILENO, raw.data(), raw.size());
        (void)!std::system("echo from a child process");
        std::printf("not ended");
        flushLog();
        logPrint("after the flush");
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Every printed line is an entry of its own, time-stamped like the log's own entries; the
    // flush writes everything printed before it, a line without its end included.
    std::istringstream in(readFile(log));
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);) {
        EXPECT_THAT(
            line,
            MatchesRegex(
                R"(\[[0-9]{2}:[0-9]{2}:[0-9]{2}[AP]M, [0-9]{2} [A-Z][a-z]{2} [0-9]{4}\]::0::.+)"));
        texts.push_back(line.substr(line.find("]::0::") + 6));
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"from stdout", "from stderr", "two lines", "in one write",
                                        "from a child process", "not ended", "after the flush"}));
}

// --- Links to other programs ---------------------------------------------------------------

TEST_F(SupportTest, OnlyWebAndMailLinksGoToTheOpenerAsItsSingleArgument) {
    // A stand-in opener that writes how many arguments it got, and each.
    const fs::path opener = root_ / "opener";
    const fs::path out = root_ / "opened.txt";
    writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + out.string() + "'\n");
    ::chmod(opener.c_str(), 0755);
    struct Case {
        std::string url;
        LinkKind kind;
    };
    const Case cases[] = {
        {"https://example.org/help?a=1&b=2", LinkKind::Web},
        {"HTTP://example.org", LinkKind::Web},
        {"https://example.org/$(touch${IFS}pwned);`touch${IFS}pwned`|x&y", LinkKind::Web},
        {"mailto:support@example.org?subject=Help%20me", LinkKind::Mail},
        {"MailTo:a@b.c", LinkKind::Mail},
        {"http://", LinkKind::Other},
        {"mailto:", LinkKind::Other},
        {"https://example.org/a b", LinkKind::Other},
        {"https://example.org/\n--help", LinkKind::Other},
        {" https://example.org", LinkKind::Other},
        {"javascript:alert(1)", LinkKind::Other},
        {"file:///etc/passwd", LinkKind::Other},
        {"-https://example.org", LinkKind::Other},
        {"page2.html#part", LinkKind::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifyLink(c.url), c.kind) << c.url;
        fs::remove(out);
        int status = -1;
        const bool handed = openExternalLink(c.url, opener.string(), &status);
        EXPECT_EQ(handed, c.kind != LinkKind::Other) << c.url;
        if (handed) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_EQ(readFile(out), "1\n" + c.url + "\n");
        } else {
            EXPECT_FALSE(fs::exists(out)) << c.url;
        }
    }
    EXPECT_FALSE(fs::exists(root_ / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(openExternalLink("https://example.org", (root_ / "missing").string()));
}

// --- Folders -------------------------------------------------------------------------------

TEST_F(SupportTest, DataFoldersAreCreatedPrivate) {
    const fs::path dir = ensureDataDir("Hygrana Suite");
    EXPECT_EQ(dir, root_ / "Quorvane" / "Hygrana Suite");
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::setenv("XDG_DATA_HOME", "relative/path", 1);  // ignored: not absolute
    EXPECT_NE(getDataDir("X").string().find(".local/share/Quorvane/X"), std::string::npos);
}

TEST_F(SupportTest, PrivateTempFolderIsFreshAndOurs) {
    ::setenv("TMPDIR", root_.c_str(), 1);
    // A folder under the old fixed name that another user (or an older run) left open to
    // everyone is never used.
    const fs::path planted = root_ / ("hygrana-" + std::to_string(::getuid()));
    fs::create_directories(planted);
    ::chmod(planted.c_str(), 0777);

    const fs::path tmp = privateTempDir();
    EXPECT_NE(tmp, planted);
    EXPECT_EQ(tmp.parent_path(), root_);
    EXPECT_EQ(tmp.filename().string().rfind("hygrana-", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::lstat(tmp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(privateTempDir(), tmp);  // one folder per process

    // Opened up to others, or gone, it is replaced by a new one.
    ::chmod(tmp.c_str(), 0777);
    const fs::path second = privateTempDir();
    EXPECT_NE(second, tmp);
    fs::remove_all(second);
    const fs::path third = privateTempDir();
    EXPECT_TRUE(fs::is_directory(third));
    ::unsetenv("TMPDIR");
}

// --- Settings ------------------------------------------------------------------------------

TEST_F(SupportTest, SettingsRoundTripSortedAndIndented) {
    EXPECT_TRUE(loadSettings("HYX Downloader").empty());
    nlohmann::json s = {{"sizey", 600}, {"posx", 200}, {"defaultPort", "/dev/ttyUSB0"}};
    saveSettings("HYX Downloader", s);
    const fs::path file =
        root_ / "Quorvane" / "HYX Downloader" / "HYX Downloader settings.json.dat";
    EXPECT_EQ(
        readFile(file),
        "{\n    \"defaultPort\": \"/dev/ttyUSB0\",\n    \"posx\": 200,\n    \"sizey\": 600\n}\n");
    const auto back = loadSettings("HYX Downloader");
    EXPECT_EQ(back, s);
    EXPECT_EQ(settingInt(back, "posx", -1), 200);
    EXPECT_EQ(settingInt(back, "posy", -1), -1);
    EXPECT_EQ(settingText(back, "defaultPort"), "/dev/ttyUSB0");
    EXPECT_EQ(settingInt(back, "defaultPort", 7), 7);
}

TEST_F(SupportTest, OlderSettingsFormsAreReadAsLiterals) {
    const struct {
        std::string text;
        nlohmann::json expected;
    } cases[] = {
        {"settings = {'sizex': 900}", {{"sizex", 900}}},
        {"settings={\"posx\": -1, 'defaultPort': u'COM3', 'w': 1.5, 'ok': True, 'n': None,}",
         {{"posx", -1}, {"defaultPort", "COM3"}, {"w", 1.5}, {"ok", true}, {"n", nullptr}}},
        {"settings = {'a': [1, (2, 3)], 'b': {'c': 'it\\'s'}}\n",
         {{"a", {1, {2, 3}}}, {"b", {{"c", "it's"}}}}},
        {"{\"sizex\": 900}", {{"sizex", 900}}},
    };
    const fs::path dir = ensureDataDir("HYX Downloader");
    for (const auto& c : cases) {
        writeFile(dir / "HYX Downloader settings.dat", c.text);
        EXPECT_EQ(loadSettings("HYX Downloader"), c.expected) << c.text;
    }
}

TEST_F(SupportTest, GarbageSettingsGiveAnEmptyMapAndAreKept) {
    const std::string garbage[] = {
        "settings = __import__('os').system('touch pwned')",
        "settings = {'a': open('x')}",
        "{not json",
        "[1, 2, 3]",
        "settings = {'a': 1} trailing",
        std::string(100000, '['),
        "settings = " + std::string(5000, '['),
        std::string("\x00\xff\xfe", 3),
        "",
    };
    const fs::path file = getSettingsFile("HYX Downloader");
    for (const auto& text : garbage) {
        writeFile(file, text);
        EXPECT_TRUE(loadSettings("HYX Downloader").empty()) << text.substr(0, 40);
        EXPECT_EQ(readFile(file), text);
    }
    EXPECT_FALSE(fs::exists(root_ / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_THAT(logText(), HasSubstr("Failed to load settings file: "));
}

// --- Preferences ---------------------------------------------------------------------------

TEST_F(SupportTest, PreferencesDefaultsFileAndCorruption) {
    std::vector<std::string> boxes;
    auto onCorrupt = [&](const std::string& title, const std::string& text) {
        boxes.push_back(title + "|" + text);
    };
    ValuePtr prefs = loadPrefs("Hygrana Suite", defaultPrefs(), onCorrupt);
    ASSERT_TRUE(prefs->get("Application"));
    EXPECT_TRUE(prefs->get("Application")->get("detailed_log")->asBool());
    EXPECT_FALSE(prefs->get("Application")->get("check_updates")->asBool());
    EXPECT_EQ(prefs->get("localeselect")->asText(), "english");

    ValuePtr stored = Value::map();
    ValuePtr app = Value::map();
    app->set("check_updates", Value::boolean(true));
    stored->set("Application", app);
    writeObjectStreamFile(getPrefsFile("Hygrana Suite"), stored, LineEnd::LF);
    prefs = loadPrefs("Hygrana Suite", defaultPrefs(), onCorrupt);
    EXPECT_FALSE(prefs->get("Application"));
    ASSERT_TRUE(prefs->get("application"));
    EXPECT_TRUE(prefs->get("application")->get("check_updates")->asBool());
    EXPECT_TRUE(boxes.empty());

    for (const std::string bad : {"garbage", "I5\n."}) {
        writeFile(getPrefsFile("Hygrana Suite"), bad);
        prefs = loadPrefs("Hygrana Suite", defaultPrefs(), onCorrupt);
        EXPECT_TRUE(prefs->get("Application")) << bad;
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(
        boxes[0],
        "Corrupted Preferences|Preference file was corrupted.  Reverting to default preferences!");
}

// --- Resources -----------------------------------------------------------------------------

TEST_F(SupportTest, ResourcesAreCopiedOncePerProcessAndCleanedUp) {
    const fs::path res = root_ / "res";
    fs::create_directories(res / "icons");
    writeFile(res / "HYX MCC Standard Check.hyx", "(dp1\n.");
    writeFile(res / "icons" / "connect.png", std::string("\x89PNG\r\n", 6));
    ::setenv("HYX_RESOURCE_DIR", res.c_str(), 1);
    ::setenv("TMPDIR", root_.c_str(), 1);

    EXPECT_EQ(getResource(root_ / "assets", "anything.png"), root_ / "assets" / "anything.png");
    const fs::path first = getResource({}, "HYX MCC Standard Check.hyx");
    EXPECT_EQ(first.filename(), "HYX MCC Standard Check.hyx");  // shown under its own name
    EXPECT_EQ(first.parent_path(), privateTempDir());
    EXPECT_EQ(readFile(first), "(dp1\n.");
    EXPECT_EQ(getResource({}, "HYX MCC Standard Check.hyx"), first);
    fs::remove(first);
    const fs::path second = getResource({}, "HYX MCC Standard Check.hyx");
    EXPECT_TRUE(fs::exists(second));
    EXPECT_EQ(resourceBytes("connect.png"), std::string("\x89PNG\r\n", 6));

    EXPECT_THROW(getResource({}, "../../etc/passwd"), SupportError);
    EXPECT_THROW(getResource({}, "not-a-resource.png"), SupportError);
    EXPECT_THROW(getResource({}, "stop.png"), SupportError);  // known name, file missing

    const fs::path icon = getResource({}, "connect.png");
    cleanup();
    EXPECT_FALSE(fs::exists(second));
    EXPECT_FALSE(fs::exists(icon));
    ::unsetenv("HYX_RESOURCE_DIR");
    ::unsetenv("TMPDIR");
}

TEST_F(SupportTest, FilesBesideTheResourcesAreFoundByPlainName) {
    const fs::path res = root_ / "res";
    fs::create_directories(res / "sub");
    writeFile(res / "book.htb", "zip");
    writeFile(res / "sub" / "deep.htb", "zip");
    writeFile(root_ / "outside.htb", "zip");
    ::setenv("HYX_RESOURCE_DIR", res.c_str(), 1);
    EXPECT_EQ(findInResourceFolders("book.htb"), res / "book.htb");
    for (const char* name : {"deep.htb", "sub/deep.htb", "../outside.htb", "", "sub", "none"}) {
        EXPECT_EQ(findInResourceFolders(name), fs::path()) << name;
    }
    ::unsetenv("HYX_RESOURCE_DIR");
}

// --- Localisation --------------------------------------------------------------------------

TEST(Localization, StringTableAndReverseLookup) {
    const LocalizedString& ready = LC("STAT_RDY");
    EXPECT_TRUE(ready == "Ready");
    EXPECT_FALSE(ready == "Busy");
    EXPECT_EQ(ready.text(), "Ready");
    EXPECT_EQ(LC("STAT_ADDING_SHEET").format({"Sheet1"}), "Adding Sheet \"Sheet1\"...");
    EXPECT_EQ(LC("NO_SUCH_KEY").text(), "NO_SUCH_KEY");

    EXPECT_EQ(ReverseStringLocalization("Ready"), "Ready");
    EXPECT_EQ(ReverseStringLocalization("ready", false), "Ready");
    EXPECT_EQ(ReverseStringLocalization("ready", true), "ready");
    EXPECT_EQ(ReverseStringLocalization("Something else"), "Something else");
    EXPECT_EQ(ReverseStringLocalization(std::vector<std::string>{"Status", "x"}),
              (std::vector<std::string>{"Status", "x"}));
    EXPECT_TRUE(LocaleCaseInsensitiveMatch("READY", "ready"));
    EXPECT_FALSE(LocaleCaseInsensitiveMatch("Ready", "Status"));

    EXPECT_EQ(currentLanguage(), "en");
    ASSERT_EQ(localeMap().size(), 4u);
    EXPECT_EQ(localeMap()[3].code, "fr");
    EXPECT_TRUE(locale_has_ampm());
}

TEST(Localization, FixBadUnicode) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"\xc3\x83\xc2\xbanico", "\xc3\xbanico"},  // Ãºnico -> único
        {"plain ASCII text", "plain ASCII text"},
        {"This text is fine already :\xc3\xbe", "This text is fine already :\xc3\xbe"},
        {"This \xc3\xa2\xe2\x82\xac\xe2\x80\x9d should be an em dash",  // â€” -> —
         "This \xe2\x80\x94 should be an em dash"},
        {"\xc3\x83\xc2\xa0\xc3\x82\xc2\xb2\xc3\x82\xc2\xa0_"
         "\xc3\x83\xc2\xa0\xc3\x82\xc2\xb2\xc3\x82\xc2\xa0",
         "\xe0\xb2\xa0_\xe0\xb2\xa0"},  // two levels: ಠ_ಠ
        {"not such a fan of Charlotte Bront\xc3\xab\xe2\x80\xa6\xe2\x80\x9d",
         "not such a fan of Charlotte Bront\xc3\xab\xe2\x80\xa6\xe2\x80\x9d"},
        {"", ""},
        {"\xff\xfe broken", "\xff\xfe broken"},
    };
    for (const auto& c : cases) EXPECT_EQ(fix_bad_unicode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace hyx

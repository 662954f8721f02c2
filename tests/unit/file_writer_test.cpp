#include "support/file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "model/file_messages.h"
#include "model/object_stream.h"
#include "model/processing.h"
#include "model/test_document.h"
#include "temp_dir.h"

using namespace hyx;
namespace fs = std::filesystem;
using Problem = FileWriteError::Problem;

namespace {

const std::string kBytes = "new content\n";

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

fs::file_type typeOf(const fs::path& p) {
    return fs::symlink_status(p).type();
}

// Entries of the folder other than those the case made: temporary files left behind.
int leftovers(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with(".")) ++n;
    return n;
}

// A FIFO opened for reading without waiting, so a writer can open it.
struct Reader {
    int fd = -1;
    explicit Reader(const fs::path& fifo) { fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK); }
    ~Reader() {
        if (fd >= 0) ::close(fd);
    }
    std::string take() const {
        char buf[256];
        ssize_t n = ::read(fd, buf, sizeof buf);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }
};

// A character device of our own in the scratch folder (the null device's numbers), so no
// test ever writes near a real system file. Needs root; false when it cannot be made.
bool makeNullDevice(const fs::path& p) {
    return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

}  // namespace

// Every kind of thing a path can name, and what writing to it must do.
TEST(FileWriter, ReplacesOnlyRegularFilesAndWritesIntoPipesAndDevices) {
    struct Case {
        const char* name;
        // Makes what the path names in dir; returns the path, or nullopt when it cannot be
        // made here (the case is then skipped).
        std::function<std::optional<fs::path>(const fs::path& dir)> make;
        std::optional<Problem> refused;  // nullopt: written
        // Checks what is left afterwards.
        std::function<void(const fs::path& dir, const fs::path& path)> check;
        WriteOptions options{};
    };
    std::optional<Reader> reader;
    const std::string name244(240, 'n');
    const Case cases[] = {
        {"new file", [](const fs::path& d) { return d / "new.hyx"; }, std::nullopt,
         [](const fs::path&, const fs::path& p) {
             EXPECT_EQ(readAll(p), kBytes);
             EXPECT_EQ(typeOf(p), fs::file_type::regular);
         }},
        {"existing file keeps its permissions",
         [](const fs::path& d) {
             writeAll(d / "old.hyx", "old");
             ::chmod((d / "old.hyx").c_str(), 0640);
             return d / "old.hyx";
         },
         std::nullopt,
         [](const fs::path&, const fs::path& p) {
             EXPECT_EQ(readAll(p), kBytes);
             EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
                       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
         }},
        {"link to a regular file",
         [](const fs::path& d) {
             writeAll(d / "real.hyx", "old");
             fs::create_symlink("real.hyx", d / "link.hyx");
             return d / "link.hyx";
         },
         std::nullopt,
         [](const fs::path& d, const fs::path& p) {
             EXPECT_EQ(typeOf(p), fs::file_type::symlink);
             EXPECT_EQ(readAll(d / "real.hyx"), kBytes);
         }},
        {"dangling link",
         [](const fs::path& d) {
             fs::create_symlink("missing.hyx", d / "dangling.hyx");
             return d / "dangling.hyx";
         },
         Problem::DanglingLink,
         [](const fs::path& d, const fs::path& p) {
             EXPECT_EQ(typeOf(p), fs::file_type::symlink);
             EXPECT_FALSE(fs::exists(d / "missing.hyx"));
         }},
        {"FIFO with a reader",
         [&](const fs::path& d) {
             ::mkfifo((d / "pipe").c_str(), 0600);
             reader.emplace(d / "pipe");
             return d / "pipe";
         },
         std::nullopt,
         [&](const fs::path&, const fs::path& p) {
             EXPECT_EQ(typeOf(p), fs::file_type::fifo);
             EXPECT_EQ(reader->take(), kBytes);
         }},
        {"link to a FIFO with a reader (like /dev/stdout)",
         [&](const fs::path& d) {
             ::mkfifo((d / "pipe").c_str(), 0600);
             reader.emplace(d / "pipe");
             fs::create_symlink(d / "pipe", d / "stdout");
             return d / "stdout";
         },
         std::nullopt,
         [&](const fs::path& d, const fs::path& p) {
             EXPECT_EQ(typeOf(p), fs::file_type::symlink);
             EXPECT_EQ(typeOf(d / "pipe"), fs::file_type::fifo);
             EXPECT_EQ(reader->take(), kBytes);
         }},
        {"FIFO without a reader is refused, not waited on",
         [](const fs::path& d) {
             ::mkfifo((d / "pipe").c_str(), 0600);
             return d / "pipe";
         },
         Problem::NoReader,
         [](const fs::path&, const fs::path& p) { EXPECT_EQ(typeOf(p), fs::file_type::fifo); }},
        {"character device",
         [](const fs::path& d) -> std::optional<fs::path> {
             if (!makeNullDevice(d / "null")) return std::nullopt;
             return d / "null";
         },
         std::nullopt,
         [](const fs::path&, const fs::path& p) {
             EXPECT_EQ(typeOf(p), fs::file_type::character);
         }},
        {"link to a character device",
         [](const fs::path& d) -> std::optional<fs::path> {
             if (!makeNullDevice(d / "null")) return std::nullopt;
             fs::create_symlink(d / "null", d / "out");
             return d / "out";
         },
         std::nullopt,
         [](const fs::path& d, const fs::path& p) {
             EXPECT_EQ(typeOf(p), fs::file_type::symlink);
             EXPECT_EQ(typeOf(d / "null"), fs::file_type::character);
         }},
        {"read-only file",
         [](const fs::path& d) {
             writeAll(d / "ro.hyx", "old");
             ::chmod((d / "ro.hyx").c_str(), 0444);
             return d / "ro.hyx";
         },
         Problem::ReadOnly,
         [](const fs::path&, const fs::path& p) { EXPECT_EQ(readAll(p), "old"); }},
        {"read-only file, replacing agreed",
         [](const fs::path& d) {
             writeAll(d / "ro.hyx", "old");
             ::chmod((d / "ro.hyx").c_str(), 0444);
             return d / "ro.hyx";
         },
         std::nullopt,
         [](const fs::path&, const fs::path& p) {
             EXPECT_EQ(readAll(p), kBytes);
             EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
                       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         WriteOptions{0666, true}},
        {"folder",
         [](const fs::path& d) {
             fs::create_directory(d / "folder.hyx");
             return d / "folder.hyx";
         },
         Problem::Folder, [](const fs::path&, const fs::path& p) { EXPECT_TRUE(fs::is_empty(p)); }},
        {"socket",
         [](const fs::path& d) -> std::optional<fs::path> {
             const fs::path p = d / "sock";
             int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             if (s < 0 || p.string().size() >= sizeof addr.sun_path) return std::nullopt;
             std::strcpy(addr.sun_path, p.c_str());
             bool made = ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
             ::close(s);
             if (!made) return std::nullopt;
             return p;
         },
         Problem::NotAFile,
         [](const fs::path&, const fs::path& p) { EXPECT_EQ(typeOf(p), fs::file_type::socket); }},
        {"missing folder", [](const fs::path& d) { return d / "missing" / "x.hyx"; },
         Problem::System,
         [](const fs::path&, const fs::path& p) { EXPECT_FALSE(fs::exists(p.parent_path())); }},
        {"244-character name, new", [&](const fs::path& d) { return d / (name244 + ".hyx"); },
         std::nullopt, [](const fs::path&, const fs::path& p) { EXPECT_EQ(readAll(p), kBytes); }},
        {"255-character name, replaced",
         [](const fs::path& d) {
             const fs::path p = d / (std::string(251, 'x') + ".hyx");
             writeAll(p, "old");
             return p;
         },
         std::nullopt, [](const fs::path&, const fs::path& p) { EXPECT_EQ(readAll(p), kBytes); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hyx::testsupport::TempDir dir("hyx-writer");
        reader.reset();
        auto path = c.make(dir.path());
        if (!path) {
            std::printf("[ skipped  ] %s: cannot be made here\n", c.name);
            continue;
        }
        std::optional<Problem> problem;
        try {
            writeFileAtomically(*path, kBytes, c.options);
        } catch (const FileWriteError& e) {
            problem = e.problem();
            EXPECT_EQ(std::string(e.what()).rfind("Cannot write " + path->string() + ": ", 0), 0u)
                << e.what();
        }
        EXPECT_EQ(problem, c.refused);
        c.check(dir.path(), *path);
        EXPECT_EQ(leftovers(dir.path()), 0);
        reader.reset();
    }
}

// An interrupted write leaves its temporary file; the next write of the same target removes
// those whose process has ended, and nothing else.
TEST(FileWriter, NextWriteRemovesStaleTemporariesOfItsTarget) {
    hyx::testsupport::TempDir dir;
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    auto name = [](const std::string& base, long pid, const char* tail) {
        return "." + base + "." + std::to_string(pid) + tail;
    };
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {name("a.hyx", gone, ".0.0000abcd.tmp"), true},          // its process has ended
        {name("a.hyx", ::getppid(), ".1.0000abcd.tmp"), false},  // still being written
        {name("a.hyx", ::getpid(), ".7.00000001.tmp"), false},   // ours, perhaps in flight
        {name("b.hyx", gone, ".0.0000abcd.tmp"), false},         // another target's
        {name("a.hyx.bak", gone, ".0.0000abcd.tmp"), false},     // another target's
        {".a.hyx.notes.tmp", false},                             // not a temporary file
        {name("a.hyx", gone, ".0.xyz.tmp"), false},
    };
    for (const auto& c : cases) writeAll(dir.path() / c.name, "partial");
    writeFileAtomically(dir.path() / "a.hyx", kBytes);
    EXPECT_EQ(readAll(dir.path() / "a.hyx"), kBytes);
    for (const auto& c : cases) EXPECT_EQ(!fs::exists(dir.path() / c.name), c.removed) << c.name;
}

// Content made in pieces: the pieces in order; a producer that fails half-way changes nothing
// and leaves no temporary file.
TEST(FileWriter, PiecesAreWrittenInOrderAndAFailedProducerChangesNothing) {
    hyx::testsupport::TempDir dir;
    const fs::path target = dir.path() / "a.hyx";
    writeFileAtomically(target, [](const ByteSink& sink) {
        for (const char* piece : {"one ", "two ", "three"}) sink(piece);
    });
    EXPECT_EQ(readAll(target), "one two three");
    EXPECT_THROW(writeFileAtomically(target,
                                     [](const ByteSink& sink) {
                                         sink("partial");
                                         throw std::runtime_error("the writer failed");
                                     }),
                 std::runtime_error);
    EXPECT_EQ(readAll(target), "one two three");
    EXPECT_EQ(leftovers(dir.path()), 0);
}

TEST(FileWriter, ReadOnlyMeansNoWritePermission) {
    hyx::testsupport::TempDir dir("hyx-writer");
    const fs::path f = dir.path() / "f.hyx";
    writeAll(f, "x");
    EXPECT_FALSE(isReadOnlyFile(f));
    ::chmod(f.c_str(), 0444);
    EXPECT_TRUE(isReadOnlyFile(f));
    fs::create_symlink("f.hyx", dir.path() / "l.hyx");
    EXPECT_TRUE(isReadOnlyFile(dir.path() / "l.hyx"));
    EXPECT_FALSE(isReadOnlyFile(dir.path() / "missing.hyx"));
    EXPECT_FALSE(isReadOnlyFile(dir.path()));
}

// What the boxes say for failures produced by the real reader and writer.
TEST(FileMessages, ReadFailuresInTheUsersWords) {
    hyx::testsupport::TempDir dir("hyx-messages");
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: the file does not exist
        const char* reason;
    };
    const Case cases[] = {
        {"empty.hyx", "", "The file is not a test file: it is empty."},
        {"cut.hyx", "(dp1\r\nS'name'\r\np2\r\nS'Sample",
         "The file is not a test file: it ends "
         "before its last value."},
        {"noend.hyx", "(dp1\r\nS'name'\r\np2\r\nS'x'\r\np3\r\ns",
         "The file is not a test file: it ends before its last value."},
        {"notes.hyx", "This is a text file.\n",
         "The file is not a test file: it is a different "
         "kind of file."},
        {"damaged.hyx", "(dp1\r\nS'name'\r\nZ\r\n.",
         "The file is not a test file: its content "
         "is damaged."},
        {"list.hyx", "(lp1\r\n.", "The file is not a test file: it holds other data."},
        {"RUN1.ISOTHERM", "", "The file is not an isotherm file: it is empty."},
        {"gone.hyx", std::nullopt,
         "The file does not exist; it may have been moved, renamed or deleted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        if (c.content) writeAll(path, *c.content);
        try {
            readTestFile(path);
            ADD_FAILURE() << "read without a failure";
        } catch (const std::exception& e) {
            EXPECT_EQ(openFailureReason(path, e), c.reason) << e.what();
            EXPECT_EQ(openFailureText(path, e),
                      "Could not open " + std::string(c.name) + ".\n" + c.reason);
        }
    }
    // A test description without its data type fails when it is processed: the box says what
    // a user understands, the key's name stays in the run log.
    ValuePtr incomplete = createEmptyData();
    incomplete->erase("dtype");
    try {
        analyzeFileData(*incomplete);
        ADD_FAILURE() << "processed without a failure";
    } catch (const std::exception& e) {
        EXPECT_EQ(openFailureReason(dir.file("a.hyx"), e),
                  "The file is not a complete test file: part of its test description is "
                  "missing.");
    }
    fs::create_directory(dir.path() / "folder.hyx");
    try {
        readTestFile(dir.path() / "folder.hyx");
        ADD_FAILURE() << "read a folder";
    } catch (const std::exception& e) {
        EXPECT_EQ(openFailureReason(dir.file("folder.hyx"), e), "It is a folder, not a file.");
    }
}

TEST(FileMessages, WriteFailuresInTheUsersWords) {
    hyx::testsupport::TempDir dir("hyx-messages");
    const fs::path ro = dir.path() / "ro.hyx";
    writeAll(ro, "x");
    ::chmod(ro.c_str(), 0444);
    fs::create_directory(dir.path() / "folder.hyx");
    fs::create_symlink("missing.hyx", dir.path() / "dangling.hyx");
    ::mkfifo((dir.path() / "pipe.hyx").c_str(), 0600);
    const std::pair<fs::path, const char*> cases[] = {
        {ro, "The file is read-only."},
        {dir.path() / "folder.hyx", "A folder has that name."},
        {dir.path() / "dangling.hyx", "It is a link to a file that does not exist."},
        {dir.path() / "pipe.hyx", "It is a pipe that no program is reading."},
        {dir.path() / "missing" / "x.hyx", "The folder does not exist."},
        {dir.path() / (std::string(300, 'y') + ".hyx"), "The file name is too long."},
    };
    const ValuePtr doc = createEmptyData();
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path.filename().string().substr(0, 40));
        try {
            writeTestFile(path, doc);
            ADD_FAILURE() << "written";
        } catch (const ObjectStreamError& e) {
            EXPECT_EQ(saveFailureReason(e), reason) << e.what();
        }
    }
}

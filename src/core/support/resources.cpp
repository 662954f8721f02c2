/*
 * Finds the program's named resources on disk and hands them out as a path, as bytes or as a
 * temporary copy. A folder list is worked out anew for every lookup, and its order decides which
 * file wins when several folders hold the same name. Names pass a fixed table before the wider
 * search, which also looks into sub-folders. getResource builds on that search: it reads the
 * bytes, writes them to a private file and remembers the path in one mutex-guarded map, which
 * cleanup and the end of the process empty.
 */
#include "support/resources.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>

#include "support/data_dirs.h"
#include "support/support_error.h"

namespace hyx {

namespace {

// Maps a resource name to its copy. The mutex is not recursive and removeAll takes it, so code
// already holding it must not call removeAll.
struct TempCopies {
    std::mutex mutex;
    std::map<std::string, std::filesystem::path, std::less<>> files;

    ~TempCopies() { removeAll(); }
    void removeAll() {
        std::lock_guard lock(mutex);
        std::error_code ec;
        // A failed removal is ignored and its entry is forgotten all the same, so it is not tried
        // again.
        for (const auto& [name, path] : files) std::filesystem::remove(path, ec);
        files.clear();
    }
};

TempCopies& tempCopies() {
    static TempCopies copies;  // its destructor removes the copies when the process ends
    return copies;
}

std::filesystem::path executableDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// A program run from a CMake build tree (the programs at its top, the tests and benchmarks a
// few folders down) also uses the build's own resources and the source tree's, which the
// build links in as "source-resources". Installed programs have neither beside them.
void addBuildTreeFolders(const std::filesystem::path& exeDir,
                         std::vector<std::filesystem::path>& candidates) {
    std::error_code ec;
    std::filesystem::path dir = exeDir;
    // Looks at the program's own folder and up to three parents: for build/tests/unit/prog the
    // third step (up = 2) reaches build.
    for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
        if (std::filesystem::is_regular_file(dir / "CMakeCache.txt", ec) &&
            std::filesystem::is_directory(dir / "source-resources", ec)) {
            // With up at 0 this folder is already a candidate, added by resourceFolders as the one
            // beside the executable.
            if (up > 0) candidates.push_back(dir / "resources");
            candidates.push_back(dir / "source-resources");
            return;
        }
        // The parent of the root is the root itself, so without this stop the loop would test it
        // again.
        if (dir == dir.root_path()) return;
    }
}

}  // namespace

const std::vector<std::string_view>& resourceNames() {
    static const std::vector<std::string_view> names{
        "HYXDownloader.ico",
        "hyx.ico",
        "hyxfile.ico",
        "HYX MCC Standard Check.hyx",
        "WizardInstructions.png",
        "connect.png",
        "disconnect.png",
        "download.png",
        "report.png",
        "table.png",
        "chart.png",
        "wand.png",
        "configure.png",
        "models.png",
        "calculator.png",
        "scan.png",
        "stop.png",
        "add.png",
        "minus.png",
        "up.png",
        "down.png",
        "refresh.png",
        "arrow_blue.png",
        "bulletup.png",
        "bulletdown.png",
        "checked.png",
        "checkbox_yes.png",
        "checkbox_no.png",
        "drop_arrow_hovered.png",
        "drop_arrow_unhovered.png",
        "calendar.bmp",
        "arrows_left_right.cur",
        "gd_bundle.crt",
    };
    return names;
}

bool isResourceName(std::string_view name) {
    const auto& names = resourceNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::filesystem::path> resourceFolders() {
    std::vector<std::filesystem::path> candidates;
    // Only an absolute path counts; a relative or empty value is ignored, so the working directory
    // has no influence.
    if (const char* env = std::getenv("HYX_RESOURCE_DIR"); env && *env == '/') {
        candidates.emplace_back(env);
    }
    if (const auto exeDir = executableDir(); !exeDir.empty()) {
        candidates.push_back(exeDir / "resources");
        candidates.push_back(exeDir.parent_path() / "share" / "hygrana" / "resources");
        addBuildTreeFolders(exeDir, candidates);
    }
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    for (const auto& c : candidates) {
        if (std::filesystem::is_directory(c, ec)) folders.push_back(c);
    }
    return folders;
}

std::filesystem::path findInResourceFolders(std::string_view fileName) {
    // A slash is refused so that the name cannot lead out of the folder, as "../x" would.
    if (fileName.empty() || fileName.find('/') != std::string_view::npos) return {};
    std::error_code ec;
    for (const auto& folder : resourceFolders()) {
        if (std::filesystem::is_regular_file(folder / fileName, ec)) return folder / fileName;
    }
    return {};
}

// Folder order comes before depth: a match in a sub-folder of an earlier folder beats one directly
// inside a later folder.
std::filesystem::path findResourceFile(std::string_view name) {
    if (!isResourceName(name)) throw SupportError("Unknown resource: " + std::string(name));
    std::error_code ec;
    for (const auto& folder : resourceFolders()) {
        if (std::filesystem::is_regular_file(folder / name, ec)) return folder / name;
        // Resources may be sorted into sub-folders (icons, samples, ...).
        for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            // Direct entries have depth 0, so folder/a/b/c/name (depth 3) is still found and
            // anything deeper is passed over.
            if (it.depth() > 3) {
                it.disable_recursion_pending();
                continue;
            }
            if (it->path().filename() == name && it->is_regular_file(ec)) return it->path();
        }
    }
    throw SupportError("The resource file \"" + std::string(name) + "\" is missing.");
}

std::string resourceBytes(std::string_view name) {
    const auto path = findResourceFile(name);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    // A failed open sets the fail state without end of file and throws here; an empty file gives
    // an empty string.
    if (!in && !in.eof()) throw SupportError("Cannot read the resource file " + path.string());
    return buf.str();
}

std::filesystem::path getResource(const std::filesystem::path& assetLoc,
                                  std::string_view assetName) {
    if (!assetLoc.empty()) return assetLoc / assetName;
    TempCopies& copies = tempCopies();
    // Held until the copy is recorded, so two threads asking for the same name cannot write it at
    // the same time.
    std::lock_guard lock(copies.mutex);
    std::error_code ec;
    if (auto it = copies.files.find(assetName); it != copies.files.end()) {
        if (std::filesystem::exists(it->second, ec)) return it->second;
        // The stale entry has to go, since emplace below leaves an existing key untouched.
        copies.files.erase(it);
    }
    const std::string bytes = resourceBytes(assetName);
    // The process's temporary folder is its own, so the copy keeps the resource's name (a
    // document opened from it is shown under that name).
    const std::string tmpl =
        (privateTempDir() / std::filesystem::path(assetName).filename()).string();
    const int fd =
        ::open(tmpl.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        throw SupportError("Cannot write a temporary file: " + std::string(std::strerror(errno)));
    }
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        // A write may take only part: if 4096 of 10000 bytes go out, the next round starts at 4096
        // with 5904 left.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Saved first because close and unlink may change errno.
    const int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(tmpl.c_str());
        throw SupportError("Cannot write a temporary file: " + std::string(std::strerror(err)));
    }
    // Recorded only once complete, so after a failure the next call starts afresh.
    copies.files.emplace(std::string(assetName), tmpl);
    return tmpl;
}

// Paths handed out earlier stop being valid; a later getResource writes a new copy.
void cleanup() {
    tempCopies().removeAll();
}

}  // namespace hyx

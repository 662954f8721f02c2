#include "support/data_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>

namespace hyx {

namespace {

std::filesystem::path homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return std::filesystem::temp_directory_path();
}

}  // namespace

std::filesystem::path localDataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
    return homeDir() / ".local" / "share";
}

std::filesystem::path userDocumentsDir() {
    const std::filesystem::path home = homeDir();
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path config = xdg && *xdg == '/' ? xdg : home / ".config";
    // A line such as XDG_DOCUMENTS_DIR="$HOME/Documents": an absolute path or one below $HOME.
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
    std::ifstream in(config / "user-dirs.dirs");
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(kKey)) continue;
        const std::size_t end = line.rfind('"');
        if (end <= kKey.size()) break;
        std::string dir = line.substr(kKey.size(), end - kKey.size());
        if (dir.starts_with("$HOME/"))
            dir = (home / dir.substr(6)).string();
        else if (!dir.starts_with("/"))
            break;
        std::error_code ec;
        if (std::filesystem::is_directory(dir, ec)) return dir;
        break;
    }
    return home;
}

std::filesystem::path getDataDir(std::string_view appname) {
    return localDataHome() / MAKER_FOLDER / appname;
}

std::filesystem::path ensureDataDir(std::string_view appname) {
    const auto dir = getDataDir(appname);
    createPrivateDirs(dir);
    return dir;
}

void createPrivateDirs(const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return;
    if (dir.has_parent_path() && dir.parent_path() != dir) createPrivateDirs(dir.parent_path());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        throw SupportError("Cannot create the folder " + dir.string() + ": " +
                           std::strerror(errno));
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        throw SupportError("Cannot create the folder " + dir.string() + ": not a folder");
    }
}

namespace {

// The folder this process made for itself; removed with its content when the process ends.
struct ProcessTempDir {
    std::mutex mutex;
    std::filesystem::path dir;

    ~ProcessTempDir() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

ProcessTempDir& processTempDir() {
    static ProcessTempDir folder;
    return folder;
}

bool isPrivateFolder(const std::filesystem::path& dir) {
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

}  // namespace

std::filesystem::path privateTempDir() {
    ProcessTempDir& folder = processTempDir();
    std::lock_guard lock(folder.mutex);
    if (!folder.dir.empty() && isPrivateFolder(folder.dir)) return folder.dir;
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string tmpl = (base / "hygrana-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        throw SupportError("Cannot create a temporary folder in " + base.string() + ": " +
                           std::strerror(errno));
    }
    folder.dir = tmpl;
    return folder.dir;
}

}  // namespace hyx

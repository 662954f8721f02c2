#include "support/data_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

std::filesystem::path privateTempDir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    const std::filesystem::path dir = base / ("hygrana-" + std::to_string(::getuid()));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        throw SupportError("Cannot create the temporary folder " + dir.string() + ": " +
                           std::strerror(errno));
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        throw SupportError("The temporary folder " + dir.string() +
                           " is not a private folder of this user.");
    }
    return dir;
}

}  // namespace hyx

// Where the program keeps its own files: the per-user data folders and a private
// temporary folder. Folders are created with mode 0700 so other users cannot read them.
#pragma once

#include <filesystem>
#include <string_view>

#include "support/app_identity.h"
#include "support/support_error.h"

namespace hyx {

inline constexpr std::string_view APP_NAME = identity::kLongName;  // data folder, logs, settings
inline constexpr std::string_view APP_TITLE = identity::kTitle;    // window title, preferences
inline constexpr std::string_view MAKER_FOLDER = identity::kMakerFolder;

// The user's local application data folder: $XDG_DATA_HOME when it is an absolute path,
// else ~/.local/share (the home folder from $HOME or the password database).
std::filesystem::path localDataHome();
// localDataHome()/Quorvane/<appname>; not created here.
std::filesystem::path getDataDir(std::string_view appname);
// The same, created (with its parents) when missing.
std::filesystem::path ensureDataDir(std::string_view appname);
// Creates a folder and its parents with mode 0700; throws SupportError with the reason.
void createPrivateDirs(const std::filesystem::path& dir);

// The program's private temporary folder, <system temp>/hygrana-<uid>, created with mode
// 0700 and checked to be a real folder owned by this user and closed to others (throws
// SupportError otherwise, e.g. when another user planted it).
std::filesystem::path privateTempDir();

}  // namespace hyx

namespace hyx {

// Writes bytes to a temporary file beside the target (mode 0600) and renames it over the
// target, so an existing file is replaced only by complete content. Throws SupportError with
// the system's reason.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace hyx

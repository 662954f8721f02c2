// Where the program keeps its own files: the per-user data folders and a private
// temporary folder. Folders are created with mode 0700 so other users cannot read them.
#pragma once

#include <filesystem>
#include <string_view>

#include "support/app_identity.h"
#include "support/file_writer.h"
#include "support/support_error.h"

namespace hyx {

inline constexpr std::string_view APP_NAME = identity::kLongName;  // data folder, logs, settings
inline constexpr std::string_view APP_TITLE = identity::kTitle;    // window title, preferences
inline constexpr std::string_view MAKER_FOLDER = identity::kMakerFolder;

// The user's local application data folder: $XDG_DATA_HOME when it is an absolute path,
// else ~/.local/share (the home folder from $HOME or the password database).
std::filesystem::path localDataHome();
// The user's documents folder: XDG_DOCUMENTS_DIR of the desktop's user-dirs.dirs (in
// $XDG_CONFIG_HOME, else ~/.config) when it names an existing folder, else the home folder.
std::filesystem::path userDocumentsDir();
// localDataHome()/Quorvane/<appname>; not created here.
std::filesystem::path getDataDir(std::string_view appname);
// The same, created (with its parents) when missing.
std::filesystem::path ensureDataDir(std::string_view appname);
// Creates a folder and its parents with mode 0700; throws SupportError with the reason.
void createPrivateDirs(const std::filesystem::path& dir);

// The process's private temporary folder: a fresh <system temp>/hygrana-XXXXXX made with
// mkdtemp (mode 0700) on first use, so a folder another user planted is never used. Made
// again when it vanished or was opened up; removed with its content when the process ends.
// Throws SupportError when no folder can be created. Thread-safe.
std::filesystem::path privateTempDir();

}  // namespace hyx

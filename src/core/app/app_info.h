// Fixed names and the version of the desktop program.
#pragma once

#include <string>

namespace hyx::app {

inline constexpr const char* kTitle = "Hygrana Suite";
inline constexpr const char* kShortName = "HYXDownloader";
inline constexpr const char* kLongName = "HYX Downloader";
inline constexpr const char* kHelpFile = "hyxdownloader.htb";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionBuild = 1391;

// "1.0.1391"
std::string versionStr();
// "Hygrana Suite 1.0.1391"
std::string titleWithVersion();

}  // namespace hyx::app

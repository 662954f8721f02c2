// Fixed names and the version of the desktop program, from the build's one definition.
#pragma once

#include <filesystem>
#include <string>

#include "support/app_identity.h"

namespace hyx::app {

inline constexpr const char* kTitle = identity::kTitle;
inline constexpr const char* kShortName = identity::kShortName;
inline constexpr const char* kLongName = identity::kLongName;
inline constexpr const char* kHelpFile = identity::kHelpFile;
inline constexpr int kVersionMajor = identity::kVersionMajor;
inline constexpr int kVersionMinor = identity::kVersionMinor;
inline constexpr int kVersionBuild = identity::kVersionBuild;

// "1.0.1391"
std::string versionStr();
// "Hygrana Suite 1.0.1391"
std::string titleWithVersion();

// The licence under which the program is given to its users.
inline constexpr const char* kLicence =
    "Hygrana Suite is proprietary software of Quorvane. All rights reserved.\n"
    "It may be used with Quorvane HYX instruments under the terms of the licence agreement "
    "that came with the instrument.";
// "Version 1.0.1391 (build 1391 of Jan  2 2027)"
std::string versionAndBuild();
// The About box's text below the name: what the program is for, where the help book and
// the run logs are (helpBook empty: the help book is not installed).
std::string aboutDetails(const std::filesystem::path& helpBook,
                         const std::filesystem::path& logFolder);

}  // namespace hyx::app

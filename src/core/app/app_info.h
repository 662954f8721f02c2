// Fixed names and the version of the desktop program, from the build's one definition.
#pragma once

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

}  // namespace hyx::app

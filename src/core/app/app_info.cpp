#include "app/app_info.h"

namespace hyx::app {

std::string versionStr() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionBuild);
}

std::string titleWithVersion() {
    return std::string(kTitle) + " " + versionStr();
}

}  // namespace hyx::app

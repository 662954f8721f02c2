#include "app/app_info.h"

namespace hyx::app {

std::string versionStr() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionBuild);
}

std::string titleWithVersion() {
    return std::string(kTitle) + " " + versionStr();
}

std::string versionAndBuild() {
    return "Version " + versionStr() + " (build " + std::to_string(kVersionBuild) + " of " +
           __DATE__ + ")";
}

std::string aboutDetails(const std::filesystem::path& helpBook,
                         const std::filesystem::path& logFolder) {
    std::string text = versionAndBuild() + "\n\n";
    text += "The desktop companion of the HYX vapour-sorption instrument.\n\n";
    text += "Help book: " + (helpBook.empty() ? std::string("not installed") : helpBook.string()) +
            "\n";
    text += "Run logs: " + logFolder.string();
    return text;
}

}  // namespace hyx::app

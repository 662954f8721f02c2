// The update checks: the version file that names the newest program and firmware versions,
// the comparison with what runs here, and the answer shown to the user. Nothing here knows a
// server address: it comes from the preferences file or the command line.
#pragma once

#include <compare>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"
#include "support/http_client.h"

namespace hyx::app {

// A version file or version text that cannot be used; the message says what is wrong.
class UpdateError : public HyxError {
public:
    using HyxError::HyxError;
};

// A program version X.Y.Z, compared number by number (1.10.0 is newer than 1.9.0).
struct Version {
    long major = 0, minor = 0, patch = 0;
    auto operator<=>(const Version&) const = default;
    std::string str() const;
};
// "1.0.1391" -> {1, 0, 1391}; anything else (missing parts, signs, blanks, letters, a fourth
// part) throws UpdateError naming the text.
Version parseVersion(std::string_view text);

// A firmware version: dotted whole numbers of any length ("1.52.20"); absent for anything
// else. Compared from the left, a shorter one being the smaller when it leads the other.
std::optional<std::vector<long>> parseFirmware(std::string_view text);

// {"version": "X.Y.Z", "url": "...", "notes": "...", "firmware": {"HYX": "1.52.20"}}
// "version" is required; the others may be missing. A "url" that is not http:// or https://
// is dropped (so nothing but a web page is ever opened from the file).
struct VersionFile {
    Version version;
    std::string url;
    std::string notes;
    std::map<std::string, std::string> firmware;  // instrument model -> newest firmware
};
// Throws UpdateError: not JSON, not an object, "version" missing or not X.Y.Z, a field of the
// wrong type.
VersionFile parseVersionFile(std::string_view json);

// What a check tells the user.
struct UpdateAnswer {
    enum class Kind {
        NotConfigured,  // no update address: updates come through the package manager
        Latest,         // nothing newer
        Available,      // a newer version; url (may be empty) is its download page
        Failed,         // the check itself failed; text says why
    };
    Kind kind = Kind::Failed;
    std::string title;
    std::string text;
    std::string url;
};

inline constexpr const char* kSoftwareUpdatesTitle = "Software Updates";
inline constexpr const char* kFirmwareUpdatesTitle = "Firmware Updates";
inline constexpr const char* kUpdateCheckFailedTitle = "Update Check Failed";

// The version file fetched from url. Throws HttpError or UpdateError.
VersionFile fetchVersionFile(HttpClient& http, const std::string& url);

// The software check against our version (empty url: not configured). Never throws: a
// failure is an answer of kind Failed.
UpdateAnswer checkSoftwareUpdates(HttpClient& http, const std::string& url,
                                  const std::string& ourVersion);
// The same file's firmware entry for the instrument model against the firmware it reported
// ("HYX 1.52.20" or "1.52.20"; "Unknown" when it could not be read).
UpdateAnswer checkFirmwareUpdates(HttpClient& http, const std::string& url,
                                  const std::string& model, const std::string& firmwareText);

// The answers of a fetched file, for callers that fetched it themselves.
UpdateAnswer softwareAnswer(const VersionFile& file, const Version& ours);
UpdateAnswer firmwareAnswer(const VersionFile& file, const std::string& model,
                            const std::string& firmwareText);

}  // namespace hyx::app

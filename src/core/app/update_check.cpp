/*
 * Compares the software or an instrument's firmware with a version file fetched over HTTP and
 * words the result as an UpdateAnswer. Both checks go through guarded(), which answers an empty
 * address without a request, otherwise fetches and parses the file and passes it to the
 * comparison. A HyxError on that way becomes a Failed answer instead of reaching the caller. The
 * parsing and answer functions need no network and can be called on their own.
 */
#include "app/update_check.h"

#include <nlohmann/json.hpp>

#include "support/external_open.h"

namespace hyx::app {

namespace {

// Whole numbers separated by single dots; nothing else (no sign, blank or empty part).
std::optional<std::vector<long>> dottedNumbers(std::string_view text) {
    // Each pass reads one run of digits and then expects the end or a dot. "1.52.20" gives {1, 52,
    // 20}, while "", "1.", "1..2" and "v1" fail because a part has no digits.
    std::vector<long> parts;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        long n = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Tested before the next digit is added, so a part can reach 999,999,999, which fits a
            // 32-bit long, and one more digit is refused before it could overflow.
            if (n > 99'999'999) return std::nullopt;
            n = n * 10 + (text[i] - '0');
            ++i;
        }
        if (i == start) return std::nullopt;
        parts.push_back(n);
        if (i == text.size()) return parts;
        if (text[i] != '.') return std::nullopt;
        ++i;
    }
}

// Written from the numbers, not the original text, so leading zeros vanish: "1.05" is shown as
// "1.5".
std::string joined(const std::vector<long>& parts) {
    std::string s;
    for (std::size_t i = 0; i < parts.size(); ++i) s += (i ? "." : "") + std::to_string(parts[i]);
    return s;
}

// A missing field and a null one both give an empty text; a value of another type is an error.
std::string textField(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_string())
        throw UpdateError(std::string("The version file's \"") + key + "\" is not a text.");
    return it->get<std::string>();
}

UpdateAnswer failed(const std::string& why) {
    return {UpdateAnswer::Kind::Failed, kUpdateCheckFailedTitle, why, {}};
}

UpdateAnswer notConfigured(const char* title) {
    // Compares the contents, as == on two char pointers would compare addresses.
    if (std::string_view(title) == kFirmwareUpdatesTitle) {
        return {UpdateAnswer::Kind::NotConfigured,
                title,
                "No update address is set (update_url in the preferences file), so the program "
                "cannot look for newer firmware. Quorvane support tells you about firmware "
                "updates for your instrument.",
                {}};
    }
    return {UpdateAnswer::Kind::NotConfigured,
            title,
            "Updates of Hygrana Suite come through your system's package manager.\n\n"
            "No update address is set (update_url in the preferences file), so the program "
            "does not look for updates itself.",
            {}};
}

template <class Check>
UpdateAnswer guarded(HttpClient& http, const std::string& url, const char* title, Check check) {
    if (url.empty()) return notConfigured(title);
    try {
        // check runs inside the try as well, so a HyxError from the comparison is answered like
        // one from the fetch.
        return check(fetchVersionFile(http, url));
    } catch (const HyxError& e) {
        return failed(e.what());
    }
}

}  // namespace

std::string Version::str() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

Version parseVersion(std::string_view text) {
    auto parts = dottedNumbers(text);
    if (!parts || parts->size() != 3) {
        throw UpdateError("\"" + std::string(text) +
                          "\" is not a version number of the form X.Y.Z (such as 1.2.3).");
    }
    return {(*parts)[0], (*parts)[1], (*parts)[2]};
}

std::optional<std::vector<long>> parseFirmware(std::string_view text) {
    return dottedNumbers(text);
}

VersionFile parseVersionFile(std::string_view json) {
    // With exceptions turned off, malformed text yields a discarded value, which is then reported
    // as an UpdateError.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded()) throw UpdateError("The version file is not valid JSON.");
    if (!j.is_object()) throw UpdateError("The version file does not hold a JSON object.");
    // A null version passes this test, turns into an empty text below and is refused by
    // parseVersion.
    if (!j.contains("version")) throw UpdateError("The version file names no \"version\".");
    VersionFile file;
    const std::string version = textField(j, "version");
    try {
        file.version = parseVersion(version);
    } catch (const UpdateError& e) {
        // The prefix tells a bad version in the file from a bad version of the program, which
        // parseVersion words the same way.
        throw UpdateError(std::string("The version file's version: ") + e.what());
    }
    file.url = textField(j, "url");
    // An address that is not a web link is dropped without an error, so the version is still
    // reported, only without a link.
    if (!file.url.empty() && classifyLink(file.url) != LinkKind::Web) file.url.clear();
    file.notes = textField(j, "notes");
    if (auto it = j.find("firmware"); it != j.end() && !it->is_null()) {
        if (!it->is_object())
            throw UpdateError("The version file's \"firmware\" is not a map of models.");
        // One entry that is not a text rejects the whole file, for a software check too; whether
        // the text is a valid number is tested only for the model asked about.
        for (const auto& [model, value] : it->items()) {
            if (!value.is_string())
                throw UpdateError("The version file's firmware for " + model + " is not a text.");
            file.firmware[model] = value.get<std::string>();
        }
    }
    return file;
}

VersionFile fetchVersionFile(HttpClient& http, const std::string& url) {
    return parseVersionFile(http.get(url));
}

UpdateAnswer softwareAnswer(const VersionFile& file, const Version& ours) {
    // A program newer than the file also counts as the latest, so no older version is offered.
    if (file.version <= ours) {
        return {UpdateAnswer::Kind::Latest,
                kSoftwareUpdatesTitle,
                "You have the latest version (" + ours.str() + ")",
                {}};
    }
    std::string text =
        "Version " + file.version.str() + " is available\nYou have version " + ours.str() + ".";
    if (!file.notes.empty()) text += "\n\n" + file.notes;
    return {UpdateAnswer::Kind::Available, kSoftwareUpdatesTitle, text, file.url};
}

UpdateAnswer firmwareAnswer(const VersionFile& file, const std::string& model,
                            const std::string& firmwareText) {
    auto listed = file.firmware.find(model);
    if (listed == file.firmware.end())
        return failed("The version file lists no firmware for the " + model + ".");
    auto newest = parseFirmware(listed->second);
    if (!newest) {
        return failed("The version file's firmware for the " + model + " (\"" + listed->second +
                      "\") is not a version number.");
    }
    // The instrument reports "HYX 1.52.20"; the number is its last word.
    std::string number = firmwareText;
    // "HYX 1.52.20" becomes "1.52.20". A text without a blank is used whole, and one ending in a
    // blank leaves nothing, which parseFirmware refuses.
    if (auto blank = number.find_last_of(' '); blank != std::string::npos)
        number = number.substr(blank + 1);
    auto have = parseFirmware(number);
    if (!have) {
        return failed("The instrument's firmware version (\"" + firmwareText +
                      "\") could not be read, so it cannot be compared.");
    }
    // Vectors compare part by part as numbers, so 1.52.20 is newer than 1.52.3. When one is the
    // start of the other, the shorter is the older: 1.52 comes before 1.52.0.
    if (*newest <= *have) {
        return {UpdateAnswer::Kind::Latest,
                kFirmwareUpdatesTitle,
                "The " + model + " has the latest firmware (" + joined(*have) + ")",
                {}};
    }
    return {UpdateAnswer::Kind::Available, kFirmwareUpdatesTitle,
            "Firmware " + joined(*newest) + " is available for the " + model +
                "\nThe instrument has firmware " + joined(*have) + ".",
            file.url};
}

UpdateAnswer checkSoftwareUpdates(HttpClient& http, const std::string& url,
                                  const std::string& ourVersion) {
    return guarded(http, url, kSoftwareUpdatesTitle, [&](const VersionFile& f) {
        // Our own version is parsed only here, after the fetch, so that an error in it is thrown
        // inside guarded().
        return softwareAnswer(f, parseVersion(ourVersion));
    });
}

UpdateAnswer checkFirmwareUpdates(HttpClient& http, const std::string& url,
                                  const std::string& model, const std::string& firmwareText) {
    return guarded(http, url, kFirmwareUpdatesTitle,
                   [&](const VersionFile& f) { return firmwareAnswer(f, model, firmwareText); });
}

}  // namespace hyx::app

// The settings file (JSON: window place and size, last port) and the read-only preferences
// file (object stream) in the per-user data folder.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace hyx {

// "<title> settings.json.dat" in the title's data folder, which is created when missing.
std::filesystem::path getSettingsFile(std::string_view title);

// The settings map; empty when there is no file or it cannot be read (then the reason is
// logged as "Failed to load settings file: ..."). Older files without ".json" in the name,
// and the older form `settings = {...}` (a literal, never run as a program), are read too.
// Loading never writes the file.
nlohmann::json loadSettings(std::string_view title);
// Parses settings text as loadSettings does; throws SupportError with the reason.
nlohmann::json parseSettingsText(std::string_view text);
// Writes the map as JSON (keys sorted, 4-blank indentation, ASCII) and a line end, replacing
// the file atomically. Throws SupportError with the system's reason.
void saveSettings(std::string_view title, const nlohmann::json& settings);

// A whole-number setting, or the fallback when absent or not a number.
int settingInt(const nlohmann::json& settings, const std::string& k, int fallback);
std::string settingText(const nlohmann::json& settings, const std::string& k,
                        const std::string& fallback = {});

// The preferences folder (created when missing) and file.
std::filesystem::path getPrefsDir(std::string_view title);
std::filesystem::path getPrefsFile(std::string_view title);
}  // namespace hyx

#include "app/preferences.h"

#include <cctype>
#include <filesystem>

#include "model/object_stream.h"
#include "support/localization.h"
#include "support/log.h"
#include "support/settings.h"
#include "support/support_error.h"

namespace hyx {

ValuePtr defaultPrefs() {
    ValuePtr app = Value::map();
    app->set("detailed_log", Value::boolean(true));
    app->set("check_updates", Value::boolean(false));
    ValuePtr prefs = Value::map();
    prefs->set("Application", app);
    return prefs;
}

ValuePtr loadPrefs(std::string_view title, const ValuePtr& defaults,
                   const std::function<void(const std::string&, const std::string&)>& onCorrupt) {
    auto withLocale = [](ValuePtr prefs) {
        if (!prefs || prefs->kind() != Kind::Map) prefs = Value::map();
        prefs->set("localeselect", Value::text(std::string(currentLanguageName())));
        return prefs;
    };
    std::filesystem::path path;
    try {
        path = getPrefsFile(title);
    } catch (const SupportError& e) {
        logPrint(e.what());
        return withLocale(defaults ? defaults->clone() : defaultPrefs());
    }
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return withLocale(defaults ? defaults->clone() : defaultPrefs());
    }
    try {
        ValuePtr prefs = readObjectStreamFile(path);
        if (!prefs || prefs->kind() != Kind::Map) throw ObjectStreamError("not a map");
        for (auto& [k, v] : prefs->entries()) {
            if (k && k->isText()) {
                std::string lower = k->asText();
                for (char& c : lower)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                k = k->kind() == Kind::WideText ? Value::wide(lower) : Value::text(lower);
            }
        }
        return withLocale(prefs);
    } catch (const std::exception& e) {
        logPrint(std::string("Failed to load preferences: ") + e.what());
        if (onCorrupt) {
            onCorrupt(LC("ERR_CORRUPT_PREF_TITLE").text(),
                      "Preference file was corrupted.  Reverting to default preferences!");
        }
        return withLocale(defaults ? defaults->clone() : defaultPrefs());
    }
}

}  // namespace hyx

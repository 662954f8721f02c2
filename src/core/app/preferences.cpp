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
    app->set("update_url", Value::text(""));
    app->set("support_address", Value::text(""));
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

namespace {

ValuePtr applicationEntry(const ValuePtr& prefs, std::string_view key) {
    if (!prefs || prefs->kind() != Kind::Map) return nullptr;
    for (const char* group : {"application", "Application"}) {
        ValuePtr g = prefs->get(group);
        if (g && g->kind() == Kind::Map && g->has(key)) return g->get(key);
    }
    return nullptr;
}

}  // namespace

std::string applicationPref(const ValuePtr& prefs, std::string_view key) {
    ValuePtr v = applicationEntry(prefs, key);
    if (!v || !v->isText()) return {};
    std::string text = v->asText();
    // Blanks around an address typed into the file are not part of it.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool applicationFlag(const ValuePtr& prefs, std::string_view key, bool fallback) {
    ValuePtr v = applicationEntry(prefs, key);
    if (!v || v->kind() != Kind::Bool) return fallback;
    return v->asBool();
}

}  // namespace hyx

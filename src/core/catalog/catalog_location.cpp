/*
 * Decides where the catalog lives and which database a location means. chosenCatalogLocation picks
 * the text and parseCatalogLocation sorts it into PostgreSQL or SQLite. A URI keeps its password
 * for the connection, while shownCatalogLocation gives the form for messages.
 */
#include "catalog/catalog_location.h"

#include <cstdlib>

#include "catalog/catalog_error.h"
#include "support/data_dirs.h"

namespace hyx {

namespace {

bool startsWith(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool isUri(const std::string& s) {
    return startsWith(s, "postgresql://") || startsWith(s, "postgres://");
}

// The URI without the password of its user part and without a "password" parameter.
std::string withoutPassword(const std::string& uri, bool* found) {
    std::string out = uri;
    const std::size_t start = out.find("://") + 3;
    std::size_t end = out.find_first_of("/?#", start);
    if (end == std::string::npos) end = out.size();
    const std::size_t at = out.rfind('@', end - 1);
    if (at != std::string::npos && at >= start) {
        const std::size_t colon = out.find(':', start);
        // The colon must come before the @: in "lab@host:5432" it introduces the port and stays.
        if (colon != std::string::npos && colon < at) {
            out.erase(colon, at - colon);
            if (found) *found = true;
        }
    }
    const std::size_t q = out.find('?');
    if (q == std::string::npos) return out;
    std::string query = out.substr(q + 1), kept;
    std::size_t pos = 0;
    // The last parameter sets pos to size + 1, which ends the loop. Empty parameters are dropped.
    while (pos <= query.size()) {
        std::size_t amp = query.find('&', pos);
        if (amp == std::string::npos) amp = query.size();
        const std::string param = query.substr(pos, amp - pos);
        if (startsWith(param, "password=")) {
            if (found) *found = true;
        } else if (!param.empty()) {
            kept += (kept.empty() ? "" : "&") + param;
        }
        pos = amp + 1;
    }
    // The question mark goes too and returns only if a parameter was kept.
    out.erase(q);
    if (!kept.empty()) out += "?" + kept;
    return out;
}

}  // namespace

std::string shownCatalogLocation(const std::string& location) {
    return isUri(location) ? withoutPassword(location, nullptr) : location;
}

bool catalogUriHasPassword(const std::string& location) {
    bool found = false;
    if (isUri(location)) withoutPassword(location, &found);
    return found;
}

CatalogLocation parseCatalogLocation(const std::string& location) {
    if (isUri(location)) return {CatalogLocation::Kind::PostgreSQL, location};
    const std::string ext = ".sqlite";
    // The strict comparison refuses a bare ".sqlite" without a name.
    if (location.size() > ext.size() &&
        location.compare(location.size() - ext.size(), ext.size(), ext) == 0)
        return {CatalogLocation::Kind::SQLite, location};
    throw CatalogOpenError(shownCatalogLocation(location),
                           "give a path ending in .sqlite or a postgresql:// address");
}

std::string defaultCatalogLocation() {
    return (getDataDir(APP_NAME) / "catalog.sqlite").string();
}

// The given text wins over HYX_CATALOG, which wins over the default; an empty variable counts as
// unset.
std::string chosenCatalogLocation(const std::string& given) {
    if (!given.empty()) return given;
    const char* env = std::getenv("HYX_CATALOG");
    if (env && *env) return env;
    return defaultCatalogLocation();
}

}  // namespace hyx

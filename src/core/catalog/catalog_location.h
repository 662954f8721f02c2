// Where a catalog lives: an SQLite file (a path ending in ".sqlite") or a PostgreSQL server
// (a "postgresql://" or "postgres://" connection URI).
#pragma once

#include <string>

namespace hyx {

struct CatalogLocation {
    enum class Kind { SQLite, PostgreSQL };
    Kind kind = Kind::SQLite;
    std::string target;  // the path or the URI as given
};

// The location for messages, settings and logs: a URI without any password (in its user part
// or as a "password" parameter); a path as it stands.
std::string shownCatalogLocation(const std::string& location);
// True when a PostgreSQL URI carries a password of its own.
bool catalogUriHasPassword(const std::string& location);

// Throws CatalogOpenError for a text that is neither a ".sqlite" path nor a PostgreSQL URI.
CatalogLocation parseCatalogLocation(const std::string& location);

// "catalog.sqlite" in the per-user data folder, beside the settings file.
std::string defaultCatalogLocation();
// The location given on the command line, else $HYX_CATALOG, else the default.
std::string chosenCatalogLocation(const std::string& given);

}  // namespace hyx

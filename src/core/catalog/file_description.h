// What the catalog records about a test or isotherm file, read from the file itself.
#pragma once

#include <filesystem>
#include <string>

#include "catalog/catalog_records.h"

namespace hyx {

// True for the names the catalog files: ".hyx" and ".isotherm", in any case.
bool isCatalogFileName(const std::filesystem::path& path);

// Reads the file once: its absolute path, kind (by the name), content hash, sample name,
// serial, firmware, method, record and stage counts and first and last record times; filed
// and updated are left empty. Throws CatalogError with the reason when the file cannot be
// read or holds no test or isotherm map.
CatalogEntry describeCatalogFile(const std::filesystem::path& path);

// Local wall-clock time "YYYY-MM-DDTHH:MM:SS" of a time stamp in the files' time base.
std::string catalogTimeText(std::int64_t quorSeconds);
// "Now" in the same form.
std::string catalogNow();

}  // namespace hyx

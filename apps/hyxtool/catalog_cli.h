// The catalog as the commands use it: chosen by --catalog (taken out by main into
// $HYX_CATALOG) or $HYX_CATALOG, else the per-user default; and the audit events of the
// files a command wrote.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog.h"

namespace hyxtool {

// Opens the chosen catalog. Throws hyx::CatalogOpenError.
std::unique_ptr<hyx::Catalog> openChosenCatalog();

// Runs a command of the catalog: prints "hyxtool NAME: Cannot open the catalog ..." and
// gives exit 2 when the catalog cannot be opened; the command's exit code otherwise.
int withCatalog(const std::string& name, const std::function<int(hyx::Catalog&)>& run);

// Audits the files a command writes while it lives: one "write" event per file, named after
// the command, appended when it ends. A catalog that cannot be written is said once on
// standard error; the command's outcome stays as it was.
class WriteAudit {
public:
    explicit WriteAudit(const std::string& command);
    ~WriteAudit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// "YYYY-MM-DD" or a usage error naming the option.
std::string takeDateOption(std::vector<std::string>& args, const std::string& name);
// "text" (the default) or "json".
bool takeJsonFormat(std::vector<std::string>& args);

}  // namespace hyxtool

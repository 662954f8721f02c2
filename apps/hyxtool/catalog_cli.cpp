/*
 * Opens the catalog for the commands that need it, turning a failed open into exit code 2, and
 * records the files a command writes. WriteAudit's constructor installs a listener that collects a
 * path and content hash for each write reported, and its destructor removes the listener and
 * appends the collected writes as events. The catalog is opened for this only at the end, and only
 * when something was written. The option helpers take an option out of the argument list and check
 * its value.
 */
#include "catalog_cli.h"

#include <filesystem>
#include <iostream>
#include <mutex>

#include "args.h"
#include "catalog/catalog_error.h"
#include "catalog/catalog_location.h"
#include "catalog/sha256.h"
#include "command.h"
#include "support/write_events.h"

namespace hyxtool {

std::unique_ptr<hyx::Catalog> openChosenCatalog() {
    return hyx::Catalog::open(hyx::chosenCatalogLocation({}));
}

int withCatalog(const std::string& name, const std::function<int(hyx::Catalog&)>& run) {
    std::unique_ptr<hyx::Catalog> catalog;
    try {
        // Only the opening sits inside the try, so an exception thrown by run passes on to the
        // caller.
        catalog = openChosenCatalog();
    } catch (const hyx::CatalogOpenError& e) {
        std::cerr << "hyxtool " << name << ": " << e.what() << "\n";
        return 2;
    }
    return run(*catalog);
}

// The listener holds a plain pointer to this object, which therefore stays at one heap address
// until the listener is gone.
struct WriteAudit::Impl {
    std::string command;
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> written;  // path, content hash
    hyx::WriteCommandScope scope;
    explicit Impl(const std::string& c) : command(c), scope(c) {}
};

WriteAudit::WriteAudit(const std::string& command) : impl_(std::make_unique<Impl>(command)) {
    Impl* impl = impl_.get();
    hyx::setFileWrittenListener(
        [impl](const std::filesystem::path& path, const std::string&) {
            std::error_code ec;
            std::filesystem::path absolute = std::filesystem::absolute(path, ec);
            std::string sha;
            try {
                sha = hyx::sha256OfFile(path);
            } catch (const hyx::CatalogError&) {
                // Gone or unreadable already: the write is recorded without a hash.
            }
            std::lock_guard<std::mutex> guard(impl->lock);
            impl->written.emplace_back((ec ? path : absolute.lexically_normal()).string(), sha);
        });
}

WriteAudit::~WriteAudit() {
    // Comes first because the listener points into impl_, and nothing may add to the list while it
    // is walked below.
    hyx::setFileWrittenListener({});
    if (impl_->written.empty()) return;
    // An exception leaving a destructor would end the program, so a failure becomes a message.
    try {
        auto catalog = openChosenCatalog();
        for (const auto& [path, sha] : impl_->written)
            catalog->appendEvent(hyx::audit::write, path, sha, impl_->command);
    } catch (const std::exception& e) {
        std::cerr << "hyxtool " << impl_->command
                  << ": the audit trail was not written: " << e.what() << "\n";
    }
}

std::string takeDateOption(std::vector<std::string>& args, const std::string& name) {
    std::string v = takeOption(args, name);
    if (!v.empty() && !hyx::isCatalogDate(v))
        throw UsageError{name + " needs a date YYYY-MM-DD, not '" + v + "'"};
    return v;
}

bool takeJsonFormat(std::vector<std::string>& args) {
    const std::string f = takeOption(args, "--format");
    if (f.empty() || f == "text") return false;
    if (f == "json") return true;
    throw UsageError{"--format is text or json, not '" + f + "'"};
}

}  // namespace hyxtool

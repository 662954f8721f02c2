// The desktop's lab catalog. Filing and audit events are queued and done on a worker thread
// of their own, so opening, saving and downloading never wait for the database. A catalog
// that cannot be reached is said once (through `notify`); the queued work stays and is done
// as soon as the catalog can be reached again (tried again with the next piece of work, and
// every 30 s). Quitting waits for the queue while the catalog answers; work still queued for
// a catalog that cannot be reached is kept in the pending file (keepPendingIn) and done by the
// next run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "catalog/catalog.h"

namespace hyx::app {

// The settings key of the catalog's location; absent means the default local catalog.
inline constexpr const char* kCatalogSettingKey = "catalog";
// $HYX_CATALOG, else the setting, else catalog.sqlite in the data folder.
std::string desktopCatalogLocation(const nlohmann::json& settings);

class CatalogService {
public:
    // Called on the worker thread with a status-bar text; marshal it to the window.
    using Notify = std::function<void(const std::string&)>;

    explicit CatalogService(std::string location, Notify notify = {});
    ~CatalogService();
    CatalogService(const CatalogService&) = delete;
    CatalogService& operator=(const CatalogService&) = delete;

    std::string location() const;
    // Later work goes to the new location.
    void setLocation(const std::string& location);

    // Files a test or isotherm file (added, updated or left alone).
    void fileFile(const std::string& path);
    // A file the program wrote, named by its command ("save", "export", ...).
    void recordWrite(const std::string& path, const std::string& sha256,
                     const std::string& command);
    // A standard check, and the offset stored into the test (the copy written at path).
    void recordCheck(const StandardCheckRow& check);
    void recordOffset(const std::string& path, double offset);

    // Records every file the program writes from now on (writeFileAtomically): under the
    // running command's name, else named by its kind ("save" for tests, "isotherm", "export",
    // "report", "chart"). Files inside the ignored folders (backups, settings) are left out.
    void listenToWrites(std::vector<std::filesystem::path> ignoredFolders);

    // Work still queued when the service ends goes into `file` (JSON), and work found there is
    // queued again now (the file is then removed), so quitting while the catalog cannot be
    // reached loses nothing. A file that cannot be read is logged and left as it is.
    void keepPendingIn(std::filesystem::path file);

    // Waits until the queue is done; false when the catalog cannot be reached (the work stays
    // queued). For quitting and for tests.
    bool flush();
    std::size_t pending() const;

    // A connection of its own for a window's queries, on the calling thread. Throws
    // CatalogOpenError.
    std::unique_ptr<Catalog> openForQueries() const;

private:
    struct Task {
        std::string what;  // for the log
        std::function<void(Catalog&)> run;
        nlohmann::json saved;  // the same work as data, for the pending file
    };
    void enqueue(Task task);
    void requeue(const nlohmann::json& saved);
    void savePending();
    void work();

    mutable std::mutex lock_;
    std::condition_variable wake_, idle_;
    std::deque<Task> queue_;
    std::string location_;
    Notify notify_;
    bool stop_ = false, busy_ = false, unreachable_ = false, locationChanged_ = false;
    // Counts the work queued; the worker notes the count at its last failed attempt, so that
    // flush() waits for an attempt that saw the newest work.
    std::uint64_t queued_ = 0, failedAt_ = 0;
    std::filesystem::path pendingFile_;
    std::thread worker_;
};

}  // namespace hyx::app

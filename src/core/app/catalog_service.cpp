/*
 * Keeps the lab catalog up to date from a background thread. The public methods turn each piece of
 * work into a Task, holding a function to run and the same work as JSON, and enqueue puts it at
 * the back of the queue. The worker in work() takes tasks from the front in order, and one that
 * fails because of the catalog stays there for the next attempt. lock_ guards the queue and the
 * state flags; wake_ rouses the worker and idle_ rouses flush(). At the end the destructor writes
 * what is left to the pending file, from which keepPendingIn queues it again.
 */
#include "app/catalog_service.h"

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "catalog/catalog_error.h"
#include "catalog/catalog_location.h"
#include "catalog/file_description.h"
#include "catalog/sha256.h"
#include "support/file_writer.h"
#include "support/log.h"
#include "support/write_events.h"

namespace hyx::app {

namespace fs = std::filesystem;

namespace {

constexpr auto kRetryInterval = std::chrono::seconds(30);

// A file that cannot be filed (gone, unreadable): dropped from the queue, not retried.
struct FileProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string lowerExtension(const fs::path& p) {
    std::string e = p.extension().string();
    // The cast is needed because tolower is undefined for negative values, which a plain char
    // holds for non-ASCII bytes on many platforms.
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// The command a file written outside any named command belongs to, by its kind.
std::string commandOfFile(const fs::path& p) {
    const std::string e = lowerExtension(p);
    if (e == ".hyx") return "save";
    if (e == ".isotherm") return "isotherm";
    if (e == ".xls" || e == ".xlsx" || e == ".csv") return "export";
    if (e == ".pdf") return "report";
    if (e == ".png" || e == ".bmp" || e == ".jpg" || e == ".jpeg" || e == ".svg") return "chart";
    return "write";
}

// Compares whole path components, so "/data/backup2/a.hyx" is not inside "/data/backup". A folder
// written with a trailing separator ends in an empty component, which matches whatever stands
// there. Both paths are normalised as text only; symbolic links are not followed.
bool inside(const fs::path& file, const fs::path& folder) {
    const auto f = file.lexically_normal(), d = folder.lexically_normal();
    auto fi = f.begin();
    for (auto di = d.begin(); di != d.end(); ++di, ++fi)
        if (fi == f.end() || (*di != *fi && !di->empty())) return false;
    return true;
}

}  // namespace

// An empty variable counts as unset, and a setting that is empty or not a string counts as absent,
// so the next source is used.
std::string desktopCatalogLocation(const nlohmann::json& settings) {
    if (const char* env = std::getenv("HYX_CATALOG"); env && *env) return env;
    if (settings.is_object() && settings.contains(kCatalogSettingKey) &&
        settings[kCatalogSettingKey].is_string() &&
        !settings[kCatalogSettingKey].get<std::string>().empty())
        return settings[kCatalogSettingKey].get<std::string>();
    return defaultCatalogLocation();
}

CatalogService::CatalogService(std::string location, Notify notify)
    : location_(std::move(location)), notify_(std::move(notify)) {
    // Started in the body, when the members that work() uses have been initialised.
    worker_ = std::thread([this] { work(); });
}

// The order matters. The listener holds this object's address, so it is removed first, which also
// keeps savePending's own write from being queued. The join comes before savePending, so no task
// is still running when the rest of the queue is saved.
CatalogService::~CatalogService() {
    setFileWrittenListener({});
    flush();  // what was saved just before quitting is filed too, when the catalog answers
    {
        std::lock_guard<std::mutex> g(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
    savePending();
}

void CatalogService::keepPendingIn(fs::path file) {
    // Not guarded by lock_: the worker never touches this path, and savePending reads it only
    // after the worker has been joined.
    pendingFile_ = std::move(file);
    std::error_code ec;
    if (!fs::exists(pendingFile_, ec)) return;
    nlohmann::json saved;
    try {
        std::ifstream in(pendingFile_);
        saved = nlohmann::json::parse(in);
        if (!saved.is_array()) throw std::runtime_error("not a list of work");
        for (const auto& item : saved) requeue(item);
    } catch (const std::exception& e) {
        logPrint("Catalog: the pending work in " + pendingFile_.string() +
                 " cannot be read and is left there: " + e.what());
        return;
    }
    fs::remove(pendingFile_, ec);
    logPrint("Catalog: " + std::to_string(saved.size()) +
             " pieces of work from the last run queued");
}

// A function cannot be stored as JSON, so the task is rebuilt by calling the method for its kind.
// A missing key, a wrong type or an unknown kind throws, and keepPendingIn ends its reading there.
void CatalogService::requeue(const nlohmann::json& saved) {
    const std::string kind = saved.at("kind").get<std::string>();
    if (kind == "file") {
        fileFile(saved.at("path").get<std::string>());
    } else if (kind == "write") {
        // Recorded now, so the event says when the file was written.
        recordWrite(saved.at("path").get<std::string>(), saved.at("sha256").get<std::string>(),
                    saved.at("command").get<std::string>() + " (written " +
                        saved.at("time").get<std::string>() + ")");
    } else if (kind == "check") {
        StandardCheckRow check;
        check.time = saved.at("time").get<std::string>();
        // Serial and report are saved as null when the check has none, so only a string is taken
        // over.
        if (saved.at("serial").is_string()) check.serial = saved.at("serial").get<std::string>();
        check.test = saved.at("test").get<std::string>();
        check.offset = saved.at("offset").get<double>();
        check.rms = saved.at("rms").get<double>();
        if (saved.at("report").is_string()) check.report = saved.at("report").get<std::string>();
        check.user = saved.at("user").get<std::string>();
        recordCheck(check);
    } else if (kind == "offset") {
        recordOffset(saved.at("path").get<std::string>(), saved.at("offset").get<double>());
    } else {
        throw std::runtime_error("unknown work \"" + kind + "\"");
    }
}

void CatalogService::savePending() {
    if (pendingFile_.empty()) return;
    nlohmann::json saved = nlohmann::json::array();
    {
        std::lock_guard<std::mutex> g(lock_);
        for (const Task& t : queue_)
            if (!t.saved.is_null()) saved.push_back(t.saved);
    }
    if (saved.empty()) return;
    try {
        // Work an earlier run left and this one could not do either stays too.
        std::error_code ec;
        if (fs::exists(pendingFile_, ec)) {
            std::ifstream in(pendingFile_);
            nlohmann::json older = nlohmann::json::parse(in, nullptr, false);
            if (older.is_array()) {
                // Older work is put in front, so the next run queues it before the work of this
                // one.
                for (auto& item : saved) older.push_back(item);
                saved = std::move(older);
            }
        }
        writeFileAtomically(pendingFile_, saved.dump(1) + "\n");
        logPrint("Catalog: " + std::to_string(saved.size()) +
                 " pieces of work kept for the next run in " + pendingFile_.string());
    } catch (const std::exception& e) {
        logPrint("Catalog: the pending work could not be kept: " + std::string(e.what()));
    }
}

std::string CatalogService::location() const {
    std::lock_guard<std::mutex> g(lock_);
    return location_;
}

// Clearing unreachable_ ends the wait between retries and lets a failure at the new place be
// announced again. The open connection is left to the worker, which drops it when it sees
// locationChanged_; a task already running finishes at the old location.
void CatalogService::setLocation(const std::string& location) {
    {
        std::lock_guard<std::mutex> g(lock_);
        location_ = location;
        locationChanged_ = true;
        unreachable_ = false;
    }
    wake_.notify_all();
}

void CatalogService::enqueue(Task task) {
    {
        std::lock_guard<std::mutex> g(lock_);
        queue_.push_back(std::move(task));
        // Counted under the same lock as the push. The changed count is what makes a worker
        // waiting out an unreachable catalog try again at once.
        ++queued_;
    }
    wake_.notify_all();
}

void CatalogService::fileFile(const std::string& path) {
    std::error_code ec;
    // Made absolute now, because the task may run much later, even in another run with a different
    // working folder.
    const std::string absolute = fs::absolute(path, ec).lexically_normal().string();
    enqueue({"file " + absolute,
             [absolute](Catalog& c) {
                 CatalogEntry e;
                 // Only trouble with the file itself becomes a FileProblem, which makes the worker
                 // drop the task. An error from fileEntry below stays a catalog error, so the task
                 // is kept and retried.
                 try {
                     e = describeCatalogFile(absolute);
                 } catch (const CatalogError& ex) {
                     throw FileProblem(ex.what());
                 }
                 c.fileEntry(e);
             },
             {{"kind", "file"}, {"path", absolute}}});
}

void CatalogService::recordWrite(const std::string& path, const std::string& sha256,
                                 const std::string& command) {
    // The function captures copies of the strings, since it runs after this call has returned.
    enqueue({"write " + path,
             [=](Catalog& c) { c.appendEvent(audit::write, path, sha256, command); },
             {{"kind", "write"},
              {"path", path},
              {"sha256", sha256},
              {"command", command},
              {"time", catalogNow()}}});
}

void CatalogService::recordCheck(const StandardCheckRow& check) {
    nlohmann::json saved = {{"kind", "check"},    {"time", check.time},     {"serial", nullptr},
                            {"test", check.test}, {"offset", check.offset}, {"rms", check.rms},
                            {"report", nullptr},  {"user", check.user}};
    if (check.serial) saved["serial"] = *check.serial;
    if (check.report) saved["report"] = *check.report;
    enqueue({"check " + check.test, [check](Catalog& c) { c.addCheck(check); }, std::move(saved)});
}

void CatalogService::recordOffset(const std::string& path, double offset) {
    enqueue({"offset " + path,
             [path, offset](Catalog& c) {
                 std::optional<std::string> sha;
                 try {
                     // Hashed when the task runs, on the worker thread, so the caller does not
                     // wait for the file to be read.
                     sha = sha256OfFile(path);
                 } catch (const CatalogError&) {
                     // The copy could not be written: the offset is recorded without a hash.
                 }
                 char detail[64];
                 std::snprintf(detail, sizeof detail, "offset %g", offset);
                 c.appendEvent(audit::offset, path, sha, detail);
             },
             {{"kind", "offset"}, {"path", path}, {"offset", offset}}});
}

void CatalogService::listenToWrites(std::vector<fs::path> ignored) {
    setFileWrittenListener([this, ignored](const fs::path& path, const std::string& command) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(path, ec).lexically_normal();
        // Leaving out the settings and backup folders keeps the program's own housekeeping from
        // filling the audit trail.
        for (const auto& folder : ignored)
            if (inside(absolute, folder)) return;
        std::string sha;
        try {
            // Hashed here and not in the queued task, so the event describes the file as just
            // written even if the catalog answers much later and the file has changed by then.
            sha = sha256OfFile(absolute);
        } catch (const CatalogError&) {
            // Gone or unreadable already: the write is recorded without a hash.
        }
        recordWrite(absolute.string(), sha, command.empty() ? commandOfFile(absolute) : command);
        if (isCatalogFileName(absolute)) fileFile(absolute.string());
    });
}

// Returns when all work is done, when the worker is stopping, or when an attempt that knew of the
// newest work has failed. With queued_ at 5 and failedAt_ at 4, the fifth piece has not been tried
// yet, so the wait goes on. It must not be called from the notify callback: that runs on the
// worker, which would then wait for itself.
bool CatalogService::flush() {
    std::unique_lock<std::mutex> g(lock_);
    idle_.wait(g, [this] {
        return (queue_.empty() && !busy_) || (unreachable_ && failedAt_ == queued_) || stop_;
    });
    return queue_.empty() && !busy_;
}

std::size_t CatalogService::pending() const {
    std::lock_guard<std::mutex> g(lock_);
    return queue_.size() + (busy_ ? 1 : 0);
}

std::unique_ptr<Catalog> CatalogService::openForQueries() const {
    // location() releases the lock before the connection is made, so a slow database does not hold
    // up enqueue.
    return Catalog::open(location());
}

// Holds lock_ throughout except while a task runs and while notify_ is called. The connection is
// local to this thread and is opened with the first task that needs it.
void CatalogService::work() {
    std::unique_ptr<Catalog> catalog;
    std::unique_lock<std::mutex> g(lock_);
    while (true) {
        if (unreachable_)
            // Tried again on new work (queued after the failed attempt) or after a while.
            wake_.wait_for(g, kRetryInterval,
                           [this] { return stop_ || locationChanged_ || queued_ != failedAt_; });
        else
            wake_.wait(g, [this] { return stop_ || !queue_.empty() || locationChanged_; });
        // Stopping leaves the queue as it is; savePending collects it after the join.
        if (stop_) break;
        if (locationChanged_) {
            catalog.reset();
            locationChanged_ = false;
        }
        // Reached with nothing to do after a change of location alone, or when a retry wait ends
        // with an empty queue.
        if (queue_.empty()) continue;
        // A copy: the task stays at the front until it is done, so a failed one is tried again
        // first and the order is kept.
        Task task = queue_.front();
        busy_ = true;
        // Noted before unlocking. If queued_ is 7 here and 8 when the attempt fails, failedAt_
        // becomes 7, and the difference starts another attempt without the 30 s wait.
        const std::uint64_t seen = queued_;
        const std::string location = location_;
        g.unlock();
        bool done = false;
        std::string problem;
        try {
            if (!catalog) catalog = Catalog::open(location);
            task.run(*catalog);
            done = true;
        } catch (const FileProblem& e) {
            logPrint("Catalog: " + task.what + " not filed: " + e.what());
            done = true;
        } catch (const CatalogOpenError& e) {
            problem = e.what();
        } catch (const std::exception& e) {
            problem =
                "Cannot write to the catalog " + shownCatalogLocation(location) + ": " + e.what();
            catalog.reset();  // the connection may be gone; open afresh next time
        }
        g.lock();
        busy_ = false;
        if (done) {
            // Other threads only add at the back, so the front is still the task just done.
            if (!queue_.empty()) queue_.pop_front();
            if (unreachable_) {
                unreachable_ = false;
                const std::string text =
                    "The catalog can be reached again; its work is being done.";
                logPrint("Catalog: " + text);
                if (notify_) {
                    // Unlocked during the callback, so it may call methods such as pending() that
                    // take the same lock.
                    g.unlock();
                    notify_(text);
                    g.lock();
                }
            }
        } else {
            failedAt_ = seen;
            // Only the first failure of an outage is logged and announced; later ones just update
            // failedAt_.
            if (!unreachable_) {
                unreachable_ = true;
                logPrint("Catalog: " + problem);
                const std::string text = problem + " (filed later)";
                if (notify_) {
                    g.unlock();
                    notify_(text);
                    g.lock();
                }
            }
        }
        idle_.notify_all();
    }
    idle_.notify_all();
}

}  // namespace hyx::app

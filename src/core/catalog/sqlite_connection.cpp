/*
 * Implements the catalog's SQL interface over an SQLite file. The constructor opens or creates the
 * file and switches it to WAL mode through query, which prepares, binds, steps and collects one
 * statement as rows of text. writeTransaction wraps its callback in BEGIN IMMEDIATE and COMMIT,
 * again through query. Waiting for other users of the file happens in two places: SQLite's own
 * busy timeout and a retry loop in query that applies only outside a transaction.
 */
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "catalog/catalog_error.h"
#include "catalog/sql_connection.h"

namespace hyx {

namespace {

// A waiting writer retries for this long before the catalog is reported busy.
constexpr int kBusyTimeoutMs = 30000;

class SqliteConnection : public SqlConnection {
public:
    explicit SqliteConnection(const std::string& path) {
        const int rc = sqlite3_open_v2(
            path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still yields a handle that carries the message and must be
            // closed; it is null when memory ran out. The text is copied before the close.
            const std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw CatalogError(reason);
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        try {
            query("PRAGMA journal_mode=WAL", {});
            query("PRAGMA synchronous=NORMAL", {});
        } catch (...) {
            // The destructor does not run after a throwing constructor, so the handle is closed
            // here.
            sqlite3_close(db_);
            db_ = nullptr;
            throw;
        }
    }
    ~SqliteConnection() override { sqlite3_close(db_); }

    Dialect dialect() const override { return Dialect::SQLite; }

    std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& params) override {
        // "$N" is a named parameter to SQLite; "?N" is the same position by number.
        std::string text(sql);
        // Turns "$1" into "?1" in place; the length stays the same, and a "$" without a digit
        // after it is left alone.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '$' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')
                text[i] = '?';
        // One deadline covers both the prepare and the step retries of this call.
        const auto giveUp =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        // Outside a transaction a statement that met a busy database has done nothing and is
        // tried again; the busy handler is not called where waiting could deadlock (a new
        // file switching to WAL while another process reads its schema or does the same).
        auto mayRetry = [&](int rc) {
            // Autocommit is off inside a transaction, so there the error goes straight to
            // writeTransaction, which rolls back. BEGIN IMMEDIATE itself still starts with
            // autocommit on and is retried.
            if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || !sqlite3_get_autocommit(db_) ||
                std::chrono::steady_clock::now() >= giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return true;
        };
        sqlite3_stmt* st = nullptr;
        int prepared = SQLITE_OK;
        do {
            prepared =
                sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &st, nullptr);
        } while (prepared != SQLITE_OK && mayRetry(prepared));
        if (prepared != SQLITE_OK) throw CatalogError(sqlite3_errmsg(db_));
        struct Finalize {
            sqlite3_stmt* st;
            ~Finalize() { sqlite3_finalize(st); }
        } finalize{st};
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int n = static_cast<int>(i + 1);
            const SqlValue& p = params[i];
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::monostate>(p))
                rc = sqlite3_bind_null(st, n);
            else if (auto v = std::get_if<std::int64_t>(&p))
                rc = sqlite3_bind_int64(st, n, *v);
            else if (auto d = std::get_if<double>(&p))
                rc = sqlite3_bind_double(st, n, *d);
            else {
                const std::string& s = std::get<std::string>(p);
                rc = sqlite3_bind_text(st, n, s.data(), static_cast<int>(s.size()),
                                       SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK) throw CatalogError(sqlite3_errmsg(db_));
        }
        std::vector<SqlRow> rows;
        while (true) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            // Retried only before the first row: a reset starts the statement over, and rows
            // already collected would come twice. Bindings survive the reset.
            if (rows.empty() && mayRetry(rc)) {
                sqlite3_reset(st);
                continue;
            }
            if (rc != SQLITE_ROW) throw CatalogError(sqlite3_errmsg(db_));
            const int columns = sqlite3_column_count(st);
            SqlRow row(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(st, c)) {
                    case SQLITE_NULL:
                        break;
                    case SQLITE_FLOAT: {
                        char buf[40];
                        std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(st, c));
                        row[static_cast<std::size_t>(c)] = buf;
                        break;
                    }
                    default: {
                        // The text is fetched before its byte count, because the conversion to
                        // text can change the length.
                        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                        row[static_cast<std::size_t>(c)] = std::string(
                            t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    void writeTransaction(const std::function<void()>& fn) override {
        // Takes the write lock before fn reads, so no other writer can commit between its reads
        // and its writes. It stands outside the try, as a failed BEGIN leaves nothing to roll
        // back.
        query("BEGIN IMMEDIATE", {});
        try {
            fn();
            query("COMMIT", {});
        } catch (...) {
            // The result is ignored: SQLite may have ended the transaction already, and the
            // exception in flight matters more.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<SqlConnection> openSqliteConnection(const std::string& path) {
    return std::make_unique<SqliteConnection>(path);
}

}  // namespace hyx

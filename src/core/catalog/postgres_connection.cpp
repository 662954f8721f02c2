/*
 * Implements the catalog's SQL interface over libpq. The constructor connects and keeps the URI's
 * password to mask it in error texts; query sends one statement with its values as separate text
 * parameters and turns the result into rows of optional strings. writeTransaction builds on query
 * and runs its callback between BEGIN and COMMIT under an advisory lock, so the catalog's writers
 * queue up behind each other.
 */
#include <libpq-fe.h>

#include <cstdio>

#include "catalog/catalog_error.h"
#include "catalog/sql_connection.h"

namespace hyx {

namespace {

// The advisory lock every writer of a catalog takes for its transaction ("hyxcat").
constexpr const char* kWriterLockKey = "114207374336372";

// The password the URI carries, if any, so that no message repeats it.
std::string passwordOf(const std::string& uri) {
    char* err = nullptr;
    // An unparsable URI gives null options and so an empty password. The error text is not needed
    // and is freed at once; the option array ends at a null keyword.
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &err);
    PQfreemem(err);
    std::string password;
    if (options) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (std::string_view(o->keyword) == "password" && o->val) password = o->val;
        PQconninfoFree(options);
    }
    return password;
}

std::string withoutSecret(std::string text, const std::string& secret) {
    // libpq's reasons span lines ("...failed: Connection refused\n\tIs the server running");
    // one line reads better in a status bar and a log.
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\t' || c == '\r') c = ' ';
        if (c == ' ' && (line.empty() || line.back() == ' ')) continue;
        line += c;
    }
    text = line;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // An empty secret is found at position 0 of every text, so without this return the loop below
    // would never end.
    if (secret.empty()) return text;
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret))
        text.replace(at, secret.size(), "***");
    return text;
}

// Replaces libpq's default notice handling, which prints to stderr.
void ignoreNotice(void*, const char*) {}

class PostgresConnection : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& uri) : secret_(passwordOf(uri)) {
        // Keywords later in the list win, so the URI's own connect_timeout overrides ours.
        const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
        const char* values[] = {"5", "hygrana", uri.c_str(), nullptr};
        // The last argument, 1, lets libpq expand dbname as a full connection URI instead of
        // taking it as a plain database name.
        conn_ = PQconnectdbParams(keywords, values, 1);
        if (!conn_) throw CatalogError("out of memory");
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The message belongs to the connection, so it is copied before PQfinish. The
            // destructor does not run when a constructor throws, hence the release here.
            const std::string reason = withoutSecret(PQerrorMessage(conn_), secret_);
            PQfinish(conn_);
            conn_ = nullptr;
            throw CatalogError(reason.empty() ? "the server cannot be reached" : reason);
        }
        PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    }
    ~PostgresConnection() override { PQfinish(conn_); }

    Dialect dialect() const override { return Dialect::PostgreSQL; }

    std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& params) override {
        // values holds pointers into texts, which is sized up front so that no string moves before
        // the call; a null pointer sends SQL NULL.
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const SqlValue& p = params[i];
            if (std::holds_alternative<std::monostate>(p)) continue;
            if (auto v = std::get_if<std::int64_t>(&p)) {
                texts[i] = std::to_string(*v);
            } else if (auto d = std::get_if<double>(&p)) {
                char buf[40];
                // 17 significant digits bring a double back unchanged: 0.1 is sent as
                // 0.10000000000000001.
                std::snprintf(buf, sizeof buf, "%.17g", *d);
                texts[i] = buf;
            } else {
                texts[i] = std::get<std::string>(p);
            }
            values[i] = texts[i].c_str();
        }
        const std::string text(sql);
        PGresult* res = PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0);
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } clear{res};
        const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string reason = withoutSecret(PQerrorMessage(conn_), secret_);
            throw CatalogError(reason.empty() ? "the server did not answer" : reason);
        }
        std::vector<SqlRow> rows;
        const int n = PQntuples(res), columns = PQnfields(res);
        rows.reserve(static_cast<std::size_t>(n));
        for (int r = 0; r < n; ++r) {
            SqlRow row(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c)
                if (!PQgetisnull(res, r, c))
                    row[static_cast<std::size_t>(c)] = std::string(
                        PQgetvalue(res, r, c), static_cast<std::size_t>(PQgetlength(res, r, c)));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The lock comes first, so at the default isolation level fn reads what the previous writer
    // committed; the server frees it when the transaction ends. fn must let a failed query's
    // exception out, because PostgreSQL answers COMMIT with a rollback once a statement has
    // failed.
    void writeTransaction(const std::function<void()>& fn) override {
        query("BEGIN", {});
        try {
            query(std::string("SELECT pg_advisory_xact_lock(") + kWriterLockKey + ")", {});
            fn();
            query("COMMIT", {});
        } catch (...) {
            // Sent directly rather than through query, whose own exception would replace the one
            // being rethrown.
            PGresult* r = PQexec(conn_, "ROLLBACK");
            PQclear(r);
            throw;
        }
    }

private:
    std::string secret_;
    PGconn* conn_ = nullptr;
};

}  // namespace

std::unique_ptr<SqlConnection> openPostgresConnection(const std::string& uri) {
    return std::make_unique<PostgresConnection>(uri);
}

}  // namespace hyx

// The one interface over the catalog's databases: the embedded SQLite file and a shared
// PostgreSQL server. Statements use $1, $2... placeholders in order of first use; values are
// always bound, never spliced into the text. Cells come back as text (numbers in decimal, with
// 17 significant digits for floats), a missing cell as an empty optional.
// A connection is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hyx {

using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

inline SqlValue sqlOptional(const std::optional<std::string>& v) {
    return v ? SqlValue(*v) : SqlValue();
}

class SqlConnection {
public:
    enum class Dialect { SQLite, PostgreSQL };
    virtual ~SqlConnection() = default;
    virtual Dialect dialect() const = 0;
    // Runs one statement; the rows it returns. Throws CatalogError with the server's reason.
    virtual std::vector<SqlRow> query(std::string_view sql,
                                      const std::vector<SqlValue>& params = {}) = 0;
    // Runs fn in a transaction that no other writer of the same catalog runs beside (SQLite:
    // BEGIN IMMEDIATE on a WAL database; PostgreSQL: a transaction-level advisory lock), so
    // reading the last audit event and appending the next cannot interleave. Commits when fn
    // returns, rolls back when it throws (and rethrows).
    virtual void writeTransaction(const std::function<void()>& fn) = 0;
};

// Opens (creating when missing) an SQLite catalog file in WAL mode. Throws CatalogError with
// the reason.
std::unique_ptr<SqlConnection> openSqliteConnection(const std::string& path);
// Connects to a PostgreSQL server by a connection URI (libpq reads passwords from its
// password file or environment). connect_timeout is 5 s unless the URI sets one. Throws
// CatalogError with libpq's reason, any password in the URI removed from it.
std::unique_ptr<SqlConnection> openPostgresConnection(const std::string& uri);

}  // namespace hyx

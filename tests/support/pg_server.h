// A PostgreSQL server of the tests' own: initdb into a scratch folder and pg_ctl start on a
// free loopback port, run as the "postgres" user when the tests run as root. The superuser
// "postgres" authenticates with a password kept only in a password file of its own, which
// PGPASSFILE names for this process and its children (so the catalog reaches the server the
// way a lab's workstation does). Stopped and removed with the object.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hyx::testsupport {

class PgServer {
public:
    // Throws std::runtime_error with the reason (and the server's log) when it cannot start.
    PgServer();
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // One server for the whole test program, started on first use.
    static PgServer& shared();

    int port() const { return port_; }
    const std::string& password() const { return password_; }
    // postgresql://postgres@127.0.0.1:PORT/NAME (no password: it comes from the password file)
    std::string uri(const std::string& database) const;
    // A new, empty database; its URI.
    std::string createDatabase();
    // Runs SQL as the superuser in a database; psql's exit code.
    int psql(const std::string& database, const std::string& sql) const;

private:
    int run(const std::vector<std::string>& argv, bool asServerUser) const;
    std::filesystem::path base_, bin_;
    std::string password_;
    int port_ = 0;
    bool started_ = false;
};

}  // namespace hyx::testsupport

#include "pg_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "temp_dir.h"

namespace hyx::testsupport {

namespace fs = std::filesystem;

namespace {

fs::path findBinDir() {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& d : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(d.path() / "bin" / "pg_ctl")) found.push_back(d.path() / "bin");
    if (found.empty())
        throw std::runtime_error(
            "PostgreSQL's server programs are missing (scripts/install-deps.sh installs them)");
    std::sort(found.begin(), found.end());
    return found.back();
}

int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) ::close(fd);
    if (port == 0) throw std::runtime_error("no free loopback port");
    return port;
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

}  // namespace

int PgServer::run(const std::vector<std::string>& argv, bool asServerUser) const {
    std::vector<std::string> words;
    if (asServerUser && ::geteuid() == 0) words = {"runuser", "-u", "postgres", "--"};
    words.insert(words.end(), argv.begin(), argv.end());
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::vector<char*> args;
        for (auto& w : words) args.push_back(const_cast<char*>(w.c_str()));
        args.push_back(nullptr);
        // The programs talk to the log file, not to the test's output.
        const std::string log = (base_ / "tools.log").string();
        FILE* f = std::fopen(log.c_str(), "a");
        if (f) {
            ::dup2(fileno(f), 1);
            ::dup2(fileno(f), 2);
        }
        if (::chdir(base_.c_str()) != 0) ::_exit(126);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PgServer::PgServer() {
    bin_ = findBinDir();
    char tmpl[] = "/tmp/hyx-pg-XXXXXX";
    if (!::mkdtemp(tmpl)) throw std::runtime_error("no scratch folder for the server");
    base_ = tmpl;
    std::random_device rd;
    password_ = "pw" + std::to_string(rd()) + std::to_string(rd());
    const bool root = ::geteuid() == 0;
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (root) {
        const passwd* pw = ::getpwnam("postgres");
        if (!pw) throw std::runtime_error("there is no postgres user to run the server");
        uid = pw->pw_uid;
        gid = pw->pw_gid;
    }
    writeFile(base_ / "superuser.pw", password_ + "\n");
    writeFile(base_ / "tools.log", "");
    if (root) {
        if (::chown(base_.c_str(), uid, gid) != 0 ||
            ::chown((base_ / "superuser.pw").c_str(), uid, gid) != 0 ||
            ::chown((base_ / "tools.log").c_str(), uid, gid) != 0)
            throw std::runtime_error("cannot hand the scratch folder to the postgres user");
    }
    const std::string data = (base_ / "data").string();
    if (run({(bin_ / "initdb").string(), "-D", data, "-U", "postgres", "-A", "scram-sha-256",
             "--pwfile=" + (base_ / "superuser.pw").string(), "-E", "UTF8", "--locale=C",
             "--no-sync"},
            true) != 0)
        throw std::runtime_error("initdb failed:\n" + readWholeFile(base_ / "tools.log"));
    for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
        port_ = freeLoopbackPort();
        const std::string options = "-p " + std::to_string(port_) + " -k " + base_.string() +
                                    " -c listen_addresses=127.0.0.1 -c fsync=off"
                                    " -c max_connections=60";
        started_ = run({(bin_ / "pg_ctl").string(), "-D", data, "-l",
                        (base_ / "server.log").string(), "-w", "-t", "120", "-o", options, "start"},
                       true) == 0;
    }
    if (!started_)
        throw std::runtime_error("the test server did not start:\n" +
                                 readWholeFile(base_ / "server.log"));
    const fs::path pgpass = base_ / "client.pgpass";
    writeFile(pgpass, "127.0.0.1:" + std::to_string(port_) + ":*:postgres:" + password_ + "\n");
    fs::permissions(pgpass, fs::perms::owner_read | fs::perms::owner_write);
    ::setenv("PGPASSFILE", pgpass.c_str(), 1);
}

PgServer::~PgServer() {
    if (started_)
        run({(bin_ / "pg_ctl").string(), "-D", (base_ / "data").string(), "-m", "immediate", "-w",
             "stop"},
            true);
    std::error_code ec;
    fs::remove_all(base_, ec);
}

PgServer& PgServer::shared() {
    static std::unique_ptr<PgServer> server = std::make_unique<PgServer>();
    return *server;
}

std::string PgServer::uri(const std::string& database) const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PgServer::createDatabase() {
    static std::atomic<int> counter{0};
    const std::string name =
        "catalog_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    if (run({(bin_ / "createdb").string(), "-h", "127.0.0.1", "-p", std::to_string(port_), "-U",
             "postgres", name},
            false) != 0)
        throw std::runtime_error("createdb failed:\n" + readWholeFile(base_ / "tools.log"));
    return uri(name);
}

int PgServer::psql(const std::string& database, const std::string& sql) const {
    return run({(bin_ / "psql").string(), "-h", "127.0.0.1", "-p", std::to_string(port_), "-U",
                "postgres", "-d", database, "-v", "ON_ERROR_STOP=1", "-q", "-c", sql},
               false);
}

}  // namespace hyx::testsupport

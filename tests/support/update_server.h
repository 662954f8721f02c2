// A real HTTP server on loopback for the online services' tests: python3's http.server on a
// free port of 127.0.0.1, serving the files a test puts into its folder, plus a few fixed
// answers: /status/CODE (that status), /slow (answers after 30 s), /loop (redirects to
// itself), /to-ftp (redirects to an ftp:// address) and /big (a 200 KiB body).
#pragma once

#include <sys/types.h>

#include <string>

#include "temp_dir.h"

namespace hyx::testsupport {

class UpdateServer {
public:
    UpdateServer();   // throws std::runtime_error when the server does not come up
    ~UpdateServer();  // stops it
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // http://127.0.0.1:PORT/path
    std::string url(const std::string& path) const;
    // Serves body as /name from now on.
    void put(const std::string& name, const std::string& body) const;

private:
    TempDir dir_{"hyx-http"};
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace hyx::testsupport

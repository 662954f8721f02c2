#include "support/external_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <thread>
#include <vector>

#include "support/log.h"

extern char** environ;

namespace hyx {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

LinkKind classifyLink(std::string_view url) {
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return LinkKind::Other;
    }
    if ((startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://")) &&
        url.find("://") + 3 < url.size()) {
        return LinkKind::Web;
    }
    if (startsWithNoCase(url, "mailto:") && url.size() > 7) return LinkKind::Mail;
    return LinkKind::Other;
}

bool openExternalLink(std::string_view url, const std::string& opener, int* exitStatus) {
    if (classifyLink(url) == LinkKind::Other) return false;
    std::string arg(url);
    std::vector<char*> argv{const_cast<char*>(opener.c_str()), arg.data(), nullptr};
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        logPrint("Cannot start " + opener + " for " + arg);
        return false;
    }
    if (exitStatus) {
        while (::waitpid(pid, exitStatus, 0) < 0 && errno == EINTR) {
        }
        return true;
    }
    // The opener hands the link on and ends; its exit is collected so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace hyx

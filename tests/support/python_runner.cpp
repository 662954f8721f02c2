#include "python_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "temp_dir.h"

namespace hyx::testsupport {

std::string pyNumber(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string pyList(const std::vector<double>& values) {
    std::string s = "[";
    for (double v : values) s += pyNumber(v) + ",";
    return s + "]";
}

PythonResult runPython(const std::string& script, const std::vector<std::string>& args,
                       bool mergeErrors, const std::filesystem::path& scriptDir) {
    const char* env = std::getenv("HYX_PYTHON");
    const std::string python = env && *env ? env : "/usr/bin/python3";
    TempDir dir("hyx-python");
    const std::string file = ((scriptDir.empty() ? dir.path() : scriptDir) / "check.py").string();
    std::ofstream(file, std::ios::binary) << script;

    PythonResult result;
    int fds[2];
    if (::pipe(fds) != 0) return result;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    if (pid == 0) {
        ::dup2(fds[1], 1);
        if (mergeErrors) ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv{const_cast<char*>(python.c_str()), const_cast<char*>(file.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(python.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        result.output.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace hyx::testsupport

// Helpers of the end-to-end tests: hyx-sim as a child process on a pseudo-terminal, hyxtool
// as a bounded subprocess, and the simulator's record and transcript files.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"

namespace e2e {

inline std::string binary(const std::string& name) {
    return std::string(HYX_BINARY_DIR) + "/" + name;
}

// A private scratch folder, removed with everything in it.
using ScratchDir = hyx::testsupport::TempDir;

struct RunResult {
    int exitCode = -1;  // -1: killed at the time limit
    std::string out, err;
};

namespace detail {

// Reads both pipes until they close or the deadline passes.
inline void drain(int outFd, int errFd, std::string& out, std::string& err,
                  std::chrono::steady_clock::time_point deadline) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        int r = ::poll(fds, 2, 50);
        if (r <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? out : err).append(buf, static_cast<std::size_t>(n));
            } else {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

inline pid_t spawn(const std::vector<std::string>& argv, int& outFd, int& errFd) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    outFd = out[0];
    errFd = err[0];
    return pid;
}

}  // namespace detail

// Runs a program to its end, killing it after the time limit.
inline RunResult run(std::vector<std::string> argv, double seconds = 60) {
    RunResult result;
    int outFd = -1, errFd = -1;
    pid_t pid = detail::spawn(argv, outFd, errFd);
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    detail::drain(outFd, errFd, result.out, result.err, deadline);
    ::close(outFd);
    ::close(errFd);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline RunResult hyxtool(std::vector<std::string> args, double seconds = 60) {
    args.insert(args.begin(), binary("hyxtool"));
    return run(std::move(args), seconds);
}

// hyx-sim running in the background; killed when the object goes.
class Sim {
public:
    explicit Sim(std::vector<std::string> options, const ScratchDir& dir) {
        records_ = dir.file("records.txt");
        transcript_ = dir.file("transcript.txt");
        std::vector<std::string> argv{binary("hyx-sim"), "--dump-records", records_, "--transcript",
                                      transcript_};
        argv.insert(argv.end(), options.begin(), options.end());
        pid_ = detail::spawn(argv, outFd_, errFd_);
        std::string out;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{outFd_, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buf[256];
                ssize_t n = ::read(outFd_, buf, sizeof buf);
                if (n <= 0) break;
                out.append(buf, static_cast<std::size_t>(n));
            }
        }
        if (out.find('\n') == std::string::npos) {
            stop();
            throw std::runtime_error("hyx-sim did not start");
        }
        path_ = out.substr(0, out.find('\n'));
    }
    ~Sim() { stop(); }
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;

    const std::string& path() const { return path_; }
    // True when the simulator has ended by itself (the pulled cable).
    bool exited() {
        if (pid_ <= 0) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return true;
        }
        return false;
    }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            int status = 0;
            while (::waitpid(pid_, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            pid_ = -1;
        }
        if (outFd_ >= 0) ::close(outFd_);
        if (errFd_ >= 0) ::close(errFd_);
        outFd_ = errFd_ = -1;
    }

    std::vector<std::string> records() const { return lines(records_); }
    // Commands the simulator received, without its own notes.
    std::vector<std::string> transcript() const {
        std::vector<std::string> out;
        for (auto& l : lines(transcript_))
            if (l.empty() || l[0] != '#') out.push_back(l);
        return out;
    }
    std::vector<std::string> notes() const {
        std::vector<std::string> out;
        for (auto& l : lines(transcript_))
            if (!l.empty() && l[0] == '#') out.push_back(l);
        return out;
    }

    static std::vector<std::string> lines(const std::string& file) {
        std::vector<std::string> out;
        std::ifstream in(file);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

private:
    pid_t pid_ = -1;
    int outFd_ = -1, errFd_ = -1;
    std::string path_, records_, transcript_;
};

}  // namespace e2e

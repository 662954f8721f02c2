// hyx-sim: a HYX instrument on a pseudo-terminal. See --help.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "instrument.h"
#include "sim_options.h"
#include "support/version_text.h"

using namespace hyxsim;

namespace {

volatile sig_atomic_t gStop = 0;

void onSignal(int) {
    gStop = 1;
}

int speedToRate(speed_t s) {
    switch (s) {
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        default:
            return 0;
    }
}

speed_t rateToSpeed(int rate) {
    switch (rate) {
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return B9600;
    }
}

std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 32 || c >= 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The master side of the pseudo-terminal: what the instrument's serial port is.
class Line {
public:
    explicit Line(int initialRate) {
        fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) fail("cannot create a terminal");
        char name[256];
        if (ptsname_r(fd_, name, sizeof name) != 0) fail("cannot name the terminal");
        path_ = name;
        termios t{};
        if (tcgetattr(fd_, &t) != 0) fail("cannot read the terminal settings");
        cfmakeraw(&t);
        cfsetispeed(&t, rateToSpeed(initialRate));
        cfsetospeed(&t, rateToSpeed(initialRate));
        tcsetattr(fd_, TCSANOW, &t);
    }
    ~Line() { close(); }

    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // The rate the other end has set on its side of the line; 0 when unknown.
    int peerRate() const {
        termios t{};
        if (tcgetattr(fd_, &t) != 0) return 0;
        return speedToRate(cfgetospeed(&t));
    }

    // Writes everything, paced at the rate when one is given. Bytes nobody reads are dropped
    // after a few seconds so that a vanished peer never blocks the instrument.
    void send(const std::string& bytes, int paceRate) {
        using clock = std::chrono::steady_clock;
        auto start = clock::now();
        auto giveUp = start + std::chrono::seconds(3);
        std::size_t done = 0;
        while (done < bytes.size() && fd_ >= 0) {
            std::size_t chunk = bytes.size() - done;
            if (paceRate > 0) {
                chunk = std::min<std::size_t>(chunk, 16);
                auto due = start + std::chrono::microseconds(
                                       static_cast<long long>(done * 10.0 * 1e6 / paceRate));
                std::this_thread::sleep_until(due);
                giveUp = clock::now() + std::chrono::seconds(3);
            }
            ssize_t n = ::write(fd_, bytes.data() + done, chunk);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return;
            if (clock::now() > giveUp) return;
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 20);
        }
    }

private:
    [[noreturn]] static void fail(const char* what) {
        std::fprintf(stderr, "hyx-sim: %s: %s\n", what, std::strerror(errno));
        std::exit(1);
    }
    int fd_ = -1;
    std::string path_;
};

class Simulator {
public:
    Simulator(const Options& options)
        : options_(options), instrument_(options), line_(options.rate) {}

    int run() {
        if (!options_.transcript.empty()) {
            transcript_.open(options_.transcript, std::ios::out | std::ios::trunc);
            if (!transcript_) {
                std::fprintf(stderr, "hyx-sim: cannot write the transcript '%s'\n",
                             options_.transcript.c_str());
                return 1;
            }
        }
        if (!makeLink()) return 1;
        dumpRecords();
        std::printf("%s\n", line_.path().c_str());
        std::fflush(stdout);

        std::string pending;
        while (!gStop) {
            pollfd p{line_.fd(), POLLIN, 0};
            int r = ::poll(&p, 1, 50);
            if (r > 0 && (p.revents & POLLIN)) {
                char buf[4096];
                ssize_t n = ::read(line_.fd(), buf, sizeof buf);
                if (n > 0) {
                    if (!received(std::string(buf, static_cast<std::size_t>(n)), pending)) break;
                }
            } else if (r > 0 && (p.revents & (POLLHUP | POLLERR))) {
                // Nobody has the port open; look again shortly.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            instrument_.tick();
            if (instrument_.takeRecordsChanged()) dumpRecords();
        }
        removeLink();
        return 0;
    }

private:
    // Returns false when the simulator is to end (the cable was pulled).
    bool received(const std::string& bytes, std::string& pending) {
        if (stalled_) return true;
        if (options_.echo) line_.send(bytes, pace());
        int peer = line_.peerRate();
        if (!options_.anyRate && peer != 0 && peer != instrument_.rate()) {
            note("# " + std::to_string(bytes.size()) + " bytes at " + std::to_string(peer) +
                 " baud lost (instrument at " + std::to_string(instrument_.rate()) + ")");
            pending.clear();
            return true;
        }
        for (char c : bytes) {
            if (c == '\r') {
                std::string command = pending;
                pending.clear();
                if (!command.empty() && command[0] == '\n') command.erase(0, 1);
                if (!answer(command, false)) return false;
            } else if (c == '\n' && pending.empty()) {
                continue;
            } else if (pending.empty() && c >= '0' && c <= '9') {
                if (!answer(std::string(1, c), true)) return false;
            } else if (pending.size() < 4096) {
                pending += c;
            }
            if (stalled_) return true;
        }
        return true;
    }

    bool strikes(const CommandTrigger& t, long& counter, const std::string& command) {
        if (!t.armed()) return false;
        if (!t.word.empty()) {
            auto space = command.find(' ');
            if (command.substr(0, space) != t.word) return false;
        }
        if (counter >= t.count) return true;
        ++counter;
        return false;
    }

    bool answer(const std::string& command, bool isKey) {
        note(printable(command));
        if (options_.echo) return true;
        if (strikes(options_.pullCableAfter, pullCounter_, command)) {
            note("# cable pulled");
            std::fprintf(stderr, "hyx-sim: cable pulled after '%s'\n", printable(command).c_str());
            line_.close();
            dumpRecords();
            return false;
        }
        if (strikes(options_.stallAfter, stallCounter_, command)) {
            note("# stalled");
            stalled_ = true;
            return true;
        }
        if (options_.answerDelay > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(options_.answerDelay));
        Reply reply = isKey ? instrument_.key(command[0]) : instrument_.handle(command);
        if (reply.busySeconds > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(reply.busySeconds));
        }
        std::string out = reply.text;
        if (reply.prompt) out += out.empty() ? ">" : "\r>";
        line_.send(out, pace());
        if (reply.newRate > 0) instrument_.setRate(reply.newRate);
        return true;
    }

    int pace() const { return options_.baudEmulation ? instrument_.rate() : 0; }

    void note(const std::string& text) {
        if (transcript_) {
            transcript_ << text << '\n';
            transcript_.flush();
        }
    }

    void dumpRecords() {
        if (options_.dumpRecords.empty()) return;
        std::string tmp = options_.dumpRecords + ".tmp";
        {
            std::ofstream out(tmp, std::ios::out | std::ios::trunc | std::ios::binary);
            for (const auto& r : instrument_.records()) out << r << '\n';
            if (!out) {
                std::fprintf(stderr, "hyx-sim: cannot write '%s'\n", tmp.c_str());
                return;
            }
        }
        std::rename(tmp.c_str(), options_.dumpRecords.c_str());
    }

    bool makeLink() {
        if (options_.link.empty()) return true;
        struct stat st {};
        if (lstat(options_.link.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                std::fprintf(stderr,
                             "hyx-sim: '%s' exists and is not a symbolic link; not replaced\n",
                             options_.link.c_str());
                return false;
            }
            ::unlink(options_.link.c_str());
        }
        if (::symlink(line_.path().c_str(), options_.link.c_str()) != 0) {
            std::fprintf(stderr, "hyx-sim: cannot create the link '%s': %s\n",
                         options_.link.c_str(), std::strerror(errno));
            return false;
        }
        linked_ = true;
        return true;
    }

    void removeLink() {
        if (!linked_) return;
        char target[512];
        ssize_t n = ::readlink(options_.link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == line_.path()) {
            ::unlink(options_.link.c_str());
        }
        linked_ = false;
    }

public:
    void cleanup() { removeLink(); }

private:
    Options options_;
    Instrument instrument_;
    Line line_;
    std::ofstream transcript_;
    bool linked_ = false;
    bool stalled_ = false;
    long stallCounter_ = 0, pullCounter_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        InfoRequest info = InfoRequest::None;
        options = parseOptions(std::vector<std::string>(argv + 1, argv + argc), info);
        if (info == InfoRequest::Help) {
            std::fputs(usageText(), stdout);
            return 0;
        }
        if (info == InfoRequest::Version) {
            std::fputs(hyx::versionText("hyx-sim").c_str(), stdout);
            return 0;
        }
    } catch (const OptionError& e) {
        std::fprintf(stderr, "hyx-sim: %s\n(see hyx-sim --help)\n", e.what());
        return 2;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    try {
        Simulator sim(options);
        int rc = sim.run();
        sim.cleanup();
        return rc;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hyx-sim: %s\n", e.what());
        return 1;
    }
}

// The termios port over a pseudo-terminal: transfer, time-outs, exclusive open, the open
// failure messages and the port list's extra ports.
#include "comm/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>

#include "comm/port_discovery.h"
#include "support/monotonic_clock.h"
#include "temp_dir.h"

using namespace hyx;

namespace {

// The instrument's side of a pseudo-terminal.
class Pty {
public:
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        path = ptsname(master);
    }
    ~Pty() {
        if (master >= 0) ::close(master);
    }
    void send(const std::string& s) {
        ASSERT_EQ(::write(master, s.data(), s.size()), (ssize_t)s.size());
    }
    std::string receive() {
        std::string out;
        char buf[256];
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, 500) > 0) {
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, n);
            if (::poll(&p, 1, 50) <= 0) break;
        }
        return out;
    }
    int master = -1;
    std::string path;
};

// Reads until the text holds `count` bytes or 5 s have passed; a loaded machine may hand the
// bytes over in pieces.
std::string readBytes(SerialPort& port, std::size_t count) {
    std::string text;
    double end = monotonicSeconds() + 5.0;
    while (text.size() < count && monotonicSeconds() < end) {
        if (!port.waitReadable(0.1)) continue;
        text += port.read(port.waiting());
    }
    return text;
}

TEST(SerialPort, TransfersBytesBothWays) {
    Pty pty;
    SerialPort port(pty.path, 9600, 0.2);
    port.open();
    port.write("get -ver\r");
    EXPECT_EQ(pty.receive(), "get -ver\r");
    pty.send("HYX 1.42\r\n>");
    EXPECT_EQ(readBytes(port, 11), "HYX 1.42\r\n>");
    EXPECT_EQ(port.waiting(), 0u);

    port.setBaudRate(115200);  // a pseudo-terminal takes the rate and ignores it
    EXPECT_EQ(port.baudRate(), 115200);
    EXPECT_THROW(port.setBaudRate(12345), PortError);
    port.close();
    EXPECT_THROW(port.waiting(), PortError);
}

TEST(SerialPort, TimeOutsPassOnTheMonotonicClock) {
    ManualClock clock;
    ScopedMonotonicClock useClock(clock);
    Pty pty;
    SerialPort port(pty.path, 9600, 0.2, 0.8);
    port.open();
    double start = monotonicSeconds();
    EXPECT_EQ(port.read(1), "");  // nothing came within the read time-out
    EXPECT_NEAR(monotonicSeconds() - start, 0.2, 1e-6);

    // Nobody reads the other end: the write blocks and fails after the write time-out.
    start = monotonicSeconds();
    try {
        port.write(std::string(1 << 20, 'x'));
        FAIL() << "the write went through";
    } catch (const PortError& e) {
        EXPECT_EQ(e.errorCode(), ETIMEDOUT) << e.what();
    }
    EXPECT_NEAR(monotonicSeconds() - start, 0.8, 1e-6);
}

// Fake system calls: each kind fails with the queued errno values first, then does the real
// call.
struct FailingCalls {
    static inline std::deque<int> reads, writes, waits, drains;
    template <class F, class... A>
    static auto failOr(std::deque<int>& q, F real, A... args) -> decltype(real(args...)) {
        if (q.empty()) return real(args...);
        errno = q.front();
        q.pop_front();
        return -1;
    }
    FailingCalls() {
        reads.clear();
        writes.clear();
        waits.clear();
        drains.clear();
        portSysCalls() = PortSysCalls{
            [](int fd, void* b, std::size_t n) {
                return failOr(reads, realPortSysCalls().read, fd, b, n);
            },
            [](int fd, const void* b, std::size_t n) {
                return failOr(writes, realPortSysCalls().write, fd, b, n);
            },
            [](int fd, int* n) { return failOr(waits, realPortSysCalls().bytesWaiting, fd, n); },
            [](int fd) { return failOr(drains, realPortSysCalls().drain, fd); },
        };
    }
    ~FailingCalls() { portSysCalls() = realPortSysCalls(); }
};

TEST(SerialPort, InterruptedAndFailedSystemCalls) {
    ManualClock clock;
    ScopedMonotonicClock useClock(clock);
    FailingCalls calls;
    Pty pty;
    SerialPort port(pty.path, 9600, 0.2, 0.8);
    port.open();

    // Interrupted or not ready yet: the transfer goes on and nothing is lost.
    FailingCalls::writes = {EINTR, EAGAIN, EINTR};
    port.write("ping\r");
    EXPECT_EQ(pty.receive(), "ping\r");
    FailingCalls::drains = {EINTR, EINTR};
    port.drain();
    EXPECT_TRUE(FailingCalls::drains.empty());
    pty.send("-1 0 1\r\n>");
    FailingCalls::reads = {EINTR};
    EXPECT_EQ(readBytes(port, 9), "-1 0 1\r\n>");
    // Not ready after all: no bytes, no failure.
    pty.send("x");
    ASSERT_TRUE(port.waitReadable(1.0));
    FailingCalls::reads = {EAGAIN};
    EXPECT_EQ(port.read(1), "");
    EXPECT_EQ(port.read(1), "x");

    // A descriptor that has gone bad is a port error carrying its errno, for every call.
    struct Case {
        const char* what;
        std::deque<int>& queue;
        std::function<void()> call;
    } cases[] = {
        {"write", FailingCalls::writes, [&] { port.write("x"); }},
        {"read", FailingCalls::reads,
         [&] {
             pty.send("y");
             port.waitReadable(1.0);
             port.read(1);
         }},
        {"waiting", FailingCalls::waits, [&] { port.waiting(); }},
    };
    for (const auto& c : cases) {
        c.queue = {EBADF};
        try {
            c.call();
            ADD_FAILURE() << c.what << " did not fail";
        } catch (const PortError& e) {
            EXPECT_EQ(e.errorCode(), EBADF) << c.what << ": " << e.what();
        }
        FailingCalls::reads.clear();
    }
    port.close();
}

TEST(SerialPort, SecondOpenIsReportedBusy) {
    Pty pty;
    SerialPort first(pty.path);
    first.open();
    SerialPort second(pty.path);
    try {
        second.open();
        FAIL() << "opened twice";
    } catch (const PortError& e) {
        EXPECT_EQ(e.errorCode(), EBUSY);
    }
    try {
        smartOpen(pty.path, "My port");
        FAIL();
    } catch (const PortError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Comm Port \"My port\" is already in use", 0), 0u)
            << e.what();
    }
    first.close();
    EXPECT_NO_THROW(second.open());  // free again once closed
}

TEST(SerialPort, OpenFailureMessages) {
    struct Case {
        int error;
        std::string start;
        std::string contains;
    } cases[] = {
        {EBUSY, "Comm Port \"P\" is already in use by another application.", ""},
        {ENOENT, "Comm Port \"P\" isn't available.\nPlease Choose a different Comm Port.", ""},
        {EACCES, "Unable to connect to your device on Comm Port\n\"P\"", "dialout"},
        {EIO,
         "Unable to connect to your device on Comm Port\n\"P\"\nPlease check your serial cable and "
         "Comm Port choice.",
         ""},
    };
    for (const auto& c : cases) {
        std::string m = openFailureMessage(c.error, "P");
        EXPECT_EQ(m.rfind(c.start, 0), 0u) << m;
        EXPECT_NE(m.find(c.contains), std::string::npos) << m;
    }
    try {
        smartOpen("/dev/no-such-port");
        FAIL();
    } catch (const PortError& e) {
        EXPECT_STREQ(e.what(),
                     "Comm Port \"/dev/no-such-port\" isn't available.\nPlease Choose a different "
                     "Comm Port.");
    }
    hyx::testsupport::TempDir dir;
    std::string name = dir.file("not-a-tty");
    { std::ofstream(name) << "text"; }
    EXPECT_THROW(smartOpen(name), PortError);
}

TEST(SerialPort, HungUpLineIsAPortError) {
    Pty pty;
    SerialPort port(pty.path);
    port.open();
    ::close(pty.master);
    pty.master = -1;
    EXPECT_THROW(port.waiting(), PortError);
}

TEST(PortList, ExtraPortsAreListedWithTheirState) {
    Pty a, b;
    setenv("HYX_EXTRA_PORTS", (b.path + ":/dev/no-such-port").c_str(), 1);
    SerialPort holder(a.path);
    holder.open();
    auto names = portList({a.path});
    unsetenv("HYX_EXTRA_PORTS");
    auto has = [&](const std::string& n) {
        return std::find(names.begin(), names.end(), n) != names.end();
    };
    EXPECT_TRUE(has(a.path + " Unknown Serial Port (busy)")) << ::testing::PrintToString(names);
    EXPECT_TRUE(has(b.path + " Unknown Serial Port"));
    for (auto& n : names) EXPECT_EQ(n.find("no-such-port"), std::string::npos);

    // The port of the current connection is not marked busy.
    names = portList({a.path}, a.path);
    EXPECT_TRUE(has(a.path + " Unknown Serial Port"));
}

}  // namespace

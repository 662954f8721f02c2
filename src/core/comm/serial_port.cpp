#include "comm/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/monotonic_clock.h"

namespace hyx {

namespace {

speed_t speedCode(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            return 0;
    }
}

std::string sysText(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

}  // namespace

const PortSysCalls& realPortSysCalls() {
    static const PortSysCalls calls{
        [](int fd, void* buf, std::size_t count) { return ::read(fd, buf, count); },
        [](int fd, const void* buf, std::size_t count) { return ::write(fd, buf, count); },
        [](int fd, int* count) { return ::ioctl(fd, FIONREAD, count); },
        [](int fd) { return ::tcdrain(fd); },
    };
    return calls;
}

PortSysCalls& portSysCalls() {
    static PortSysCalls calls = realPortSysCalls();
    return calls;
}

SerialPort::SerialPort(std::string path, int baud, double readTimeout, double writeTimeout)
    : path_(std::move(path)), baud_(baud), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

SerialPort::~SerialPort() {
    close();
}

void SerialPort::open() {
    if (fd_ >= 0) return;
    if (speedCode(baud_) == 0)
        throw PortError("Unsupported baud rate " + std::to_string(baud_), EINVAL);
    int fd;
    do {
        fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        int err = errno;
        throw PortError(sysText("Cannot open " + path_, err), err);
    }
    // Refuse a port another program holds: flock catches cooperating programs (and root),
    // TIOCEXCL keeps everyone else out while we hold it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        throw PortError(sysText("Cannot lock " + path_, err), err == EWOULDBLOCK ? EBUSY : err);
    }
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) {
        int err = errno;
        ::close(fd);
        throw PortError(sysText("Cannot claim " + path_, err), err);
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        int err = errno;
        ::close(fd);
        throw PortError(sysText(path_ + " is not a serial port", err), err);
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speedCode(baud_));
    ::cfsetospeed(&tio, speedCode(baud_));
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        int err = errno;
        ::close(fd);
        throw PortError(sysText("Cannot configure " + path_, err), err);
    }
    fd_ = fd;
}

void SerialPort::close() {
    if (fd_ < 0) return;
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

void SerialPort::requireOpen() const {
    if (fd_ < 0) throw PortError("Port " + path_ + " is not open", EBADF);
}

void SerialPort::write(std::string_view bytes) {
    requireOpen();
    double deadline = monotonicSeconds() + writeTimeout_;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = portSysCalls().write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            int err = errno;
            throw PortError(sysText("Write to " + path_ + " failed", err), err);
        }
        double left = deadline - monotonicSeconds();
        if (left <= 0) throw PortError("Write to " + path_ + " timed out", ETIMEDOUT);
        monotonicClock().waitFd(fd_, POLLOUT, MonotonicClock::Duration(left));
    }
}

std::string SerialPort::read(std::size_t maxBytes) {
    requireOpen();
    std::string out;
    if (maxBytes == 0) return out;
    if (waiting() == 0 && !waitReadable(readTimeout_)) return out;
    out.resize(maxBytes);
    for (;;) {
        ssize_t n = portSysCalls().read(fd_, out.data(), maxBytes);
        if (n >= 0) {
            out.resize(static_cast<std::size_t>(n));
            return out;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return {};
        int err = errno;
        throw PortError(sysText("Read from " + path_ + " failed", err), err);
    }
}

std::size_t SerialPort::waiting() {
    requireOpen();
    int n = 0;
    if (portSysCalls().bytesWaiting(fd_, &n) != 0) {
        int err = errno;
        throw PortError(sysText("Cannot query " + path_, err), err);
    }
    // A hung-up pseudo-terminal reports 0 waiting but polls with POLLHUP: a lost line.
    if (n == 0) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) &&
            !(p.revents & POLLIN))
            throw PortError("The line to " + path_ + " was hung up", EIO);
    }
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

bool SerialPort::waitReadable(double seconds) {
    requireOpen();
    return waitReadableFd(fd_, seconds);
}

void SerialPort::discardInput() {
    if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

void SerialPort::discardOutput() {
    if (fd_ >= 0) ::tcflush(fd_, TCOFLUSH);
}

void SerialPort::drain() {
    if (fd_ < 0) return;
    while (portSysCalls().drain(fd_) != 0 && errno == EINTR) {
    }
}

void SerialPort::applyRate(int baud) {
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) {
        int err = errno;
        throw PortError(sysText("Cannot read the settings of " + path_, err), err);
    }
    ::cfsetispeed(&tio, speedCode(baud));
    ::cfsetospeed(&tio, speedCode(baud));
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
        int err = errno;
        throw PortError(sysText("Cannot set the rate of " + path_, err), err);
    }
}

void SerialPort::setBaudRate(int baud) {
    if (speedCode(baud) == 0)
        throw PortError("Unsupported baud rate " + std::to_string(baud), EINVAL);
    if (fd_ >= 0) applyRate(baud);
    baud_ = baud;
}

std::string openFailureMessage(int errorCode, const std::string& prettyName) {
    switch (errorCode) {
        case EBUSY:
        case EWOULDBLOCK:
            return "Comm Port \"" + prettyName +
                   "\" is already in use by another application.\nPlease Choose a different "
                   "Comm Port or quit the application using this port.";
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return "Comm Port \"" + prettyName +
                   "\" isn't available.\nPlease Choose a different Comm Port.";
        case EACCES:
        case EPERM:
            return "Unable to connect to your device on Comm Port\n\"" + prettyName +
                   "\"\nPlease check your serial cable and Comm Port choice.\n\nYou do not have "
                   "permission to use this port. Add your user to the 'dialout' group "
                   "(sudo usermod -aG dialout $USER), then log out and in again.";
        default:
            return "Unable to connect to your device on Comm Port\n\"" + prettyName +
                   "\"\nPlease check your serial cable and Comm Port choice.";
    }
}

TransportPtr smartOpen(const std::string& path, const std::string& prettyName, double readTimeout) {
    auto port = std::make_unique<SerialPort>(path, 9600, readTimeout, 0.8);
    try {
        port->open();
    } catch (const PortError& e) {
        throw PortError(openFailureMessage(e.errorCode(), prettyName.empty() ? path : prettyName),
                        e.errorCode());
    }
    return port;
}

}  // namespace hyx

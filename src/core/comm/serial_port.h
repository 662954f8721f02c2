// The termios serial port: raw 8N1 without flow control, opened exclusively (TIOCEXCL plus
// flock) so that a port another program holds is reported busy. Pseudo-terminals open the
// same way. The port is closed by the destructor on every way out.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "comm/transport.h"

namespace hyx {

class SerialPort : public Transport {
public:
    // The port is not opened here; call open().
    explicit SerialPort(std::string path, int baud = 9600, double readTimeout = 1.0,
                        double writeTimeout = 0.8);
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Throws PortError with errorCode EBUSY when the port is held elsewhere.
    void open() override;
    bool isOpen() const override { return fd_ >= 0; }
    void close() override;

    void write(std::string_view bytes) override;
    std::string read(std::size_t maxBytes) override;
    std::size_t waiting() override;
    bool waitReadable(double seconds) override;
    void discardInput() override;
    void discardOutput() override;
    void drain() override;

    // Accepts 1200 to 230400 baud; a pseudo-terminal takes and ignores the rate.
    void setBaudRate(int baud) override;
    int baudRate() const override { return baud_; }
    void setReadTimeout(double seconds) override { readTimeout_ = seconds; }
    double readTimeout() const override { return readTimeout_; }
    void setWriteTimeout(double seconds) override { writeTimeout_ = seconds; }
    double writeTimeout() const override { return writeTimeout_; }

    int fd() const override { return fd_; }
    std::string name() const override { return path_; }

private:
    void applyRate(int baud);
    void requireOpen() const;

    std::string path_;
    int fd_ = -1;
    int baud_;
    double readTimeout_;
    double writeTimeout_;
};

// The system calls behind a port's transfers. Tests replace them to give the errors a real
// device rarely produces (EINTR, EAGAIN, EBADF); each returns what the system call returns
// and sets errno the same way.
struct PortSysCalls {
    ssize_t (*read)(int fd, void* buf, std::size_t count);
    ssize_t (*write)(int fd, const void* buf, std::size_t count);
    int (*bytesWaiting)(int fd, int* count);  // ioctl FIONREAD
    int (*drain)(int fd);                     // tcdrain
};
// The calls in use (the real ones unless a test replaced them).
PortSysCalls& portSysCalls();
// The real system calls.
const PortSysCalls& realPortSysCalls();

// Opens a port and turns open failures into the messages shown to the user, naming the port
// by prettyName (the display name; the path when empty). Throws PortError.
TransportPtr smartOpen(const std::string& path, const std::string& prettyName = {},
                       double readTimeout = 1.0);

// The message for an open failure with the given errno.
std::string openFailureMessage(int errorCode, const std::string& prettyName);

}  // namespace hyx

// The byte link under a communicator: a serial port (termios), a pseudo-terminal to the
// simulator (the same class), or a scripted peer in tests. All calls come from one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/error.h"

namespace hyx {

// A failure of the port itself (open, read, write, rate). The message is shown to the user;
// errorCode is the errno value behind it, or 0.
class PortError : public HyxError {
public:
    explicit PortError(const std::string& message, int errorCode = 0)
        : HyxError(message), errorCode_(errorCode) {}
    int errorCode() const { return errorCode_; }

private:
    int errorCode_;
};

class Transport {
public:
    virtual ~Transport() = default;

    // Opens at 9600 baud, 8N1, no flow control. Throws PortError.
    virtual void open() = 0;
    virtual bool isOpen() const = 0;
    // Closes; harmless when already closed. Never throws.
    virtual void close() = 0;

    // Writes all bytes, waiting at most the write time-out; throws PortError on failure or
    // when the time-out passes.
    virtual void write(std::string_view bytes) = 0;
    // Returns up to maxBytes. When nothing is waiting, waits up to the read time-out for the
    // first byte; returns an empty text when none came. Throws PortError.
    virtual std::string read(std::size_t maxBytes) = 0;
    // Number of bytes waiting to be read. Throws PortError.
    virtual std::size_t waiting() = 0;
    // Waits until bytes are waiting or the seconds have passed; true when bytes are waiting.
    virtual bool waitReadable(double seconds) = 0;

    virtual void discardInput() = 0;
    virtual void discardOutput() = 0;
    // Waits until everything written has gone out.
    virtual void drain() = 0;

    // Changes the rate of the open port. Throws PortError for a rate the port refuses.
    virtual void setBaudRate(int baud) = 0;
    virtual int baudRate() const = 0;

    virtual void setReadTimeout(double seconds) = 0;
    virtual double readTimeout() const = 0;
    virtual void setWriteTimeout(double seconds) = 0;
    virtual double writeTimeout() const = 0;

    // A descriptor that becomes readable when bytes arrive, or -1.
    virtual int fd() const { return -1; }
    // The device path or another name for messages.
    virtual std::string name() const = 0;
};

using TransportPtr = std::unique_ptr<Transport>;

}  // namespace hyx

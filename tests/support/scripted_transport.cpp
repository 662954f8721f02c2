#include "scripted_transport.h"

#include <cerrno>

#include "support/hooks.h"

namespace hyx {

ScriptedTransport::ScriptedTransport(Responder responder) : responder_(std::move(responder)) {}

void ScriptedTransport::open() {
    if (failOpen_) throw PortError("Cannot open scripted", ENOENT);
    open_ = true;
    ++openCount_;
}

void ScriptedTransport::close() {
    if (open_) ++closeCount_;
    open_ = false;
}

void ScriptedTransport::write(std::string_view bytes) {
    if (!open_) throw PortError("Port scripted is not open", EBADF);
    if (failWrite_) throw PortError("Write to scripted failed", EIO);
    writes_.emplace_back(bytes);
    if (responder_ && (peerBaud_ == 0 || peerBaud_ == baud_)) input_ += responder_(writes_.back());
}

std::string ScriptedTransport::read(std::size_t maxBytes) {
    if (!open_) throw PortError("Port scripted is not open", EBADF);
    if (input_.empty()) {
        sleepSeconds(readTimeout_);
        return {};
    }
    std::string out = input_.substr(0, maxBytes);
    input_.erase(0, out.size());
    return out;
}

std::size_t ScriptedTransport::waiting() {
    if (!open_) throw PortError("Port scripted is not open", EBADF);
    if (failWaiting_ > 0) {
        --failWaiting_;
        throw PortError("Cannot query scripted", EIO);
    }
    return input_.size();
}

bool ScriptedTransport::waitReadable(double seconds) {
    if (!input_.empty()) return true;
    sleepSeconds(seconds);
    return !input_.empty();
}

void ScriptedTransport::setBaudRate(int baud) {
    baud_ = baud;
    rates_.push_back(baud);
}

}  // namespace hyx

#include "scripted_transport.h"

#include <algorithm>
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
    if (!responder_ || (peerBaud_ != 0 && peerBaud_ != baud_)) return;
    std::string answer = responder_(writes_.back());
    if (latency_ <= 0)
        input_ += answer;
    else if (!answer.empty())
        inFlight_.emplace_back(monotonicSeconds() + latency_, std::move(answer));
}

void ScriptedTransport::deliverDue() {
    while (!inFlight_.empty() && inFlight_.front().first <= monotonicSeconds()) {
        input_ += inFlight_.front().second;
        inFlight_.pop_front();
    }
}

std::string ScriptedTransport::read(std::size_t maxBytes) {
    if (!open_) throw PortError("Port scripted is not open", EBADF);
    deliverDue();
    if (input_.empty() && !inFlight_.empty() &&
        inFlight_.front().first - monotonicSeconds() <= readTimeout_) {
        sleepSeconds(std::max(0.0, inFlight_.front().first - monotonicSeconds()));
        deliverDue();
    }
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
    deliverDue();
    return input_.size();
}

bool ScriptedTransport::waitReadable(double seconds) {
    deliverDue();
    if (!input_.empty()) return true;
    if (!inFlight_.empty())
        seconds = std::min(seconds, std::max(0.0, inFlight_.front().first - monotonicSeconds()));
    sleepSeconds(seconds);
    deliverDue();
    return !input_.empty();
}

void ScriptedTransport::setBaudRate(int baud) {
    baud_ = baud;
    rates_.push_back(baud);
}

}  // namespace hyx
